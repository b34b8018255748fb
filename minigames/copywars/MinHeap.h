#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Fizzmoor::CopyWars {

// A binary min-heap over a fixed number of slots, ordered by the elements' own operator<. A full
// heap fed through AddIfLargerThanMin keeps the Length() largest elements seen.
template <class T>
class MinHeap {
public:
    explicit MinHeap(size_t capacity) : samples(capacity) {}

    std::vector<T> samples;

    size_t Length() const { return samples.size(); }
    size_t Count() const { return count_; }
    bool IsReadOnly() const { return true; }

    // Throws std::out_of_range when full.
    void Add(T element) {
        if (count_ == samples.size()) throw std::out_of_range("MinHeap: the heap is full");
        size_t i = count_++;
        samples[i] = std::move(element);
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(samples[i] < samples[parent])) break;
            std::swap(samples[i], samples[parent]);
            i = parent;
        }
    }
    // Throws std::out_of_range when empty.
    const T& Peek() const {
        if (count_ == 0) throw std::out_of_range("MinHeap: the heap is empty");
        return samples[0];
    }
    // Removes and returns the smallest element; throws std::out_of_range when empty.
    T Pop() {
        if (count_ == 0) throw std::out_of_range("MinHeap: the heap is empty");
        T top = std::move(samples[0]);
        --count_;
        samples[0] = std::move(samples[count_]);
        samples[count_] = T{};
        size_t i = 0;
        for (;;) {
            const size_t left = 2 * i + 1;
            const size_t right = left + 1;
            if (left >= count_) break;
            size_t child = left;
            if (right < count_ && samples[right] < samples[left]) child = right;
            if (!(samples[child] < samples[i])) break;
            std::swap(samples[i], samples[child]);
            i = child;
        }
        return top;
    }
    // A full heap takes `element` only when it is above the minimum, which then leaves.
    bool AddIfLargerThanMin(T element) {
        if (count_ > 0 && count_ == samples.size()) {
            if (!(samples[0] < element)) return false;
            Pop();
        }
        Add(std::move(element));
        return true;
    }
    bool Contains(const T& element) const {
        for (size_t i = 0; i < count_; ++i)
            if (!(samples[i] < element) && !(element < samples[i])) return true;
        return false;
    }
    void Clear() {
        for (T& sample : samples) sample = T{};
        count_ = 0;
    }

private:
    size_t count_ = 0;
};

}  // namespace Fizzmoor::CopyWars
