#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Lumo {

struct TrackingLink {
    int index1 = 0;  // key of the tracked item
    int index2 = 0;  // key of the new item
    double score = 0;
};

struct MatchResult {
    bool matched = false;
    double matchScore = 0;
};

// Best-first one-to-one assignment.
struct TrackingUtils {
    // Links sorted by score, highest first; each key on either side is used at most once. The
    // order among equal scores is not defined.
    static std::map<int, int> GetMatchFromLinks(std::vector<TrackingLink> links) {
        std::stable_sort(links.begin(), links.end(), [](const TrackingLink& a, const TrackingLink& b) { return a.score > b.score; });
        std::map<int, int> result;
        std::set<int> taken;
        for (const auto& link : links) {
            if (result.count(link.index1) || taken.count(link.index2)) continue;
            result.emplace(link.index1, link.index2);
            taken.insert(link.index2);
        }
        return result;
    }

    // Scores every pair in key order; matched pairs become links.
    template <class T1, class T2>
    static std::map<int, int> GetMatch(const std::map<int, T1>& sample1, const std::map<int, T2>& sample2,
                                       const std::function<MatchResult(const T1&, const T2&)>& scoreMatchMethod) {
        std::vector<TrackingLink> links;
        for (const auto& [key1, item1] : sample1)
            for (const auto& [key2, item2] : sample2) {
                const MatchResult match = scoreMatchMethod(item1, item2);
                if (match.matched) links.push_back({key1, key2, match.matchScore});
            }
        return GetMatchFromLinks(std::move(links));
    }
};

}  // namespace Lumo
