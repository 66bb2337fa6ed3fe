#pragma once

#include "style/modern/ModernStyle.h"

class QStyleOptionSlider;
class QStyleOptionSpinBox;
class QStyleOptionComboBox;

namespace Kesto::Style {

class RangeSliderOption;

// The sculpted member of the Modern family: spin boxes with a soft inner shadow, pill-shaped
// slider tracks and scroll-bar sliders, its own push-button and tool-button colours and
// plain tab pages. ModernLightShadow and ModernMidShadow differ from it only in their
// resource folders. Whatever it does not draw or answer itself is ModernStyle's.
class ModernDarkShadow : public ModernStyle
{
    Q_OBJECT

public:
    ModernDarkShadow();

    using ModernStyle::polish;
    using ModernStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

    // The elements the shadow styles draw themselves; the rest are ModernStyle's.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    // KestoStyle's, skipping ModernStyle.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                           const QSize& contentsSize, const QWidget* widget = nullptr) const override;
    // ModernStyle's, with this style's own window mask.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                   QRect* iconRect) const override;

    // True when the object or one of its ancestors is a floating dock; false for null.
    static bool isInsideFloatingDock(const QObject* object);

    // This style's window mask for a frame of the option's rectangle: the rounded rectangle
    // as a polygon region; empty for an invalid rectangle.
    static QRegion shadowMaskRegion(const QRect& rect);

private:
    // Primitives.
    void drawLineEditFrame(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;
    void drawCommandPanel(const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const;
    void drawToolPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawStatusBarPanel(const QStyleOption* option, QPainter* painter) const;
    void drawFloatingDockOutline(const QStyleOption* option, QPainter* painter) const;

    // Controls.
    void drawTabShape(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const;
    void drawScrollBarSlider(const QStyleOptionSlider* slider, QPainter* painter,
                             const QWidget* widget) const;
    void drawToolBarPanel(const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const;
    void drawNewsPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    // Complex controls.
    void drawSpinBox(const QStyleOptionSpinBox* spin, QPainter* painter,
                     const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComboBox* combo, QPainter* painter,
                      const QWidget* widget) const;
    void drawScrollBarExtras(const QStyleOptionSlider* slider, QPainter* painter,
                             const QWidget* widget) const;
    void drawSlider(const QStyleOptionSlider* slider, QPainter* painter) const;
    void drawDockSeparators(const QStyleOptionComplex* option, QPainter* painter) const;
    void drawFloatingDockFrame(const QStyleOptionComplex* option, QPainter* painter,
                               const QWidget* widget) const;
    void drawPanelHeader(const QStyleOptionComplex* option, QPainter* painter) const;
    void drawRangeSliderTrack(const RangeSliderOption* slider, QPainter* painter) const;
};

} // namespace Kesto::Style
