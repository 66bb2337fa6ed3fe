#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

// Prints the console report and keeps the time per iteration of each case: the mean
// aggregate when repetitions report one (with --benchmark_report_aggregates_only only the
// aggregates arrive), else the average over the runs. A benchmark ends its run with the
// ratio of two cases that its speed is judged by.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                means[name] = seconds;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                auto& total = runsOf[name];
                total.first += seconds;
                total.second += 1.0;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<label> = <ratio> (<a> ns / <b> ns); required <= <limit>", the ratio with the
    // given number of decimals; prints nothing when either case did not run.
    void printRatio(const std::string& numerator, const std::string& denominator,
                    const char* label, int decimals, const char* limit) const
    {
        const double a = timeOf(numerator);
        const double b = timeOf(denominator);
        if (a <= 0 || b <= 0) {
            return;
        }
        std::printf("%s = %.*f (%.0f ns / %.0f ns); required <= %s\n", label, decimals, a / b,
                    a * 1e9, b * 1e9, limit);
    }

private:
    double timeOf(const std::string& name) const
    {
        const auto mean = means.find(name);
        if (mean != means.end()) {
            return mean->second;
        }
        const auto total = runsOf.find(name);
        return total == runsOf.end() ? 0.0 : total->second.first / total->second.second;
    }

    std::map<std::string, double> means;
    std::map<std::string, std::pair<double, double>> runsOf;
};
