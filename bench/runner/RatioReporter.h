#pragma once

#include "bench/runner/ForwardingReporter.h"

#include <optional>
#include <string>

namespace Kesto::Bench {

// Which figure of a case a ratio is judged by: of repeated runs, their mean or median
// aggregate; a case run once is its own figure.
enum class Statistic { Mean, Median };
enum class Clock { Real, Cpu };

// numerator / denominator must not exceed the limit. Cases are named by the benchmark's
// function name, followed by "/<args>" for a benchmark with arguments: "BM_GlowFast/15".
struct JudgedRatio {
    std::string numerator;
    std::string denominator;
    std::string counter; // the user counter that carries the ratio
    double limit = 0.0;
    Statistic statistic = Statistic::Mean;
    Clock clock = Clock::Real;
};

// Adds each judged ratio as a user counter to the row that completes its pair: the
// figure's row (the aggregate, or the single run) of whichever of the two cases is
// reported second. Every output format then carries the ratio.
class RatioReporter : public ForwardingReporter
{
public:
    RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, std::vector<JudgedRatio> ratios);

    void ReportRuns(const std::vector<Run>& runs) override;

    // One line per ratio whose two cases both ran:
    // "<numerator> / <denominator> = <ratio> (<a> / <b>); limit <limit>: ok|OVER".
    std::vector<std::string> verdicts() const;

private:
    struct Figure {
        double seconds = 0.0;
        benchmark::TimeUnit unit = benchmark::kNanosecond;
    };
    struct Pair {
        JudgedRatio ratio;
        std::optional<Figure> numerator;
        std::optional<Figure> denominator;
    };

    std::vector<Pair> pairs;
};

} // namespace Kesto::Bench
