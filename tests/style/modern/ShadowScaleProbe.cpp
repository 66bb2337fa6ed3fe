// Installs ModernDarkShadow at the automatic scale of whatever display the environment names
// and prints its sizes and window mask. The Xvfb rows start it once per scale, because the
// automatic scale's DPI cap lives for the whole process.

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOption>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace Kesto::Style;
    applyStyle(createStyle(QStringLiteral("ModernDarkShadow")), 0);
    const QStyle* style = QApplication::style();

    QPushButton button(QStringLiteral("OK"));
    QSpinBox spin;
    QStyleOptionComplex frame;
    frame.rect = QRect(0, 0, 100, 60);
    QStyleHintReturnMask mask;
    style->styleHint(QStyle::SH_WindowFrame_Mask, &frame, nullptr, &mask);
    // The first pixel on the diagonal inside the rounded corner.
    int corner = 0;
    while (corner < 30 && !mask.region.contains(QPoint(corner, corner))) {
        ++corner;
    }

    std::printf("scale=%g pushHeight=%d spin=%dx%d maskCorner=%d\n", currentStyleScale(),
                button.sizeHint().height(), spin.sizeHint().width(), spin.sizeHint().height(), corner);
    std::fflush(stdout);
    return 0;
}
