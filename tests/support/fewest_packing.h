// The fewest bytes a run-length channel can be packed into, found by trying
// every packing of every suffix: O(128 n), the definition the writer's
// packer must meet, for its test and its fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

inline size_t FewestBytes(const uint8_t *channel, size_t n)
{
    std::vector<size_t> cost(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        size_t best = SIZE_MAX;
        for (size_t length = 1; length <= 128 && i + length <= n; length++)
            best = std::min(best, 1 + length + cost[i + length]);
        size_t same = 1;
        while (i + same < n && same < 130 && channel[i + same] == channel[i])
            same++;
        for (size_t length = 3; length <= same; length++)
            best = std::min(best, 2 + cost[i + length]);
        cost[i] = best;
    }
    return cost[0];
}

}  // namespace testing_support
