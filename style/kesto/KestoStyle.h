#pragma once

#include "style/BaseStyle.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QElapsedTimer>

#include <memory>

class QAbstractButton;
class QStyleOptionButton;
class QStyleOptionComboBox;
class QStyleOptionFrame;
class QStyleOptionGroupBox;
class QStyleOptionMenuItem;
class QStyleOptionProgressBar;
class QStyleOptionSlider;
class QStyleOptionTab;
class QStyleOptionToolBar;
class QStyleOptionToolButton;
class QToolButton;

namespace Kesto::Style {

class ColorPairOption;
class ComponentSliderOption;
class DockSeparatorsOption;
class KestoStyleTestAccess;
class PanelHeaderOption;
class RangeSliderOption;

// The classic style of the family and the base of every named style but KestoOldStyle.
// Its palettes come from "Standard.palette" and "Extended.palette" in the folder named by
// the "ResourcePath" property; each file is read at most once per style object.
class KestoStyle : public BaseStyle
{
    Q_OBJECT

public:
    KestoStyle();
    ~KestoStyle() override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QPalette& palette) override;

    // The busy progress-bar animation and the Ctrl-drag slider mode of spin boxes. True
    // only when the slider mode consumed a mouse move.
    bool eventFilter(QObject* object, QEvent* event) override;

    QPalette standardPalette() const override;

    // Geometry: metrics, hints, sizes, rectangles and hit tests.
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                           const QSize& contentsSize, const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                      Qt::Orientation orientation, const QStyleOption* option = nullptr,
                      const QWidget* widget = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;
    // Spin boxes, combo boxes, scroll bars, sliders, tool buttons, group boxes and the
    // family's own complex controls.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    int styleFamily() const override;
    const ExtendedPalette* extendedPalette() const override;
    QString resourcePath() const override;
    bool skinPixmap(const char* name, QPixmap& out) const override;
    QPixmap emptyPatternPixmap(int cell) const override;

    // v times the style scale of this object.
    double scaled(double v) const { return v * styleScale; }

    double scale() const { return styleScale; }

protected:
    // Steps the busy animation of the watched progress bars; every timer event is left
    // ignored.
    void timerEvent(QTimerEvent* event) override;

    // A button with a "kestoIcon" name and no icon gets the named icon; a shaped one also
    // gets its "kestoIconSize", or the icon's own size when that is not set.
    static void polishIconButton(QAbstractButton* button);

    // Widgets of the toolkit's public classes that change their look under the mouse.
    static bool isHoverWidget(const QWidget* widget);
    // The toolkit's private classes that do, matched by class name.
    static bool isHoverHelper(const QWidget* widget);

    // Menu bars, tool bars and the widgets on tool bars take the window colour, and progress
    // bars are watched for the busy animation. unpolishBars gives them, and tool boxes, the
    // button colour back and lets the progress bars go.
    void polishBars(QWidget* widget);
    void unpolishBars(QWidget* widget);

    // Elapsed time of the busy animation in 40 ms steps, for drawing busy progress bars.
    int busyAnimationStep() const { return animationStep; }

    // The text and icon rectangles of a tab, for horizontal tabs in the tab bar's
    // coordinates; vertical tabs are laid out unrotated from (0, 0) and the caller rotates.
    // Either output may be null. An icon rectangle is only written for a tab with an icon.
    void layoutTab(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                   QRect* iconRect) const;

    // A selected tab with its label in bold, its shape and label drawn through `via`. A tab
    // bar elides its tabs' texts for the regular font, so the current tab's full text is
    // elided again for the bold one, with `elideFlags`, to the width of the tab's text
    // rectangle.
    static void drawBoldTab(const QStyle* via, const QStyleOptionTab* tab, QPainter* painter,
                            const QWidget* widget, int elideFlags);

    // The tool-button shapes sized and drawn as the family's icon buttons: "None",
    // "ToolType", "ToolButton" and "AboutButton".
    static bool isShapedToolButton(const QString& shape);

    // Menus of the "ToolType", "ToolButton" and "IconMenu" shapes, whose items' column is
    // sized to their icons rather than to a check mark.
    static bool isIconMenu(const QWidget* menu);

    // Width of a menu item's column for the check mark and icon: for an icon menu the larger
    // of the widest icon less int(4 s) and the small icon size, else the larger of the widest
    // icon and int(14 s).
    int menuItemColumnWidth(const QStyleOptionMenuItem* item, const QWidget* widget) const;

    // Insets of a menu item's label within the item's rectangle (the left one on the
    // leading side): past the column on the left, the shortcut and int(15 s) - 1 on the
    // right, int(2 s) above and below.
    QMargins menuItemTextMargins(const QStyleOptionMenuItem* item, const QWidget* widget) const;

    // The rectangle of a combo box's popup: Qt sizes a popup from the bare item texts, while
    // its items are drawn as menu items whose labels sit between the column and the right
    // inset. The combo box's rectangle, widened until the widest label fits in the popup's
    // view.
    QRect comboPopupRect(const QStyleOptionComboBox* option, const QWidget* widget) const;

    // The dotted grip of splitters: the small grip image, recoloured for the palette, repeated
    // along the strip every image size + 2 pixels (rightwards for Qt::Vertical, downwards for
    // Qt::Horizontal), as many whole steps as fit.
    void drawHandleDots(QPainter* painter, const QStyleOption* option, const QRect& strip,
                        Qt::Orientation orientation, const QWidget* widget) const;

private:
    QRect scrollBarRect(const QStyleOptionSlider* option, SubControl subControl,
                        const QWidget* widget) const;
    QRect sliderRect(const QStyleOptionSlider* option, SubControl subControl,
                     const QWidget* widget) const;
    void drawArrow(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const;
    void drawToolBarHandle(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;
    void drawPanelButtonTool(const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const;

    // Parts of drawControl.
    void drawWrappingButtonLabel(const QStyleOptionButton* option, QPainter* painter,
                                 const QWidget* widget) const;
    void drawTabShape(const QStyleOptionTab* option, QPainter* painter,
                      const QWidget* widget) const;
    void drawTabLabel(const QStyleOptionTab* option, QPainter* painter,
                      const QWidget* widget) const;
    void drawProgressContents(const QStyleOptionProgressBar* option, QPainter* painter,
                              const QWidget* widget) const;
    void drawProgressLabel(const QStyleOptionProgressBar* option, QPainter* painter) const;
    void drawMenuItem(const QStyleOptionMenuItem* option, QPainter* painter,
                      const QWidget* widget) const;
    void drawScrollBarButton(ControlElement element, const QStyleOptionSlider* option,
                             QPainter* painter, const QWidget* widget) const;
    void drawScrollBarSlider(const QStyleOptionSlider* option, QPainter* painter,
                             const QWidget* widget) const;
    void drawComboBoxLabel(const QStyleOptionComboBox* option, QPainter* painter,
                           const QWidget* widget) const;
    void drawToolBar(const QStyleOptionToolBar* option, QPainter* painter,
                     const QWidget* widget) const;
    void drawShapedFrame(const QStyleOptionFrame* option, QPainter* painter,
                         const QWidget* widget) const;
    void drawCustomControl(ControlElement element, const QStyleOption* option,
                           QPainter* painter, const QWidget* widget) const;

    // Parts of drawComplexControl.
    void drawSlider(const QStyleOptionSlider* option, QPainter* painter,
                    const QWidget* widget) const;
    void drawSliderTicks(const QStyleOptionSlider* option, QPainter* painter,
                         const QWidget* widget, int offset, const QRect& groove) const;
    void drawTabBarScrollButton(const QStyleOptionToolButton* option, QPainter* painter,
                                const QToolButton* button) const;
    void drawShapedToolButton(const QStyleOptionToolButton* option, QPainter* painter,
                              const QWidget* widget, const QString& shape) const;
    void drawGroupBox(const QStyleOptionGroupBox* option, QPainter* painter,
                      const QWidget* widget) const;
    void drawDockSeparators(const DockSeparatorsOption* option, QPainter* painter) const;
    void drawPanelHeader(const PanelHeaderOption* option, QPainter* painter) const;
    void drawColorPair(const ColorPairOption* option, bool large, QPainter* painter,
                       const QWidget* widget) const;
    void drawComponentSlider(const ComponentSliderOption* option, QPainter* painter,
                             const QWidget* widget) const;
    void drawRangeSlider(const RangeSliderOption* option, QPainter* painter,
                         const QWidget* widget) const;

    friend class KestoStyleTestAccess;

    // Removes every entry of the object (and of deleted bars) from the watched bars.
    void forgetProgressBar(QObject* object);
    void purgeDeadProgressBars();
    // Stops the timer once no watched bar is left.
    void stopAnimationWhenIdle();
    friend void applyStyle(QStyle* style, double scale);

    // Loaded on first use and kept, also when the load failed.
    mutable std::unique_ptr<QPalette> standardPaletteCache;
    mutable std::unique_ptr<ExtendedPalette> extendedPaletteCache;
    double styleScale = 1.0;
    // Shown progress bars watched for the busy animation, one entry per Show (duplicates
    // possible). Guarded pointers: a bar restyled or deleted without a Hide must not leave
    // a dangling entry for the timer. Held as QWidget because an entry is still compared
    // while its bar's destructor runs, when the object is no longer a QProgressBar.
    QList<QPointer<QWidget>> animatedProgressBars;
    int animationTimerId = 0;
    QElapsedTimer animationStart;
    int animationStep = 0;
};

} // namespace Kesto::Style
