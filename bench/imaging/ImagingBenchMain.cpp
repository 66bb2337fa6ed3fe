/*
 * Holds each storage conversion to a multiple of a plain copy's time and passes the pairs to the
 * shared runner. An exceeded limit shows in the verdict line, while the exit code stays 0.
 */
#include "bench/runner/BenchRunner.h"

#include <utility>
#include <vector>

// The storage's bulk operations are judged against BM_Memcpy_1080p, which runs first, by
// their medians (`x_memcpy`).
int main(int argc, char **argv)
{
    using Kesto::Bench::Clock;
    using Kesto::Bench::JudgedRatio;
    using Kesto::Bench::Statistic;
    // These must equal the registered function names without the "/real_time" that UseRealTime
    // adds to a printed name, as RatioReporter compares only function name and arguments.
    const std::pair<const char *, double> limits[] = {
        {"BM_ConvertU8ToF32_1080p", 1.5},      {"BM_ConvertF32ToU8_1080p", 1.5},
        {"BM_ChannelGetData_1080pFloat", 1.5}, {"BM_ChannelSetDataFresh_1080pFloat", 3.0},
        {"BM_PlaneImportARGB8_1080p", 16.0},   {"BM_PlaneExportARGB8_1080p", 16.0},
    };
    std::vector<JudgedRatio> ratios;
    for (const auto &[name, limit] : limits)
        ratios.push_back(
            {name, "BM_Memcpy_1080p", "x_memcpy", limit, Statistic::Median, Clock::Real});
    return Kesto::Bench::runBenchmarks(argc, argv, ratios);
}
