// One paint of a hovered text-only tool button, whose text gets the glow, against one paint
// of the same button at rest. At style scale 3 the glow reaches 15 pixels around the text;
// the hovered paint may cost at most 15 times the plain one. Runs offscreen with the style
// installed and its scale raised through the tests' access class (the offscreen screen
// would cap it at 1).

#include "KestoStyleTestAccess.h"

#include "bench/runner/BenchRunner.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

namespace {

struct ButtonCanvas
{
    QImage image{240, 40, QImage::Format_ARGB32_Premultiplied};
    QToolButton button;
    QStyleOptionToolButton option;

    explicit ButtonCanvas(bool hovered)
    {
        image.fill(Qt::transparent);
        button.setProperty("kestoShape", "ToolButton");
        button.setText(QStringLiteral("Render preview"));
        button.setToolButtonStyle(Qt::ToolButtonTextOnly);
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        if (hovered) {
            option.state |= QStyle::State_MouseOver;
        }
        option.palette = QApplication::palette();
        option.text = button.text();
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        option.subControls = QStyle::SC_ToolButton;
    }

    void paint()
    {
        QPainter painter(&image);
        painter.setFont(button.font());
        QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter,
                                                  &button);
    }
};

void BM_ToolButtonHovered(benchmark::State& state)
{
    ButtonCanvas canvas(true);
    for (auto _ : state) {
        canvas.paint();
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_ToolButtonHovered);

void BM_ToolButtonPlain(benchmark::State& state)
{
    ButtonCanvas canvas(false);
    for (auto _ : state) {
        canvas.paint();
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_ToolButtonPlain);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);
    Kesto::Style::KestoStyleTestAccess::setStyleScale(3.0);

    return Kesto::Bench::runBenchmarks(argc, argv,
                                       {{"BM_ToolButtonHovered", "BM_ToolButtonPlain", "hovered_over_plain", 15}});
}
