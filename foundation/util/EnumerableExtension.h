#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Extensions {

// Sequence helpers. They return the resulting sequence (the inputs are small).
class EnumerableExtension {
public:
    // The elements that are set (non-null pointers, engaged optionals), in order.
    template <class Sequence>
    static auto WhereNotNull(const Sequence& sequence) {
        std::vector<typename Sequence::value_type> out;
        for (const auto& element : sequence) {
            if (element) out.push_back(element);
        }
        return out;
    }

    // (index, element) pairs, counted from 0.
    template <class Sequence>
    static auto WithIndex(const Sequence& sequence) {
        std::vector<std::pair<size_t, typename Sequence::value_type>> out;
        size_t index = 0;
        for (const auto& element : sequence) out.emplace_back(index++, element);
        return out;
    }

    // selector(e0, e1), selector(e1, e2), ...; nothing for fewer than two elements.
    template <class Sequence, class Selector>
    static auto Pairwise(const Sequence& sequence, Selector selector) {
        using Element = typename Sequence::value_type;
        std::vector<std::invoke_result_t<Selector, const Element&, const Element&>> out;
        auto it = sequence.begin();
        if (it == sequence.end()) return out;
        auto previous = it++;
        for (; it != sequence.end(); previous = it++) out.push_back(selector(*previous, *it));
        return out;
    }
};

}  // namespace Extensions
