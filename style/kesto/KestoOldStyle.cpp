/*
 * Draws the groove and handle of horizontal sliders from small images and passes other controls on
 * to the proxied style. pixelMetric measures the images, and the proxied style asks it for those
 * metrics when it lays out the groove and handle rectangles that drawComplexControl paints into.
 * Drawing takes its images from the process-wide pixmap cache, while measuring loads them anew.
 */
#include "style/kesto/KestoOldStyle.h"

#include "style/StyleResources.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QVariant>

namespace Kesto::Style {

namespace {

// Each name is appended to the resource folder to load the image and serves, without the folder,
// as its cache key.
const char kHandle[] = "skin/slider_brush.png";
const char kBlue[] = "skin/slider_blue_brush.png";
const char kGrey[] = "skin/slider_grey_brush.png";
const char kLeftCap[] = "skin/slider_left_brush.png";
const char kRightCap[] = "skin/slider_right_brush.png";

} // namespace

// No base style: Qt proxies the platform's default style.
KestoOldStyle::KestoOldStyle()
{
    // A process may build this style before any KestoStyle; it needs the resources too.
    initKestoStyleResources();
    setObjectName(QStringLiteral("KestoOldStyle"));
    // Names are appended directly, so the trailing slash is needed: this gives
    // ":/OldStyle/skin/slider_brush.png" for the handle.
    setProperty("ResourcePath", QStringLiteral(":/OldStyle/"));
}

KestoOldStyle::~KestoOldStyle() = default;

QString KestoOldStyle::resourcePath() const
{
    return property("ResourcePath").toString();
}

bool KestoOldStyle::skinPixmap(const char* name, QPixmap& out) const
{
    const QString key = QString::fromLatin1(name);
    // A hit skips the folder lookup altogether, so a cached image stays in use after a folder
    // change until it is evicted or QPixmapCache is cleared, as applyStyle does.
    if (QPixmapCache::find(key, &out)) {
        return true;
    }
    // The two folders differ only when a subclass overrides resourcePath(); the property's folder
    // then fills in for images the override lacks.
    if (out.load(resourcePath() + key) || out.load(property("ResourcePath").toString() + key)) {
        QPixmapCache::insert(key, out);
        return true;
    }
    out = QPixmap();
    return false;
}

int KestoOldStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Deliberately not through skinPixmap: the metrics follow resourcePath() at every call.
    auto natural = [this](const char* name) {
        // An image that does not load has size 0 x 0, so its metric is 0.
        const QPixmap pixmap(resourcePath() + QLatin1String(name));
        return pixmap.size();
    };
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    int value;
    switch (metric) {
    case PM_SliderThickness:
        value = natural(kHandle).height();
        break;
    case PM_SliderControlThickness:
        value = natural(kGrey).height();
        break;
    case PM_SliderLength:
        value = natural(kHandle).width();
        break;
    case PM_SliderTickmarkOffset:
        return slider ? QProxyStyle::pixelMetric(metric, option, widget) : 0;
    case PM_SliderSpaceAvailable:
        if (!slider) {
            return 0;
        }
        // The distance the handle can travel: a slider 200 pixels long with a handle 12 pixels
        // wide leaves 188.
        value = (slider->orientation == Qt::Horizontal ? slider->rect.width() : slider->rect.height())
              - natural(kHandle).width();
        break;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    return value == -1 ? QProxyStyle::pixelMetric(metric, option, widget) : value;
}

QSize KestoOldStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                      const QWidget* widget) const
{
    if (type == CT_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Only the thickness is replaced; the length stays as passed in. The tick offset is
            // added once per side with ticks, so a thickness of 20 and an offset of 5 give 30 when
            // ticks are on both sides.
            int thickness = pixelMetric(PM_SliderThickness, option, widget);
            const int offset = pixelMetric(PM_SliderTickmarkOffset, option, widget);
            if (slider->tickPosition & QSlider::TicksBelow) {
                thickness += offset;
            }
            if (slider->tickPosition & QSlider::TicksAbove) {
                thickness += offset;
            }
            return slider->orientation == Qt::Horizontal ? QSize(contentsSize.width(), thickness)
                                                         : QSize(thickness, contentsSize.height());
        }
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int KestoOldStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    if (hint == SH_Slider_AbsoluteSetButtons) {
        return Qt::LeftButton;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void KestoOldStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    QPixmap pixmap;

    if ((slider->subControls & SC_SliderGroove) && groove.isValid() && horizontal) {
        // Covers the columns left of the handle. With the groove starting at 0 and the handle at
        // 50 this is 0 to 49, and the grey part starts at 50 and runs on beneath the handle. Both
        // images are stretched to their rectangle.
        const QRect before(groove.left(), groove.top(), handle.left() - groove.left(), groove.height());
        if (before.width() > 0 && skinPixmap(kBlue, pixmap)) {
            painter->drawPixmap(before, pixmap);
        }
        const QRect after(QPoint(handle.left(), groove.top()), QPoint(groove.right(), groove.bottom()));
        if (after.width() > 0 && skinPixmap(kGrey, pixmap)) {
            painter->drawPixmap(after, pixmap);
        }
        if (skinPixmap(kLeftCap, pixmap)) {
            painter->drawPixmap(groove.topLeft(), pixmap);
        }
        if (skinPixmap(kRightCap, pixmap)) {
            // right() is the last column inside the groove, so for columns 0 to 199 the cap starts
            // at 198.
            painter->drawPixmap(QPoint(groove.right() - 1, groove.top()), pixmap);
        }
    }

    if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks) {
        // With only the tick marks requested, the proxied style does not paint its own groove or
        // handle over the images.
        QStyleOptionSlider ticks(*slider);
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
    }

    // The handle comes last so that it lies on top of the groove and ticks.
    if ((slider->subControls & SC_SliderHandle) && handle.isValid() && horizontal
        && skinPixmap(kHandle, pixmap)) {
        painter->drawPixmap(handle.topLeft(), pixmap);
    }
}

} // namespace Kesto::Style
