#pragma once

#include "bench/runner/RatioReporter.h"

#include <vector>

namespace Kesto::Bench {

// Runs the benchmarks that the command line selects and reports them as the library's own
// flags ask (--benchmark_format, --benchmark_out with --benchmark_out_format,
// --benchmark_color and the rest), every judged ratio as a counter on a row. After the
// run each judged ratio is also written to stderr with its limit, out of the way of a
// report piped on. Returns main's exit code.
int runBenchmarks(int& argc, char** argv, const std::vector<JudgedRatio>& ratios = {});

} // namespace Kesto::Bench
