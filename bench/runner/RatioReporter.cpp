/*
 * Turns reported rows into ratios between named cases. ReportRuns works on a copy of each batch,
 * stores the figures that belong to a pair, adds the counter once both sides are known and
 * forwards the copy to the wrapped reporter. The stored figures remain in pairs, from which
 * verdicts builds its lines, so it gives the full result only after the run.
 */
#include "bench/runner/RatioReporter.h"

#include <cstdio>

namespace Kesto::Bench {

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Leaves out the name's other parts, such as repetitions or the real-time mark, so a pair matches
// however the case was registered.
std::string caseName(const Run& run)
{
    const benchmark::BenchmarkName& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// Repeated runs are judged by their aggregate, whatever rows of the single runs the
// report shows besides it.
bool isFigureRow(const Run& run, Statistic statistic)
{
    if (run.error_occurred)
        return false;
    // With repetitions, single runs and other aggregates such as stddev are passed over; without
    // them the statistic plays no part.
    if (run.repetitions > 1)
        return run.run_type == Run::RT_Aggregate
            && run.aggregate_name == (statistic == Statistic::Mean ? "mean" : "median");
    return run.run_type == Run::RT_Iteration && run.iterations > 0;
}

double secondsOf(const Run& run, Clock clock)
{
    const double adjusted = clock == Clock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    // The adjusted time is per iteration in the row's own unit. Dividing by the multiplier gives
    // seconds, so cases with different units compare: 2.5 in milliseconds becomes 2.5 / 1000 =
    // 0.0025.
    return adjusted / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

std::string timeText(double seconds, benchmark::TimeUnit unit)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f %s", seconds * benchmark::GetTimeUnitMultiplier(unit),
                  benchmark::GetTimeUnitString(unit));
    return text;
}

} // namespace

RatioReporter::RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, std::vector<JudgedRatio> ratios)
    : ForwardingReporter(std::move(inner))
{
    for (JudgedRatio& ratio : ratios)
        pairs.push_back({std::move(ratio), std::nullopt, std::nullopt});
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    // The batch arrives const, and counters have to be added to its rows.
    std::vector<Run> reported = runs;
    for (Run& run : reported) {
        const std::string name = caseName(run);
        // No early exit, as one row may serve several pairs, for example a shared memcpy baseline.
        for (Pair& pair : pairs) {
            const JudgedRatio& ratio = pair.ratio;
            const bool isNumerator = name == ratio.numerator;
            if ((!isNumerator && name != ratio.denominator) || !isFigureRow(run, ratio.statistic))
                continue;
            const bool otherWasThere = isNumerator ? pair.denominator.has_value() : pair.numerator.has_value();
            (isNumerator ? pair.numerator : pair.denominator) = Figure{secondsOf(run, ratio.clock), run.time_unit};
            // A zero denominator gets no counter, which avoids a division by zero. For example, 3
            // ms against 2 ms is stored as 1.5.
            if (otherWasThere && pair.denominator->seconds > 0)
                run.counters[ratio.counter] = benchmark::Counter(pair.numerator->seconds / pair.denominator->seconds);
        }
    }
    ForwardingReporter::ReportRuns(reported);
}

std::vector<std::string> RatioReporter::verdicts() const
{
    std::vector<std::string> lines;
    for (const Pair& pair : pairs) {
        const JudgedRatio& ratio = pair.ratio;
        if (!ratio.limit || !pair.numerator || !pair.denominator || pair.denominator->seconds <= 0)
            continue;
        const double value = pair.numerator->seconds / pair.denominator->seconds;
        const bool atMost = ratio.bound == Bound::AtMost;
        // A value equal to the limit passes in both directions. The unrounded value is compared,
        // so 1.5004 against at most 1.5 prints as 1.500 and still reads OVER.
        const char* verdict
            = atMost ? (value <= *ratio.limit ? "ok" : "OVER") : (value >= *ratio.limit ? "ok" : "UNDER");
        char text[512];
        std::snprintf(text, sizeof(text), "%s / %s = %.3f (%s / %s); %s %g: %s\n", ratio.numerator.c_str(),
                      ratio.denominator.c_str(), value,
                      timeText(pair.numerator->seconds, pair.numerator->unit).c_str(),
                      timeText(pair.denominator->seconds, pair.denominator->unit).c_str(),
                      atMost ? "at most" : "at least", *ratio.limit, verdict);
        lines.emplace_back(text);
    }
    return lines;
}

} // namespace Kesto::Bench
