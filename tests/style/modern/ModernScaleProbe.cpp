// Installs ModernStyle at the automatic scale of whatever display the environment names
// and prints the metrics that must follow that scale, or must not. The Xvfb rows start it
// once per scale, because the automatic scale's DPI cap lives for the whole process.

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QApplication>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace Kesto::Style;
    applyStyle(createStyle(QStringLiteral("ModernStyle")), 0);
    const QStyle* style = QApplication::style();

    QWidget big;
    big.setProperty("kestoShape", QStringLiteral("ScrollBig"));
    QWidget over;
    over.setProperty("kestoShape", QStringLiteral("ScrollOver"));
    QPushButton button(QStringLiteral("OK"));
    QStyleOptionButton buttonOption;
    const QSize push = style->sizeFromContents(QStyle::CT_PushButton, &buttonOption, {100, 16}, &button);
    QStyleOptionTab tab;
    tab.shape = QTabBar::RoundedNorth;
    tab.rect = QRect(0, 0, 100, 30);
    tab.text = QStringLiteral("Tab");
    const QRect text = style->subElementRect(QStyle::SE_TabBarTabText, &tab);

    std::printf("scale=%g sliderMin=%d extentBig=%d extentOver=%d titleBar=%d tabIcon=%d custom1=%d "
                "push=%dx%d tabText=%d,%d,%d,%d\n",
                currentStyleScale(), style->pixelMetric(QStyle::PM_ScrollBarSliderMin),
                style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &big),
                style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &over),
                style->pixelMetric(QStyle::PM_TitleBarHeight),
                style->pixelMetric(QStyle::PM_TabBarIconSize),
                style->pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 1)), push.width(), push.height(),
                text.x(), text.y(), text.width(), text.height());
    std::fflush(stdout);
    return 0;
}
