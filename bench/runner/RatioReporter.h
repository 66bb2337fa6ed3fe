#pragma once

#include "bench/runner/ForwardingReporter.h"

#include <optional>
#include <string>

namespace Kesto::Bench {

// Which figure of a case a ratio is judged by: of repeated runs, their mean or median
// aggregate; a case run once is its own figure.
enum class Statistic { Mean, Median };
enum class Clock { Real, Cpu };
// A case held within a multiple of another, or a speed-up that must be reached.
enum class Bound { AtMost, AtLeast };

// numerator / denominator must stay at most (or reach at least) the limit; a ratio without
// one is only reported. Cases are named by the benchmark's function name, followed by
// "/<args>" for a benchmark with arguments: "BM_GlowFast/15", "BM_Render/nthreads:0".
struct JudgedRatio {
    std::string numerator;
    std::string denominator;
    std::string counter; // the user counter that carries the ratio
    std::optional<double> limit;
    Statistic statistic = Statistic::Mean;
    Clock clock = Clock::Real;
    Bound bound = Bound::AtMost;
};

// Adds each judged ratio as a user counter to the row that completes its pair: the
// figure's row (the aggregate, or the single run) of whichever of the two cases is
// reported second. Every output format then carries the ratio.
class RatioReporter : public ForwardingReporter
{
public:
    RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, std::vector<JudgedRatio> ratios);

    void ReportRuns(const std::vector<Run>& runs) override;

    // One line per ratio with a limit whose two cases both ran:
    // "<numerator> / <denominator> = <ratio> (<a> / <b>); at most <limit>: ok|OVER", or
    // "...; at least <limit>: ok|UNDER".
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
