#pragma once
// The median, quartiles and range of a benchmark's timings, as the whole-program
// benchmarks report them.

#include <algorithm>
#include <cstddef>
#include <vector>

struct Stats {
    double median, q1, q3, min, max;
};

// v is taken by value: it is sorted here. Not for an empty list.
inline Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&v](double f) { return v[static_cast<size_t>(f * static_cast<double>(v.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.25), at(0.75), v.front(), v.back()};
}
