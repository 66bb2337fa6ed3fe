#include "bench/runner/BenchRunner.h"

#include "bench/runner/SingleBatchReporter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace Kesto::Bench {

namespace {

// The output flags that decide which reporters this runner builds. The library parses them
// too, but offers no reader for them, so they are read here from the same sources, with its
// defaults, before benchmark::Initialize takes them out of argv.
struct OutputFlags {
    std::string format = "console";
    std::string out;
    std::string outFormat = "json";
    bool countersTabular = false;
};

// The library's reading of a boolean: one character is true when it is a letter or digit
// other than 0, f, F, n or N; a longer word unless it is false, no or off in any case; an
// empty value is true.
bool truthy(const std::string& value)
{
    if (value.size() == 1) {
        const char c = value[0];
        return std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("0fFnN", c);
    }
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower != "false" && lower != "no" && lower != "off";
}

// The value of "--<name>=value", or of a bare "--<name>" when the flag may go without one;
// nullptr when the argument is another.
const char* flagValue(const char* argument, const std::string& name, bool valueOptional)
{
    const std::string prefix = "--" + name;
    if (std::strncmp(argument, prefix.c_str(), prefix.size()) != 0)
        return nullptr;
    const char* rest = argument + prefix.size();
    if (valueOptional && *rest == '\0')
        return rest;
    return *rest == '=' ? rest + 1 : nullptr;
}

// As the library does: the environment (BENCHMARK_FORMAT, ...) gives the default and the
// last matching argument wins.
OutputFlags readOutputFlags(int argc, char** argv)
{
    OutputFlags flags;
    if (const char* value = std::getenv("BENCHMARK_FORMAT"))
        flags.format = value;
    if (const char* value = std::getenv("BENCHMARK_OUT"))
        flags.out = value;
    if (const char* value = std::getenv("BENCHMARK_OUT_FORMAT"))
        flags.outFormat = value;
    if (const char* value = std::getenv("BENCHMARK_COUNTERS_TABULAR"))
        flags.countersTabular = truthy(value);
    for (int i = 1; i < argc; ++i) {
        if (const char* value = flagValue(argv[i], "benchmark_format", false))
            flags.format = value;
        else if (const char* value = flagValue(argv[i], "benchmark_out", false))
            flags.out = value;
        else if (const char* value = flagValue(argv[i], "benchmark_out_format", false))
            flags.outFormat = value;
        else if (const char* value = flagValue(argv[i], "benchmark_counters_tabular", true))
            flags.countersTabular = truthy(value);
    }
    return flags;
}

// The reporter the linked library would write --benchmark_out with. Its console file follows
// --benchmark_counters_tabular only from version 1.8.3 on; before, it is never tabular.
std::unique_ptr<benchmark::BenchmarkReporter> fileReporter(const OutputFlags& flags)
{
    if (flags.outFormat == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (flags.outFormat == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    const bool tabular = VYRO_BENCHMARK_TABULAR_OUT_FILE && flags.countersTabular;
    return std::make_unique<benchmark::ConsoleReporter>(
        tabular ? benchmark::ConsoleReporter::OO_Tabular : benchmark::ConsoleReporter::OO_None);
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
    const OutputFlags flags = readOutputFlags(argc, argv);
    // Ends the program on a format other than console, json or csv, so each reporter below
    // is the one the flags ask for.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The default display reporter follows --benchmark_format and --benchmark_color, and
    // gives a pipe no colour unless it is asked for. Its caller owns it.
    const auto display = judging(
        std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
        flags.format, ratios);
    std::unique_ptr<RatioReporter> file;
    if (!flags.out.empty())
        file = judging(fileReporter(flags), flags.outFormat, ratios);
    benchmark::RunSpecifiedBenchmarks(display.get(), file.get());

    std::cout.flush();
    for (const std::string& line : display->verdicts())
        std::fputs(line.c_str(), stderr);
    benchmark::Shutdown();
    return 0;
}

} // namespace Kesto::Bench
