#pragma once
// The median of a benchmark's samples (the mean of the middle two of an even count).

#include <algorithm>
#include <vector>

inline double median_of(std::vector<double> values)
{
    std::ranges::sort(values);
    auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
