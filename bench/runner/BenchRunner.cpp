#include "bench/runner/BenchRunner.h"

#include "bench/runner/SingleBatchReporter.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

// The library parses these flags and makes its default reporters from them, but has no
// reader for them in its header; the shared library exports them under these names.
namespace benchmark {
extern std::string FLAGS_benchmark_format;
extern std::string FLAGS_benchmark_out;
extern std::string FLAGS_benchmark_out_format;
extern bool FLAGS_benchmark_counters_tabular;
} // namespace benchmark

namespace Kesto::Bench {

namespace {

// The reporter the library would write --benchmark_out with.
std::unique_ptr<benchmark::BenchmarkReporter> fileReporter(const std::string& format)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::FLAGS_benchmark_counters_tabular
                                                            ? benchmark::ConsoleReporter::OO_Tabular
                                                            : benchmark::ConsoleReporter::OO_None);
}

std::unique_ptr<RatioReporter> judging(std::unique_ptr<benchmark::BenchmarkReporter> reporter,
                                       const std::string& format, const std::vector<JudgedRatio>& ratios)
{
    if (format == "csv")
        reporter = std::make_unique<SingleBatchReporter>(std::move(reporter));
    return std::make_unique<RatioReporter>(std::move(reporter), ratios);
}

} // namespace

int runBenchmarks(int& argc, char** argv, const std::vector<JudgedRatio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The default display reporter follows --benchmark_format and --benchmark_color, and
    // gives a pipe no colour unless it is asked for. Its caller owns it.
    const auto display = judging(std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
                                 benchmark::FLAGS_benchmark_format, ratios);
    std::unique_ptr<RatioReporter> file;
    if (!benchmark::FLAGS_benchmark_out.empty())
        file = judging(fileReporter(benchmark::FLAGS_benchmark_out_format), benchmark::FLAGS_benchmark_out_format, ratios);
    benchmark::RunSpecifiedBenchmarks(display.get(), file.get());

    std::cout.flush();
    for (const std::string& line : display->verdicts())
        std::fputs(line.c_str(), stderr);
    benchmark::Shutdown();
    return 0;
}

} // namespace Kesto::Bench
