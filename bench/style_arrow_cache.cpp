// The arrow primitive of KestoStyle served from QPixmapCache against the same call that
// has to render the arrow because the cache was cleared just before. Combo boxes, spin
// boxes and menus paint these arrows on every update, so the cached path must cost at most
// half of the rendering one. Runs offscreen with the style installed at scale 1.

#include "bench/runner/BenchRunner.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);

    return Kesto::Bench::runBenchmarks(argc, argv, {{"BM_ArrowCached", "BM_ArrowUncached", "cached_over_uncached", 0.5}});
}
