// Serving the whole built page: every asset from the compressed table (what the app's
// scheme handler does per request) against reading the same files from disk.
//
//   bench_window_assets --dist=web/dist

#include "window/embedded_assets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Folder the disk benchmark reads from, with each table path appended to it directly and no
// separator added; `--dist=` in main replaces it before any benchmark runs.
std::string dist = "web/dist";

// Both benchmarks walk this same list, so they serve the same paths in the same order, taken from
// the embedded table's entries.
std::vector<std::string> served_paths()
{
    std::vector<std::string> paths;
    for (auto const& entry : tarvelo::embedded_asset_table().entries())
        paths.emplace_back(entry.path);
    return paths;
}

void serve_from_table(benchmark::State& state)
{
    auto const paths = served_paths();
    std::size_t bytes = 0;
    // Each iteration serves every path once, and `bytes` keeps adding across all iterations, so
    // the reported rate is total content bytes over total run time.
    for (auto _ : state) {
        for (auto const& path : paths) {
            auto served = tarvelo::embedded_asset_table().serve(path);
            bytes += served->content.size();
            benchmark::DoNotOptimize(served);
        }
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void read_from_disk(benchmark::State& state)
{
    auto const paths = served_paths();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (auto const& path : paths) {
            // A file that fails to open gives an empty vector and adds zero bytes rather than
            // stopping the run.
            std::ifstream file(dist + path, std::ios::binary);
            std::vector<char> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            bytes += content.size();
            benchmark::DoNotOptimize(content);
        }
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

BENCHMARK(serve_from_table)->Unit(benchmark::kMillisecond);
BENCHMARK(read_from_disk)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    // The flag is read before the benchmarks run, so both of them use the chosen folder.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dist=", 7) == 0)
            dist = argv[i] + 7;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
