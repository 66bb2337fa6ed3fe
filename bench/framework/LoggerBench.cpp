// Cost of a log line through the installed handler against a plain formatted write of
// the same length, and of a disabled debug message against the bare enabled test.
// The handler writes to stderr (sent to /dev/null here), the system-log seam (a no-op
// here) and a file in a temporary directory.

#include "bench/runner/BenchRunner.h"
#include "framework/Logger.h"
#include "framework/platform/SystemLog.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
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

} // namespace

int main(int argc, char **argv)
{
    using Kesto::Bench::Clock;
    using Kesto::Bench::Statistic;
    return Kesto::Bench::runBenchmarks(
        argc, argv,
        {{"BM_LoggerWarningLine", "BM_PlainFormattedWrite", "logger_over_plain_write", 2.5, Statistic::Median,
          Clock::Real},
         {"BM_DisabledDebug", "BM_IsDebugEnabled", "disabled_over_enabled_test", 2.0, Statistic::Median,
          Clock::Real}});
}
