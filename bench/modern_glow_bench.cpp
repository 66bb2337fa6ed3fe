// The text glow of hovered tool buttons: the shared routine (an exact distance transform)
// against a plain search of each pixel's neighbourhood, on one 600 x 90 image of rendered
// text, at glow radius 15 (style scale 3) and 5 (scale 1). Target: at 15 the routine takes
// at most a tenth of the search's time, at 5 no more than the search.

#include "GlowReference.h"

#include "style/TextGlow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QImage& textMask()
{
    static const QImage mask = [] {
        QImage image(600, 90, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QFont font = p.font();
        font.setPixelSize(42);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Render the preview again"));
        return image;
    }();
    return mask;
}

const QColor kGlowColour(252, 252, 252);

void BM_GlowFast(benchmark::State& state)
{
    const int radius = int(state.range(0));
    for (auto _ : state) {
        QImage glow = Kesto::Style::textGlow(textMask(), radius, kGlowColour);
        benchmark::DoNotOptimize(glow.constBits());
    }
}
BENCHMARK(BM_GlowFast)->Arg(15)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_GlowReference(benchmark::State& state)
{
    const int radius = int(state.range(0));
    for (auto _ : state) {
        QImage glow = referenceGlow(textMask(), radius, kGlowColour);
        benchmark::DoNotOptimize(glow.constBits());
    }
}
BENCHMARK(BM_GlowReference)->Arg(15)->Arg(5)->Unit(benchmark::kMicrosecond);

// Console report, then the ratio of the two at each radius.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Single runs, or the means of repeated ones; times in the benchmarks' unit (us).
            const bool single = run.run_type == Run::RT_Iteration && run.iterations > 0;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (single || mean) {
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const char* radius : {"15", "5"}) {
            const auto fast = times.find(std::string("BM_GlowFast/") + radius);
            const auto reference = times.find(std::string("BM_GlowReference/") + radius);
            if (fast == times.end() || reference == times.end()) {
                continue;
            }
            std::printf("radius %s: fast / reference = %.3f (%.0f us / %.0f us); target %s\n", radius,
                        fast->second / reference->second, fast->second, reference->second,
                        std::string(radius) == "15" ? "<= 0.1" : "<= 1");
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    return 0;
}
