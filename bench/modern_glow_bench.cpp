// The text glow of hovered tool buttons: the shared routine (an exact distance transform)
// against a plain search of each pixel's neighbourhood, on one 600 x 90 image of rendered
// text, at glow radius 15 (style scale 3) and 5 (scale 1). Target: at 15 the routine takes
// at most a tenth of the search's time, at 5 no more than the search.

#include "GlowReference.h"

#include "bench/runner/BenchRunner.h"
#include "style/TextGlow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return Kesto::Bench::runBenchmarks(argc, argv,
                                       {{"BM_GlowFast/15", "BM_GlowReference/15", "fast_over_reference", 0.1},
                                        {"BM_GlowFast/5", "BM_GlowReference/5", "fast_over_reference", 1.0}});
}
