// Cost of a pixmap request on an icon that follows the application style against the same
// request on a plain QIcon holding the same images. Once loaded, the style-following icon
// must only compare the style folder and the scale before handing the request on.

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QSize kSize(16, 16);

QApplication* application()
{
    static int argc = 1;
    static char name[] = "style_icon_engine";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);
        return created;
    }();
    return app;
}

void BM_EngineIconPixmap(benchmark::State& state)
{
    application();
    const QIcon icon = Kesto::Style::iconByName(QStringLiteral("std/new_doc"), kSize);
    if (icon.isNull()) {
        state.SkipWithError("std/new_doc not found");
        return;
    }
    benchmark::DoNotOptimize(icon.pixmap(kSize)); // first load done before timing
    for (auto _ : state) {
        benchmark::DoNotOptimize(icon.pixmap(kSize));
    }
}
BENCHMARK(BM_EngineIconPixmap);

void BM_PlainIconPixmap(benchmark::State& state)
{
    application();
    const QIcon icon = Kesto::Style::iconByPrefixAbs(QStringLiteral(":/Styles/KestoStyle/std/new_doc"), kSize, false);
    if (icon.isNull()) {
        state.SkipWithError("std/new_doc not found");
        return;
    }
    benchmark::DoNotOptimize(icon.pixmap(kSize));
    for (auto _ : state) {
        benchmark::DoNotOptimize(icon.pixmap(kSize));
    }
}
BENCHMARK(BM_PlainIconPixmap);

// Keeps the CPU time per iteration of every benchmark (the median when repeated) so the
// ratio can be printed after the table. CPU time, as the machines that run this are shared.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nsPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) {
                continue;
            }
            nsPerIteration[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = reporter.nsPerIteration.find("BM_EngineIconPixmap");
    const auto plain = reporter.nsPerIteration.find("BM_PlainIconPixmap");
    if (engine != reporter.nsPerIteration.end() && plain != reporter.nsPerIteration.end() && plain->second > 0) {
        const double ratio = engine->second / plain->second;
        std::printf("engine icon pixmap: %.1f ns vs plain icon %.1f ns, ratio %.2f (limit 1.5) %s\n",
                    engine->second, plain->second, ratio, ratio <= 1.5 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
