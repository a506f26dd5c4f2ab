#pragma once
// Command-line helpers the benchmark programs share.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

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

// Runs the registered benchmarks, interleaved and repeated nine times with
// only their aggregates reported, unless the command line says otherwise.
inline void runInterleaved(int argc, char** argv)
{
    std::vector<std::string> defaults;
    if (!given(argc, argv, "--benchmark_repetitions"))
        defaults.push_back("--benchmark_repetitions=9");
    if (!given(argc, argv, "--benchmark_enable_random_interleaving"))
        defaults.push_back("--benchmark_enable_random_interleaving=true");
    if (!given(argc, argv, "--benchmark_report_aggregates_only"))
        defaults.push_back("--benchmark_report_aggregates_only=true");
    std::vector<char*> args(argv, argv + argc);
    for (std::string& d : defaults)
        args.push_back(d.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
