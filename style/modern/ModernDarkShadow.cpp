// Construction-independent parts of the shadow styles: polish, metrics, sizes and hints.

#include "style/modern/ModernDarkShadow.h"

#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/palette/ExtendedPalette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace Kesto::Style {

namespace {

// Sets widgets up when they enter or leave a shadow style and answers the layout questions Qt asks
// about them: metrics, content sizes, hints and tab placement. Values particular to these styles
// are returned here, and unlisted metrics and content types go on to ModernStyle. The size
// calculation reads the spin box width back through pixelMetric, and the window mask hint gets its
// region from shadowMaskRegion, which follows the UI scale. No state is kept between calls.
int roundHalfAway(double v)
{
    return int(std::lround(v));
}

} // namespace

void ModernDarkShadow::polish(QWidget* widget)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        // Tab pages show the Base colour instead of the window's.
        QPalette palette = tabs->palette();
        // The brush is read from the palette's current group and written into all three, so an
        // inactive or disabled tab widget keeps the same page colour.
        const QBrush base(palette.color(QPalette::Base));
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setBrush(group, QPalette::Window, base);
        }
        tabs->setPalette(palette);
        tabs->update();
    }
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        edit->setFrameShape(QFrame::NoFrame);
    }
    if (qobject_cast<QAbstractSpinBox*>(widget)) {
        // ModernStyle's polish below makes it bold.
        widget->setFont(QFont(QStringLiteral("Roboto Medium"), -1, -1, false));
    }
    // Comes last because the base class adjusts the spin box font set above; called first, its
    // change would be overwritten.
    ModernStyle::polish(widget);
}

void ModernDarkShadow::unpolish(QWidget* widget)
{
    // The tab-widget palette stays: nothing switches styles at run time, and a widget that
    // did would be repolished by the next style anyway.
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        edit->setFrameShape(QFrame::Panel);
    }
    if (qobject_cast<QAbstractSpinBox*>(widget)) {
        widget->setFont(QApplication::font());
    }
    ModernStyle::unpolish(widget);
}

void ModernDarkShadow::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                    const QPalette& palette, bool enabled, const QString& text,
                                    QPalette::ColorRole textRole) const
{
    // KestoStyle's draws nothing for an empty text.
    KestoStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

int ModernDarkShadow::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const
{
    switch (metric) {
    case PM_SliderThickness:
        return int(scaled(15));
    case PM_SplitterWidth:
        return 0;
    case PM_MenuBarItemSpacing:
        return 8;
    case PM_TabBarTabShiftHorizontal:
        return 11;
    case PM_TabBarTabShiftVertical:
        return 0;
    case PM_ToolBarItemSpacing:
        return 1;
    case PM_ToolBarSeparatorExtent:
        return 0;
    case PM_CheckBoxLabelSpacing:
        return 7;
    default:
        break;
    }
    // Custom metrics are counted from PM_CustomBase and matched by their offset from it. A
    // standard metric not listed above gives an offset that matches no case, so it reaches
    // ModernStyle.
    switch (int(metric) - int(PM_CustomBase)) {
    case 1:
        return 22;
    case 2:
    case 3:
    case 7:
    case 11:
        return 0;
    case 8:
    case 9:
    case 10:
        return 1;
    case 24:
        return 80;
    case 26:
        return 20;
    default:
        break;
    }
    return ModernStyle::pixelMetric(metric, option, widget);
}

QSize ModernDarkShadow::sizeFromContents(ContentsType type, const QStyleOption* option,
                                         const QSize& contentsSize, const QWidget* widget) const
{
    switch (type) {
    case CT_PushButton: {
        int w = contentsSize.width();
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            if (!button->text().isEmpty()) {
                w = int(scaled(10) + w);
            }
        }
        const QString shape = widget ? widget->property("kestoShape").toString() : QString();
        const double leftPad = shape == QLatin1String("PushLeft") ? scaled(1) : scaled(12);
        const double rightPad = shape == QLatin1String("PushRight") ? scaled(1) : scaled(12);
        // The width never goes below the scaled 76. If scaling leaves numbers unchanged, text
        // contents 50 wide become 60, then 84 with both pads of 12; a PushLeft button gets 60 + 1
        // + 12 = 73 and is raised to 76.
        const int width = std::max(int(scaled(76)), w + int(leftPad) + int(rightPad));
        // Clearing the lowest bit makes the height even, so 33 becomes 32. Spin boxes below set
        // that bit instead, so 22 becomes 23.
        return QSize(width, int(scaled(22)) & ~1);
    }
    case CT_SpinBox:
        if (option && option->type == QStyleOption::SO_SpinBox && option->version >= 1) {
            return QSize(roundHalfAway(scaled(pixelMetric(CustomMetric::SpinBoxWidth, option, widget))),
                         int(scaled(22)) | 1);
        }
        // An option of another type skips ModernStyle and gets Qt's common size.
        return QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
    default:
        break;
    }
    return ModernStyle::sizeFromContents(type, option, contentsSize, widget);
}

QRegion ModernDarkShadow::shadowMaskRegion(const QRect& rect)
{
    if (!rect.isValid()) {
        return QRegion();
    }
    // Rounded before the 1 is added, exactly as in drawFloatingDockFrame, so the mask's corners
    // follow the painted frame: 9 at scale 1, 13 at scale 1.5.
    const double radius = roundHalfAway(8 * currentStyleScale()) + 1;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()), radius, radius);
    return QRegion(path.toFillPolygon(QTransform()).toPolygon(), Qt::OddEvenFill);
}

int ModernDarkShadow::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    // The base class answers first, so the region stored below replaces whatever mask it put into
    // returnData. The return value stays the base class's.
    const int answer = ModernStyle::styleHint(hint, option, widget, returnData);
    if (hint == SH_WindowFrame_Mask && option && option->type >= QStyleOption::SO_Complex) {
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
            mask->region = shadowMaskRegion(option->rect);
        }
    }
    return answer;
}

void ModernDarkShadow::tabLayout(const QStyleOptionTab* option, const QWidget* widget,
                                 QRect* textRect, QRect* iconRect) const
{
    // Same placement rules; this style's metrics (the smaller tab shift) make the
    // difference through the proxy.
    ModernStyle::tabLayout(option, widget, textRect, iconRect);
}

bool ModernDarkShadow::isInsideFloatingDock(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        // By class name: the docking classes sit above the styles.
        if (o->inherits("Kesto::GUI::FloatingDock")) {
            return true;
        }
    }
    return false;
}

} // namespace Kesto::Style
