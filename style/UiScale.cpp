/*
 * Works out the UI scale of the process and applies it to the style, the application font and the
 * sizes of widgets and layouts. The screen size gives a step, the DPI caps the automatic scale,
 * and applyStyle limits whichever scale it ends up with to that step before handing it to the
 * style and walking the windows. The first rescale at a factor other than 1 saves a size in a
 * dynamic property, and later ones compute from that saved value, so rounding errors do not add
 * up.
 */
#include "style/UiScale.h"

#include "style/ApplicationLink.h"
#include "style/FakeDisabled.h"
#include "style/kesto/KestoStyle.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QPixmapCache>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Kesto::Style {

namespace {

constexpr int kMaxWidgetSize = 16777215; // QWIDGETSIZE_MAX

// Steps of 0.25 up to 2 and of 0.5 above; halves round away from zero.
double quantise(double s)
{
    // Above 2 the grid is 0.5: 2.3 gives trunc(4.6 + 0.5) = 5, so 2.5, while 2.2 gives trunc(4.9)
    // = 4 and drops to 2. Exactly 2 takes the finer grid below.
    if (s > 2) {
        return std::trunc(s * 2 + 0.5) * 0.5;
    }
    const double t = s * 4;
    return (t < 0 ? std::trunc(t - 0.5) : std::trunc(t + 0.5)) * 0.25;
}

// Truncates toward zero: 7 at 1.25 is 8.75 and becomes 8.
int scaledInt(int value, double scale)
{
    return int(std::trunc(value * scale));
}

// Caps each dimension at Qt's maximum, so an unlimited one stays unlimited when scaled up: 300 x
// 16777215 at scale 2 becomes 600 x 16777215.
int scaledLimited(int value, double scale)
{
    return int(std::min(std::trunc(value * scale), double(kMaxWidgetSize)));
}

bool hasProperty(const QObject* object, const char* name)
{
    return object->property(name).isValid();
}

// A usable scale is a positive finite number; anything else (a setting of "nan", "-1",
// "abc") asks for the automatic one.
bool isUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

// Null without an application object or when it has no GUI; callers then use a step of 1.
QScreen* primaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
}

double primaryScreenStep()
{
    const QScreen* screen = primaryScreen();
    return screen ? screenStep(screen->virtualSize()) : 1.0;
}

// Spacing of a grid or form layout: stored even when 0.
template<typename Layout>
void scaleTwoSpacings(Layout* layout, double scale)
{
    // The saved spacing is the unscaled one: 6 becomes 9 at 1.5 and then 12 at 2, not 18. It is
    // also applied at scale 1, which brings the original back.
    if (hasProperty(layout, "VSpacingScaled")) {
        layout->setVerticalSpacing(scaledInt(layout->property("VSpacingScaled").toInt(), scale));
    } else if (scale != 1) {
        const int spacing = layout->verticalSpacing();
        layout->setProperty("VSpacingScaled", spacing);
        layout->setVerticalSpacing(scaledInt(spacing, scale));
    }
    if (hasProperty(layout, "HSpacingScaled")) {
        layout->setHorizontalSpacing(
            scaledInt(layout->property("HSpacingScaled").toInt(), scale));
    } else if (scale != 1) {
        const int spacing = layout->horizontalSpacing();
        layout->setProperty("HSpacingScaled", spacing);
        layout->setHorizontalSpacing(scaledInt(spacing, scale));
    }
}

// Row heights or column widths of a grid, kept as "," separated text. A stored list whose
// length no longer matches the grid is left alone rather than applied to the wrong rows.
void scaleGridLines(QGridLayout* grid, const char* property, int count,
                    int (QGridLayout::*get)(int) const, void (QGridLayout::*set)(int, int),
                    double scale)
{
    // The member pointers let rows and columns share this code. Minimum heights of 0, 20 and 0 are
    // saved as "0,20,0" and become 0, 30 and 0 at 1.5.
    if (hasProperty(grid, property)) {
        const QStringList parts = grid->property(property).toString().split(QLatin1Char(','));
        if (parts.size() == count) {
            for (int i = 0; i < count; ++i) {
                (grid->*set)(i, scaledInt(parts[i].toInt(), scale));
            }
        }
    } else if (scale != 1) {
        QStringList parts;
        for (int i = 0; i < count; ++i) {
            const int value = (grid->*get)(i);
            parts.append(QString::number(value));
            (grid->*set)(i, scaledInt(value, scale));
        }
        grid->setProperty(property, parts.join(QLatin1Char(',')));
    }
}

void scaleMargins(QLayout* layout, double scale)
{
    if (hasProperty(layout, "MarginsScaled")) {
        // Stored as QRect(left, top, right, bottom): x, y, width and height are the margins.
        const QRect stored = layout->property("MarginsScaled").toRect();
        layout->setContentsMargins(scaledInt(stored.x(), scale), scaledInt(stored.y(), scale),
                                   scaledInt(stored.width(), scale),
                                   scaledInt(stored.height(), scale));
    } else if (scale != 1) {
        const QMargins margins = layout->contentsMargins();
        // All-zero margins are not saved, so margins set later can still be picked up as the
        // unscaled ones.
        if (!margins.isNull()) {
            layout->setProperty("MarginsScaled", QRect(margins.left(), margins.top(),
                                                       margins.right(), margins.bottom()));
            layout->setContentsMargins(
                scaledInt(margins.left(), scale), scaledInt(margins.top(), scale),
                scaledInt(margins.right(), scale), scaledInt(margins.bottom(), scale));
        }
    }
}

void scaleOwnLayoutSizes(QLayout* layout, double scale)
{
    scaleMargins(layout, scale);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        scaleTwoSpacings(grid, scale);
        scaleGridLines(grid, "MinRowScaled", grid->rowCount(), &QGridLayout::rowMinimumHeight,
                       &QGridLayout::setRowMinimumHeight, scale);
        scaleGridLines(grid, "MinColumnScaled", grid->columnCount(),
                       &QGridLayout::columnMinimumWidth, &QGridLayout::setColumnMinimumWidth,
                       scale);
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        scaleTwoSpacings(form, scale);
    } else if (hasProperty(layout, "SpacingScaled")) {
        layout->setSpacing(scaledInt(layout->property("SpacingScaled").toInt(), scale));
    } else if (scale != 1 && layout->spacing() != 0) {
        const int spacing = layout->spacing();
        layout->setProperty("SpacingScaled", spacing);
        layout->setSpacing(scaledInt(spacing, scale));
    }
}

void scaleWidgetSizes(QWidget* widget, double scale)
{
    const QLayout* layout = widget->layout();
    const QLayout::SizeConstraint constraint
        = layout ? layout->sizeConstraint() : QLayout::SetDefaultConstraint;

    // A layout that fixes the minimum or maximum itself owns that size.
    if (constraint != QLayout::SetMinimumSize && constraint != QLayout::SetMinAndMaxSize) {
        // Once saved, the property decides: a minimum set by other code afterwards is replaced at
        // the next rescale. 100 x 30 becomes 125 x 37 at 1.25 and 100 x 30 again at 1.
        if (hasProperty(widget, "MinSizeScaled")) {
            const QSize stored = widget->property("MinSizeScaled").toSize();
            widget->setMinimumSize(scaledInt(stored.width(), scale),
                                   scaledInt(stored.height(), scale));
        } else if (scale != 1 && widget->minimumSize() != QSize(0, 0)) {
            const QSize current = widget->minimumSize();
            widget->setProperty("MinSizeScaled", current);
            widget->setMinimumSize(scaledInt(current.width(), scale),
                                   scaledInt(current.height(), scale));
        }
    }
    if (constraint != QLayout::SetMaximumSize && constraint != QLayout::SetMinAndMaxSize) {
        if (hasProperty(widget, "MaxSizeScaled")) {
            const QSize stored = widget->property("MaxSizeScaled").toSize();
            widget->setMaximumSize(scaledLimited(stored.width(), scale),
                                   scaledLimited(stored.height(), scale));
        } else if (scale != 1 && widget->maximumSize() != QSize(kMaxWidgetSize, kMaxWidgetSize)) {
            const QSize current = widget->maximumSize();
            widget->setProperty("MaxSizeScaled", current);
            widget->setMaximumSize(scaledLimited(current.width(), scale),
                                   scaledLimited(current.height(), scale));
        }
    }
}

} // namespace

double screenStep(QSize virtualSize)
{
    // The tighter side decides: 1366 x 768 gives min(1.536, 1.518) = 1.518, which quantises to
    // 1.5. Both clamp limits lie on the grid, so rounding cannot leave the range.
    const double s = std::min(virtualSize.height() / 500.0, virtualSize.width() / 900.0);
    return quantise(std::clamp(s, 1.0, 3.0));
}

double autoUiScale(double step, double dpi, double& cap)
{
    // The DPI counts only while the cap is not computed yet: 100 DPI gives 100 / 72 = 1.389.
    if (cap < 0) {
        cap = std::trunc(dpi) / 72;
    }
    // A cap under 1 counts as 1, so a low DPI does not shrink the UI. With step 2 and cap 1.389
    // the cap stays 1.389, and the returned scale is rounded to 1.5, above the cap.
    const double s = std::min(step, cap < 1 ? 1.0 : cap);
    cap = s;
    return quantise(s);
}

double automaticUiScale()
{
    static double dpiCap = -1.0; // GUI thread only; lowered by every call, never reset
    const QScreen* screen = primaryScreen();
    // Without a screen both values lead to a scale of 1, and the cap then stays at 1 for the rest
    // of the process, so the GUI application has to exist before the first call.
    const double step = screen ? screenStep(screen->virtualSize()) : 1.0;
    const double dpi = screen ? screen->logicalDotsPerInch() : 72.0;
    return autoUiScale(step, dpi, dpiCap);
}

void applyStyleWithUiScale(QStyle* style)
{
    const QVariant setting = Detail::uiScaleSetting(automaticUiScale());
    bool ok = false;
    double scale = setting.toDouble(&ok);
    if (!ok || !isUsableScale(scale)) {
        scale = 0;
    }
    applyStyle(style, scale);
}

void applyStyle(QStyle* style, double scale)
{
    if (!style) {
        return;
    }
    if (!isUsableScale(scale)) {
        scale = automaticUiScale();
    }
    // An explicit scale is limited too: 3 on a 1366 x 768 desktop becomes 1.5.
    scale = std::min(primaryScreenStep(), scale);

    QGuiApplication::setDesktopSettingsAware(false);

    // Before setStyle: the style's application polish reads the scale for the font.
    if (auto* kestoStyle = qobject_cast<KestoStyle*>(style)) {
        kestoStyle->styleScale = scale;
    }
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        setFakeDisabled(widget, -1, false);
    }
    QApplication::setPalette(style->standardPalette());
    QPixmapCache::clear(); // cached skins were rendered at the old scale
    // The application takes ownership of the style here and deletes the one it replaces.
    QApplication::setStyle(style);

    const QWidgetList windows = QApplication::topLevelWidgets();
    // A dialog with a parent is reached twice, as a window and as its parent's child. The second
    // pass gives the same sizes because it starts from the saved ones.
    for (QWidget* window : windows) {
        scaleWidget(window, true, scale);
    }
    Detail::announceStyleApplied(scale);
}

void scaleWidget(QWidget* widget, bool recursive, double scale)
{
    if (!widget) {
        return;
    }
    // Exempts only the widget's own limits; its layouts and child widgets are still visited.
    if (!hasProperty(widget, "IgnoreScale")) {
        scaleWidgetSizes(widget, scale);
    }
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        // A widget's layout is one of its QObject children too, so it is scaled even when
        // recursive is false.
        if (child->isWidgetType()) {
            if (recursive) {
                scaleWidget(static_cast<QWidget*>(child), true, scale);
            }
        } else if (auto* layout = qobject_cast<QLayout*>(child)) {
            scaleLayout(layout, scale);
        }
    }
}

void scaleLayout(QLayout* layout, double scale)
{
    if (!layout) {
        return;
    }
    if (!hasProperty(layout, "IgnoreScale")) {
        scaleOwnLayoutSizes(layout, scale);
    }
    // Nested layouts are QObject children of their parent layout. The widgets they arrange are
    // children of the parent widget instead, so scaling a layout alone leaves widget limits as
    // they are.
    const QObjectList children = layout->children();
    for (QObject* child : children) {
        if (auto* childLayout = qobject_cast<QLayout*>(child)) {
            scaleLayout(childLayout, scale);
        }
    }
    layout->invalidate();
}

void scaleWidgetForCurrentStyle(QWidget* widget, bool recursive)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (const auto* style = qobject_cast<const KestoStyle*>(QApplication::style())) {
        scaleWidget(widget, recursive, style->scale());
    }
}

void applyFontSizeScaled(QObject* application)
{
    if (!application) {
        return;
    }
    // Base size in pixels before scaling. It is saved on the application, so a second call does
    // not start from the scaled font: 12 gives 15 at 1.25 and 18 at 1.5. Setting the property
    // beforehand picks another base.
    int base = 12;
    const QVariant stored = application->property("FontSizeScaled");
    if (stored.isValid()) {
        base = stored.toInt();
    } else {
        application->setProperty("FontSizeScaled", base);
    }
    QFont font = QApplication::font();
    font.setPixelSize(int(std::trunc(currentStyleScale() * base)));
    QApplication::setFont(font);
}

double currentStyleScale()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return 1.0;
    }
    const auto* style = qobject_cast<const KestoStyle*>(QApplication::style());
    return style ? style->scale() : 1.0;
}

} // namespace Kesto::Style
