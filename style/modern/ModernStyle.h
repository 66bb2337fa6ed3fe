#pragma once

#include "style/kesto/KestoStyle.h"

class QStyleOptionComboBox;
class QStyleOptionFrame;
class QStyleOptionMenuItem;
class QStyleOptionSlider;
class QStyleOptionSpinBox;
class QStyleOptionTab;
class QStyleOptionToolButton;

namespace Kesto::Style {

class ColorButtonOption;
class ColorPairOption;
class ComponentSliderOption;
class DockAreaOption;
class DockSeparatorsOption;
class HeaderTabOption;
class PanelHeaderOption;
class RangeSliderOption;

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
    // KestoStyle's hints, but for a scroll bar's absolute left click and the rounded window
    // mask.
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

    // A 2-pixel rounded frame in the keyboard focus colour inside the option's rectangle,
    // only when the option has focus.
    void drawKeyboardFocusFrame(const QStyleOption* option, QPainter* painter) const;

private:
    // Parts of drawControl.
    void drawTabShape(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const;
    void drawTabLabel(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const;
    void drawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter,
                      const QWidget* widget) const;
    void drawScrollBarPill(const QStyleOptionSlider* slider, QPainter* painter,
                           const QWidget* widget) const;
    void drawModernComboLabel(const QStyleOptionComboBox* combo, QPainter* painter,
                              const QWidget* widget) const;
    void drawModernShapedFrame(const QStyleOptionFrame* frame, QPainter* painter,
                               const QWidget* widget) const;
    void drawColorSwatch(const ColorButtonOption* option, QPainter* painter,
                         const QWidget* widget) const;
    void drawHeaderTab(const HeaderTabOption* option, QPainter* painter,
                       const QWidget* widget) const;

    // Parts of drawComplexControl.
    void drawModernSpinBox(const QStyleOptionSpinBox* spin, QPainter* painter,
                           const QWidget* widget) const;
    void drawModernComboBox(const QStyleOptionComboBox* combo, QPainter* painter,
                            const QWidget* widget) const;
    void drawModernScrollBar(const QStyleOptionSlider* bar, QPainter* painter,
                             const QWidget* widget) const;
    void drawModernToolButton(const QStyleOptionToolButton* tool, QPainter* painter,
                              const QWidget* widget) const;
    void drawModernSlider(const QStyleOptionSlider* slider, QPainter* painter,
                          const QWidget* widget) const;
    void drawTabBarScrollButton(const QStyleOptionToolButton* tool, QPainter* painter) const;
    void drawIconToolButton(const QStyleOptionToolButton* tool, QPainter* painter,
                            const QWidget* widget, const QString& shape) const;
    // The text rectangle of a text-only "None" button within rect (the glow's and the
    // label's), with its alignment flags.
    QRect glowTextRect(const QRect& rect, const QWidget* widget, int* flags) const;
    void drawLayoutScrollBackground(const QStyleOptionToolButton* tool, QPainter* painter,
                                    const QWidget* widget) const;
    void drawModernDockSeparators(const DockSeparatorsOption* option, QPainter* painter) const;
    void drawModernDockArea(const DockAreaOption* area, QPainter* painter) const;
    void drawModernFloatingFrame(const QStyleOptionComplex* option, QPainter* painter) const;
    void drawModernPanelHeader(const PanelHeaderOption* header, QPainter* painter) const;
    void drawModernColorPair(const ColorPairOption* pair, bool large, QPainter* painter,
                             const QWidget* widget) const;
    void drawModernComponentSlider(const ComponentSliderOption* slider, QPainter* painter,
                                   const QWidget* widget) const;
    void drawModernRangeSlider(const RangeSliderOption* slider, QPainter* painter) const;
};

} // namespace Kesto::Style
