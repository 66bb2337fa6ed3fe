// Cost of a log line through the installed handler against a plain formatted write of
// the same length, and of a disabled debug message against the bare enabled test.
// The handler writes to stderr (sent to /dev/null here), the system-log seam (a no-op
// here) and a file in a temporary directory.

#include "framework/Logger.h"
#include "framework/platform/SystemLog.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(benchLog, "bench.on")

constexpr char kMessage[] = "rendering tile 12 of 48 at 1920x1080, 3 passes, glow radius 14";

void discardSystemLog(int, const char *) {}

struct Environment {
    QTemporaryDir tmp;
    int savedStderr = -1;
    int devNull = -1;

    Environment()
    {
        ::setenv("KESTO_LOG_RULES", "bench.on=warning", 1);
        Kesto::Platform::setSystemLogWriterForTesting(&discardSystemLog);
        Kesto::Logger::setLogFilePath(qPrintable(tmp.filePath(QStringLiteral("bench.log"))));
        Kesto::Logger::init();
        devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }

    // stderr goes to /dev/null only while a benchmark runs, so the report stays readable.
    void muteStderr()
    {
        std::fflush(stderr);
        savedStderr = ::dup(STDERR_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    void restoreStderr()
    {
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
    }
};

Environment &environment()
{
    static Environment *env = new Environment;
    return *env;
}

void BM_LoggerWarningLine(benchmark::State &state)
{
    Environment &env = environment();
    env.muteStderr();
    for (auto _ : state)
        qCWarning(benchLog, "%s", kMessage);
    env.restoreStderr();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggerWarningLine);

void BM_PlainFormattedWrite(benchmark::State &state)
{
    Environment &env = environment();
    const std::string path = env.tmp.filePath(QStringLiteral("plain.log")).toStdString();
    FILE *file = std::fopen(path.c_str(), "w");
    char line[1024];
    for (auto _ : state) {
        const std::time_t now = std::time(nullptr);
        struct tm local;
        ::localtime_r(&now, &local);
        const int n = std::snprintf(line, sizeof(line), "[%d] [%02d:%02d:%02d] [%s] [wrn] [%s] %s\n",
                                    static_cast<int>(::getpid()), local.tm_hour, local.tm_min,
                                    local.tm_sec, "main", "bench.on", kMessage);
        std::fwrite(line, 1, static_cast<size_t>(n), file);
        std::fflush(file);
        benchmark::DoNotOptimize(::write(env.devNull, line, static_cast<size_t>(n)));
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainFormattedWrite);

void BM_DisabledDebug(benchmark::State &state)
{
    environment();
    for (auto _ : state)
        qCDebug(benchLog) << kMessage;
}
BENCHMARK(BM_DisabledDebug);

void BM_IsDebugEnabled(benchmark::State &state)
{
    environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(benchLog().isDebugEnabled());
}
BENCHMARK(BM_IsDebugEnabled);

// Keeps the real time per iteration of every benchmark (the median when repeated) so
// the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            nsPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
};

void printRatio(const RatioReporter &reporter, const char *what, const char *measured,
                const char *baseline, double limit)
{
    const auto m = reporter.nsPerIteration.find(measured);
    const auto b = reporter.nsPerIteration.find(baseline);
    if (m == reporter.nsPerIteration.end() || b == reporter.nsPerIteration.end() || b->second <= 0)
        return;
    const double ratio = m->second / b->second;
    std::printf("%s: %.1f ns/line vs %.1f ns/line, ratio %.2f (limit %.1f) %s\n", what, m->second,
                b->second, ratio, limit, ratio <= limit ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "enabled warning through the logger", "BM_LoggerWarningLine",
               "BM_PlainFormattedWrite", 2.5);
    printRatio(reporter, "disabled debug", "BM_DisabledDebug", "BM_IsDebugEnabled", 2.0);
    benchmark::Shutdown();
    return 0;
}
