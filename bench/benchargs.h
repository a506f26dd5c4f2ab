#pragma once
// Command-line helpers the benchmark programs share.

#include <cstring>

// Whether an argument starts with flag (as "--benchmark_filter" matches
// "--benchmark_filter=...").
inline bool given(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    }
    return false;
}
