// Cost of a pixmap request on an icon that follows the application style against the same
// request on a plain QIcon holding the same images. Once loaded, the style-following icon
// must only compare the style folder and the scale before handing the request on.

#include "bench/runner/BenchRunner.h"
#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <benchmark/benchmark.h>

#include <QApplication>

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

} // namespace

// Judged by the median CPU time, as the machines that run this are shared.
int main(int argc, char** argv)
{
    return Kesto::Bench::runBenchmarks(argc, argv,
                                       {{"BM_EngineIconPixmap", "BM_PlainIconPixmap", "engine_over_plain", 1.5,
                                         Kesto::Bench::Statistic::Median, Kesto::Bench::Clock::Cpu}});
}
