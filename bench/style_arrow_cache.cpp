// The arrow primitive of KestoStyle served from QPixmapCache against the same call that
// has to render the arrow because the cache was cleared just before. Combo boxes, spin
// boxes and menus paint these arrows on every update, so the cached path must cost at most
// half of the rendering one. Runs offscreen with the style installed at scale 1.

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct ArrowCanvas
{
    QImage image{16, 16, QImage::Format_ARGB32_Premultiplied};
    QStyleOption option;

    ArrowCanvas()
    {
        image.fill(Qt::transparent);
        option.rect = QRect(0, 0, 16, 16);
        option.state = QStyle::State_Enabled;
        option.palette = QApplication::palette();
    }

    void draw()
    {
        QPainter painter(&image);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
    }
};

void BM_ArrowCached(benchmark::State& state)
{
    ArrowCanvas canvas;
    canvas.draw(); // warms the cache
    for (auto _ : state) {
        canvas.draw();
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_ArrowCached);

void BM_ArrowUncached(benchmark::State& state)
{
    ArrowCanvas canvas;
    for (auto _ : state) {
        QPixmapCache::clear();
        canvas.draw();
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_ArrowUncached);

// Prints the console report and keeps the mean time per iteration of each case, so the
// run ends with the ratio the cache is judged by.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                auto& total = times[run.run_name.function_name];
                total.first += run.real_accumulated_time;
                total.second += double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const
    {
        const auto cached = times.find("BM_ArrowCached");
        const auto uncached = times.find("BM_ArrowUncached");
        if (cached == times.end() || uncached == times.end()) {
            return;
        }
        const double a = cached->second.first / cached->second.second;
        const double b = uncached->second.first / uncached->second.second;
        std::printf("cached / uncached = %.3f (%.0f ns / %.0f ns); required <= 0.5\n", a / b,
                    a * 1e9, b * 1e9);
    }

private:
    std::map<std::string, std::pair<double, double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    return 0;
}
