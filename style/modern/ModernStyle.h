#pragma once

#include "style/KestoStyle.h"

class QStyleOptionTab;

namespace Kesto::Style {

// The flat member of the style family. It polishes widgets its own way and answers most
// metrics, hints, sizes and rectangles itself; whatever it does not handle falls to
// KestoStyle, which reads this style's resource folder and palettes. Its subclasses differ
// only in their resource folders, except the shadow styles.
class ModernStyle : public KestoStyle
{
    Q_OBJECT

public:
    ModernStyle();
    ~ModernStyle() override;

    using KestoStyle::polish;
    using KestoStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    // KestoStyle's application polish, then the drop-down arrows preloaded into
    // QPixmapCache under the application style's folder.
    void polish(QApplication* application) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    // Spin boxes are tested here (their buttons may be invisible); everything else is
    // KestoStyle's.
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                           const QSize& contentsSize, const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // 1: the Modern family.
    int styleFamily() const override;

    // Places the label of a tab: fills the text rectangle and, for a tab with an icon, the
    // icon rectangle. Horizontal tabs come back in visual (mirrored) coordinates; vertical
    // tabs are laid out unrotated from (0, 0), the caller rotates. Both outputs are
    // required.
    virtual void tabLayout(const QStyleOptionTab* option, const QWidget* widget,
                           QRect* textRect, QRect* iconRect) const;

    // The rounded window mask for a frame of the option's rectangle; empty for an invalid
    // rectangle.
    static QRegion windowMaskRegion(const QStyleOption* option);
};

} // namespace Kesto::Style
