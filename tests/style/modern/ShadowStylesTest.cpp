// The shadow styles: palettes, polish, metrics, sizes, the window mask and the elements they
// draw themselves, drawn into sentinel-filled images on the offscreen platform.

#include "KestoStyleTestAccess.h"
#include "MessageCapture.h"
#include "TestApplication.h"

#include "gui/docking/FloatingDock.h"
#include "style/FakeDisabled.h"
#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Kesto::Style {
namespace {

// Renders single style elements into images filled with one odd translucent colour and compares
// chosen pixels, so a pixel still equal to this value was never painted. A test first installs a
// style, because most draw helpers ask QApplication::style() and the application palette at the
// moment they run. The helpers then fill a style option by hand, without showing a widget, and
// return the image. The style scale is shared by the whole process, so the fixture puts it back to
// 1 after each test.
const QRgb kSentinel = qRgba(12, 34, 56, 78);

// The format stores colours without premultiplying them, so pixel() gives kSentinel back bit for
// bit. A premultiplied image would round red 12 at alpha 78 to 4 and read it back as 13, and every
// exact comparison with the sentinel would fail.
QImage sentinelImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kSentinel);
    return image;
}

// The tolerance is inclusive and applies to each channel by itself, so an expected 224 accepts 222
// to 226. Alpha is not compared: a half-transparent pixel of the right colour passes, and tests
// that care about opacity check qAlpha separately.
bool near(QRgb actual, int r, int g, int b, int tolerance = 2)
{
    return std::abs(qRed(actual) - r) <= tolerance && std::abs(qGreen(actual) - g) <= tolerance
        && std::abs(qBlue(actual) - b) <= tolerance;
}

// Alpha is printed although near() ignores it, because it tells an untouched sentinel pixel (78)
// from an opaque one in a failure message.
std::string describe(QRgb c)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c))
        .toStdString();
}

// A macro keeps the failure at the caller's line. The image expression is evaluated a second time
// for the message, but only when the check fails, so a draw call may be passed directly as long as
// it can be repeated.
#define EXPECT_GREY(image, x, y, v) \
    EXPECT_TRUE(near((image).pixel(x, y), v, v, v)) << "at " << (x) << "," << (y) << ": " << describe((image).pixel(x, y))
#define EXPECT_RGB(image, x, y, r, g, b) \
    EXPECT_TRUE(near((image).pixel(x, y), r, g, b)) << "at " << (x) << "," << (y) << ": " << describe((image).pixel(x, y))

// Installs the named style as the application style at scale 1.
class ShadowStyles : public ::testing::Test
{
protected:
    // Widgets and QApplication::style() need an application object, so this must come before
    // anything else in a test.
    void SetUp() override { testApplication(); }

    void TearDown() override
    {
        // The scale is set through a static call and not on one style object, so the 1.5 and 2.0
        // used by the size and mask tests would otherwise reach later tests. The installed style
        // itself stays in place, which is why each test that draws installs its own.
        if (auto* style = qobject_cast<KestoStyle*>(QApplication::style())) {
            KestoStyleTestAccess::setStyleScale(1.0);
            (void)style;
        }
    }

    // The returned pointer is the application's own style: callers must not delete it, and should
    // treat it as stale once another style is installed. The name check ties the colours read
    // afterwards to the style that was asked for.
    static KestoStyle* install(const char* name)
    {
        applyStyle(createStyle(QString::fromLatin1(name)), 1.0);
        auto* style = qobject_cast<KestoStyle*>(QApplication::style());
        EXPECT_EQ(style->objectName(), QLatin1String(name));
        return style;
    }

    // A style that draws without being the application style.
    static std::unique_ptr<QStyle> make(const char* name)
    {
        // The caller owns this style and the application style is left alone. That lets a test
        // draw with one style while another is installed, and compare two styles without replacing
        // the first.
        return std::unique_ptr<QStyle>(createStyle(QString::fromLatin1(name)));
    }
};

// The numbers are grey levels, used for red, green and blue alike. Window and Base are compared in
// the Active group, the extra role only in the Disabled group, so a style needs a further row for
// each further disabled role.
struct PaletteRow
{
    const char* style;
    int window;
    int base;
    QPalette::ColorRole disabledRole;
    int disabledValue;
};

TEST_F(ShadowStyles, StandardPalettesHoldTheDesignColours)
{
    const PaletteRow rows[] = {
        {"ModernDarkShadow", 47, 63, QPalette::WindowText, 105},
        {"ModernDarkShadow", 47, 63, QPalette::BrightText, 52},
        {"ModernLightShadow", 199, 243, QPalette::ButtonText, 105},
        {"ModernMidShadow", 65, 85, QPalette::Text, 52},
    };
    for (const PaletteRow& row : rows) {
        // The temporary style dies at the end of this statement; the palette is returned by value
        // and outlives it.
        const QPalette palette = make(row.style)->standardPalette();
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(row.window, row.window, row.window))
            << row.style;
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), QColor(row.base, row.base, row.base)) << row.style;
        const int v = row.disabledValue;
        EXPECT_EQ(palette.color(QPalette::Disabled, row.disabledRole), QColor(v, v, v)) << row.style;
    }
}

// The expected colour of one extended role under each of the three shadow styles. The role is a
// plain int because it also indexes kExtendedRoleNames for the failure message.
struct ExtendedRow
{
    int role;
    QRgb dark;
    QRgb light;
    QRgb mid;
};

TEST_F(ShadowStyles, ExtendedPalettesHoldTheDesignColours)
{
    // Later tests repeat these values as plain numbers when they look at drawn pixels, for example
    // 196 for the dark slider handle and 224 for the light button. A changed colour here usually
    // means changing those expectations too.
    const ExtendedRow rows[] = {
        {ToolButtonHighlight, qRgb(33, 33, 33), qRgb(152, 152, 152), qRgb(67, 67, 67)},
        {SliderFrame, qRgb(102, 102, 102), qRgb(102, 102, 102), qRgb(102, 102, 102)},
        {SliderArrow, qRgb(224, 225, 227), qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {DualSliderMiddleArea, qRgb(30, 30, 30), qRgb(194, 194, 194), qRgb(30, 30, 30)},
        {ActiveTabHeaderColor, qRgb(47, 47, 47), qRgb(199, 199, 199), qRgb(65, 65, 65)},
        {TabSelectedTextColor, qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {ButtonNormalColor, qRgb(33, 33, 33), qRgb(224, 224, 224), qRgb(75, 75, 75)},
        {ButtonHoveredColor, qRgb(33, 33, 33), qRgb(187, 184, 184), qRgb(49, 49, 49)},
        {ButtonClickedColor, qRgb(20, 20, 20), qRgb(20, 20, 20), qRgb(39, 39, 39)},
        {ButtonCheckedColor, qRgb(38, 38, 38), qRgb(116, 116, 116), qRgb(39, 39, 39)},
        {TooLButtonBorder, qRgb(38, 38, 38), qRgb(199, 199, 199), qRgb(75, 75, 75)},
        {SpinBoxBackgroundColor, qRgb(33, 33, 33), qRgb(255, 255, 255), qRgb(75, 75, 75)},
        {ComboBoxFrameColor, qRgb(93, 93, 93), qRgb(109, 109, 109), qRgb(139, 139, 139)},
        {SliderHandleColor, qRgb(196, 196, 196), qRgb(130, 131, 131), qRgb(196, 196, 196)},
        {SliderLeftColor, qRgb(30, 30, 30), qRgb(194, 194, 194), qRgb(30, 30, 30)},
        {SpinBoxFrameColor, qRgb(33, 33, 33), qRgb(109, 109, 109), qRgb(75, 75, 75)},
        {SliderHandleFrameColor, qRgb(196, 196, 196), qRgb(150, 150, 150), qRgb(196, 196, 196)},
        {FloatingDockFrameColor, qRgb(108, 108, 108), qRgb(109, 109, 109), qRgb(139, 139, 139)},
        {SliderDisableHandleFrameColor, qRgb(61, 61, 61), qRgb(151, 151, 151), qRgb(130, 130, 130)},
        {SliderDisableHandleColor, qRgb(61, 61, 61), qRgb(113, 114, 114), qRgb(130, 130, 130)},
        {ProductModeHoveredColor, qRgb(215, 215, 215), qRgb(215, 215, 215), qRgb(215, 215, 215)},
        {OnKeyBoardFocusColor, qRgb(0, 116, 214), qRgb(0, 116, 214), qRgb(0, 116, 214)},
        {ScrollSliderColor, qRgb(144, 144, 144), qRgb(144, 144, 144), qRgb(144, 144, 144)},
        {TabBackgroundColor, qRgb(47, 47, 47), qRgb(199, 199, 199), qRgb(65, 65, 65)},
        {TabRealBackgroundColor, qRgb(63, 63, 63), qRgb(243, 243, 243), qRgb(85, 85, 85)},
        {ToolBarBackground, qRgb(63, 63, 63), qRgb(199, 199, 199), qRgb(65, 65, 65)},
        {ButtonHoveredFrame, qRgb(0, 113, 210), qRgb(0, 113, 210), qRgb(0, 113, 210)},
        {ButtonClickedFrame, qRgb(2, 120, 220), qRgb(2, 120, 220), qRgb(2, 120, 220)},
        {ToolButtonBG, qRgb(50, 50, 50), qRgb(221, 221, 221), qRgb(75, 75, 75)},
        {ComboboxNormalColor, qRgb(33, 33, 33), qRgb(255, 255, 255), qRgb(75, 75, 75)},
        {ComboboxHoveredColor, qRgb(33, 33, 33), qRgb(224, 224, 224), qRgb(49, 49, 49)},
        {ComboboxClickedColor, qRgb(20, 20, 20), qRgb(116, 116, 116), qRgb(39, 39, 39)},
        {SliderRightColor, qRgb(126, 126, 126), qRgb(255, 255, 255), qRgb(126, 126, 126)},
    };
    // Guards the table itself: a row lost in an edit would otherwise just reduce what is checked.
    // Adding or removing a row means changing this count.
    ASSERT_EQ(std::size(rows), 33u);
    const auto dark = make("ModernDarkShadow");
    const auto light = make("ModernLightShadow");
    const auto mid = make("ModernMidShadow");
    for (const ExtendedRow& row : rows) {
        const QString name = QString::fromLatin1(kExtendedRoleNames[row.role]);
        // The static_cast relies on the three names above creating KestoStyle objects. The
        // comparison is exact and includes alpha, since qRgb() yields 255 there, so a translucent
        // palette entry would fail even with the right colour.
        EXPECT_EQ(static_cast<KestoStyle*>(dark.get())->extendedPalette()->color(row.role, QColor()).rgba(), row.dark)
            << name.toStdString();
        EXPECT_EQ(static_cast<KestoStyle*>(light.get())->extendedPalette()->color(row.role, QColor()).rgba(), row.light)
            << name.toStdString();
        EXPECT_EQ(static_cast<KestoStyle*>(mid.get())->extendedPalette()->color(row.role, QColor()).rgba(), row.mid)
            << name.toStdString();
    }
}

TEST_F(ShadowStyles, MetricsDifferFromModernStyleWhereTheDesignSays)
{
    QStyle* style = install("ModernDarkShadow");
    // The metrics are asked for without option or widget, so these are the style's general answers
    // at scale 1, before any widget property could change them.
    const struct
    {
        QStyle::PixelMetric metric;
        int value;
    } rows[] = {
        {QStyle::PM_SplitterWidth, 0},
        {QStyle::PM_TabBarTabShiftHorizontal, 11},
        {QStyle::PM_TabBarTabShiftVertical, 0},
        {QStyle::PM_CheckBoxLabelSpacing, 7},
        {QStyle::PM_ToolBarSeparatorExtent, 0},
        {QStyle::PM_ToolBarItemSpacing, 1},
        {QStyle::PM_MenuBarItemSpacing, 8},
        {QStyle::PM_SliderThickness, 15},
        {QStyle::PM_SizeGripSize, 16},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 1), 22},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 2), 0},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 3), 0},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 8), 1},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 11), 0},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 24), 80},
        {QStyle::PixelMetric(QStyle::PM_CustomBase + 26), 20},
    };
    for (const auto& row : rows) {
        // Hexadecimal makes a custom metric readable as an offset from PM_CustomBase: offset 24
        // ends in 18.
        EXPECT_EQ(style->pixelMetric(row.metric), row.value) << std::hex << row.metric;
    }
    // ModernStyle answers differently for the same metrics.
    const auto modern = make("ModernStyle");
    EXPECT_EQ(modern->pixelMetric(QStyle::PM_SplitterWidth), 1);
    EXPECT_EQ(modern->pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 24)), 62);
}

TEST_F(ShadowStyles, PushButtonAndSpinBoxSizes)
{
    QStyle* style = install("ModernDarkShadow");
    QPushButton ok(QStringLiteral("OK"));
    // sizeHint() goes through the button's own content measuring and then the style, while the
    // checks below hand the style a fixed content size and so do not depend on the font.
    EXPECT_EQ(ok.sizeHint(), QSize(76, 22));

    QStyleOptionButton option;
    // initFrom() copies state, rectangle, palette and font metrics from the widget but knows
    // nothing of the text, which is therefore set by hand.
    option.initFrom(&ok);
    option.text = ok.text();
    // Content of 60 x 20 grows by 34 in width to 94, and the height becomes the fixed 22.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(60, 20), &ok), QSize(94, 22));
    // Only the widget's property changes while the option stays the same, so the narrower result
    // shows that the shape is read from the widget argument. A one-sided shape adds 23 to the
    // content width: 60 + 23 = 83.
    ok.setProperty("kestoShape", QStringLiteral("PushLeft"));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(60, 20), &ok), QSize(83, 22));
    ok.setProperty("kestoShape", QStringLiteral("PushRight"));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(60, 20), &ok), QSize(83, 22));

    QSpinBox spin;
    // The height follows the rule given below for 1.5, here at scale 1: 22 is already even for the
    // button, and 22 | 1 gives the spin box 23.
    EXPECT_EQ(spin.sizeHint(), QSize(80, 23));

    // At 1.5: int(33) with the lowest bit cleared for buttons, int(33) | 1 for spin boxes.
    KestoStyleTestAccess::setStyleScale(1.5);
    // No widget is passed, so the PushRight property set above plays no part. The even rule turns
    // 33 into 32, while the spin box below keeps 33 because its lowest bit is already set; its
    // width is 80 * 1.5 = 120.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(20, 20), nullptr).height(), 32);
    QStyleOptionSpinBox spinOption;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &spinOption, QSize(10, 10), nullptr), QSize(120, 33));
}

TEST_F(ShadowStyles, PolishAndUnpolish)
{
    QStyle* style = install("ModernDarkShadow");
    QTabWidget tabs;
    QTextEdit edit;
    QSpinBox spin;
    // Qt normally polishes a widget when it is first shown. These are never shown, so polishing
    // has to be forced before its effects can be read.
    tabs.ensurePolished();
    edit.ensurePolished();
    spin.ensurePolished();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(tabs.palette().color(group, QPalette::Window), QColor(63, 63, 63)) << group;
    }
    EXPECT_EQ(edit.frameShape(), QFrame::NoFrame);
    // QFont::family() returns the name that was requested, not the font that was found, so this
    // holds on a machine without that font.
    EXPECT_EQ(spin.font().family(), QStringLiteral("Roboto Medium"));
    EXPECT_EQ(spin.font().weight(), 75);

    // unpolish() is called directly while the style stays installed, so the checks below see only
    // what it undoes and not the effects of a change of style.
    style->unpolish(&tabs);
    style->unpolish(&edit);
    style->unpolish(&spin);
    // The tab pages keep their colour.
    EXPECT_EQ(tabs.palette().color(QPalette::Active, QPalette::Window), QColor(63, 63, 63));
    // This is not a round trip: a QTextEdit starts with a StyledPanel frame, while unpolishing
    // sets a plain Panel.
    EXPECT_EQ(edit.frameShape(), QFrame::Panel);
    EXPECT_EQ(spin.font().family(), QApplication::font().family());
    EXPECT_EQ(spin.font().weight(), QApplication::font().weight());
}

TEST_F(ShadowStyles, WindowMaskIsTheRoundedPolygon)
{
    QStyle* style = install("ModernDarkShadow");
    KestoStyleTestAccess::setStyleScale(2.0);
    QStyleOptionComplex option;
    option.rect = QRect(0, 0, 100, 60);
    QStyleHintReturnMask mask;
    // The return value says that the mask was filled in; the region is the real result. On the
    // corner's diagonal the border at scale 2 runs between pixel 4, outside, and pixel 5, inside.
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &mask), 1);
    EXPECT_FALSE(mask.region.contains(QPoint(4, 4)));
    EXPECT_TRUE(mask.region.contains(QPoint(5, 5)));
    EXPECT_TRUE(mask.region.contains(QPoint(17, 17)));
    // The middle of the top edge belongs to the mask, so only the corners are cut. The point (99,
    // 59) is the last pixel of the 100 x 60 frame and falls to the rounding, and x = 100 is
    // already one column past the frame.
    EXPECT_TRUE(mask.region.contains(QPoint(50, 0)));
    EXPECT_FALSE(mask.region.contains(QPoint(99, 59)));
    EXPECT_FALSE(mask.region.contains(QPoint(100, 30)));

    // A rectangle of negative width has no area. The region is filled beforehand so that the check
    // can tell a mask that was emptied from one that was left as it was; the hint still reports 1.
    option.rect = QRect(10, 10, -5, 20);
    mask.region = QRegion(0, 0, 5, 5);
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &mask), 1);
    EXPECT_TRUE(mask.region.isEmpty());
}

TEST_F(ShadowStyles, FloatingDockAncestry)
{
    testApplication();
    // A null widget is a valid argument and counts as outside. The function is static, so this
    // test installs no style.
    EXPECT_FALSE(ModernDarkShadow::isInsideFloatingDock(nullptr));
    GUI::FloatingDock dock;
    QWidget child(&dock);
    QWidget grandchild(&child);
    // The search climbs through more than one parent, here two steps from the grandchild to the
    // dock, and the dock itself counts as inside.
    EXPECT_TRUE(ModernDarkShadow::isInsideFloatingDock(&grandchild));
    EXPECT_TRUE(ModernDarkShadow::isInsideFloatingDock(&dock));
    QWidget plain;
    EXPECT_FALSE(ModernDarkShadow::isInsideFloatingDock(&plain));
}

// The option of a horizontal slider over 0..100 with its handle at 50.
QStyleOptionSlider halfwayOption(const QSlider& slider)
{
    // The slider's values are filled in by hand because QSlider::initStyleOption() is protected.
    // Position and value are both set to 50, as an option carries them separately.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = 50;
    option.sliderValue = 50;
    return option;
}

// A horizontal slider 200 wide, 0..100 at 50, drawn by the installed style.
QImage renderSlider(bool enabled, bool fakeDisabled = false)
{
    // The slider is a child so that the fake-disabled case can disable it through its container.
    // In that case the enabled argument is not used.
    QWidget parent;
    QSlider slider(Qt::Horizontal, &parent);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, slider.sizeHint().height());
    if (fakeDisabled) {
        // A fake-disabled container disables its children.
        parent.setEnabled(false);
        setFakeDisabled(&parent, 1, true);
    } else {
        slider.setEnabled(enabled);
    }
    // The option must be built after the enabled state has been settled, because initFrom() copies
    // State_Enabled at this moment. Built earlier, every picture would show an enabled slider.
    QStyleOptionSlider option = halfwayOption(slider);
    // The style is asked for the track and the handle by these flags; tick marks are left out so
    // that they cannot disturb the sampled pixels.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    QImage image = sentinelImage(200, slider.height());
    QPainter painter(&image);
    QApplication::style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, &slider);
    return image;
}

// Asks the installed style where the handle lies, with the same option and the same width of 200
// as renderSlider(). It must run after install(), and the slider passed in needs the height that
// renderSlider() uses, or the point misses the drawn handle.
QPoint handleCentre(const QSlider& slider)
{
    QStyleOptionSlider option = halfwayOption(slider);
    option.rect = QRect(0, 0, 200, slider.height());
    return QApplication::style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

TEST_F(ShadowStyles, SliderTrackAndHandle)
{
    // The four colours are the extended palette's SliderLeftColor, SliderRightColor,
    // SliderHandleColor and SliderDisableHandleColor for that style.
    const struct
    {
        const char* style;
        QRgb left, right, handle, disabledHandle;
    } rows[] = {
        {"ModernDarkShadow", qRgb(30, 30, 30), qRgb(126, 126, 126), qRgb(196, 196, 196), qRgb(61, 61, 61)},
        {"ModernLightShadow", qRgb(194, 194, 194), qRgb(255, 255, 255), qRgb(130, 131, 131), qRgb(113, 114, 114)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        install(row.style);
        QSlider probe(Qt::Horizontal);
        probe.resize(200, probe.sizeHint().height());
        const QPoint centre = handleCentre(probe);
        const QImage image = renderSlider(true);
        // With the value at half of the range the handle sits near x = 100, so x = 20 and x = 180
        // are clear track on either side of it, and row 7 runs along the track.
        EXPECT_RGB(image, 20, 7, qRed(row.left), qGreen(row.left), qBlue(row.left));
        EXPECT_RGB(image, 180, 7, qRed(row.right), qGreen(row.right), qBlue(row.right));
        EXPECT_RGB(image, centre.x(), centre.y(), qRed(row.handle), qGreen(row.handle), qBlue(row.handle));
        const QImage disabled = renderSlider(false);
        const QRgb d = row.disabledHandle;
        EXPECT_RGB(disabled, centre.x(), centre.y(), qRed(d), qGreen(d), qBlue(d));
    }
    // The slider is a complex control drawn here: a fake-disabled widget keeps its
    // disabled handle.
    install("ModernDarkShadow");
    QSlider probe(Qt::Horizontal);
    probe.resize(200, probe.sizeHint().height());
    const QPoint centre = handleCentre(probe);
    const QImage fake = renderSlider(false, true);
    // 61 is the disabled handle colour; if the fake-disabled rule applied here, the handle would
    // be drawn as enabled, with 196.
    EXPECT_GREY(fake, centre.x(), centre.y(), 61);
}

// Overwrites the option's rectangle and palette, so setting them beforehand has no effect. State
// and other fields are kept, and a test can go on changing one option from call to call. The
// default size puts the centre at (40, 12) and the left edge at (0, 12).
QImage drawPrimitiveInto(QStyle::PrimitiveElement element, QStyleOption& option, const QWidget* widget,
                         QSize size = {80, 24})
{
    option.rect = QRect(QPoint(0, 0), size);
    option.palette = QApplication::palette();
    QImage image = sentinelImage(size.width(), size.height());
    QPainter painter(&image);
    QApplication::style()->drawPrimitive(element, &option, &painter, widget);
    return image;
}

// The option's rectangle becomes (0, 0, size) and its palette the application's.
QImage drawComplexInto(QStyle::ComplexControl control, QStyleOptionComplex& option,
                       const QWidget* widget, QSize size, QStyle* style = QApplication::style())
{
    option.rect = QRect(QPoint(0, 0), size);
    option.palette = QApplication::palette();
    // The image is at least one pixel each way while the option keeps its true size. Painting on
    // an empty image makes QPainter warn, and that would fail the bad-input test for a reason
    // unrelated to the style: a size of 0 x 23 is drawn into an image of 1 x 23.
    QImage image = sentinelImage(std::max(size.width(), 1), std::max(size.height(), 1));
    QPainter painter(&image);
    // The drawing style may differ from the application style, but the palette in the option is
    // always the application's.
    style->drawComplexControl(control, &option, &painter, widget);
    return image;
}

// The state comes from the caller alone and is not read from the widget. Leaving out State_Enabled
// therefore means disabled, even if the widget is enabled.
QImage drawButtonPanel(QStyle::State state, const QWidget* widget = nullptr)
{
    QStyleOptionButton option;
    option.state = state;
    return drawPrimitiveInto(QStyle::PE_PanelButtonCommand, option, widget);
}

TEST_F(ShadowStyles, CommandButtonPanelColoursByState)
{
    install("ModernLightShadow");
    using S = QStyle;
    const QStyle::State on = S::State_Enabled;
    // The mixed rows fix the order of precedence: hovered wins over pressed, checked wins over
    // pressed, and without State_Enabled none of them counts, so the last row looks like the
    // first.
    const struct
    {
        const char* name;
        QStyle::State state;
        QRgb centre;
        QRgb frame;
    } rows[] = {
        {"normal", on, qRgb(224, 224, 224), qRgb(109, 109, 109)},
        {"hovered", on | S::State_MouseOver, qRgb(187, 184, 184), qRgb(0, 113, 210)},
        {"checked", on | S::State_On, qRgb(116, 116, 116), qRgb(116, 116, 116)},
        {"pressed", on | S::State_Sunken, qRgb(20, 20, 20), qRgb(2, 120, 220)},
        {"hovered and pressed", on | S::State_MouseOver | S::State_Sunken, qRgb(187, 184, 184), qRgb(0, 113, 210)},
        {"checked and pressed", on | S::State_On | S::State_Sunken, qRgb(116, 116, 116), qRgb(116, 116, 116)},
        {"disabled, checked, hovered", S::State_On | S::State_MouseOver, qRgb(224, 224, 224), qRgb(109, 109, 109)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = drawButtonPanel(row.state);
        EXPECT_RGB(image, 40, 12, qRed(row.centre), qGreen(row.centre), qBlue(row.centre));
        EXPECT_RGB(image, 0, 12, qRed(row.frame), qGreen(row.frame), qBlue(row.frame));
    }
    // Keyboard focus thickens the frame to two pixels, hence the check at x = 1. Its blue differs
    // from the hovered one by 3 in green and 4 in blue, just enough for the tolerance of 2 to tell
    // the two apart.
    const QImage focus = drawButtonPanel(on | S::State_HasFocus);
    EXPECT_RGB(focus, 0, 12, 0, 116, 214);
    EXPECT_RGB(focus, 1, 12, 0, 116, 214);

    // Primitives follow the fake-disabled rule: a disabled, hovered option of such a widget
    // shows the hovered look.
    QWidget parent;
    QPushButton button(&parent);
    parent.setEnabled(false);
    setFakeDisabled(&parent, 1, true);
    // The option has no State_Enabled. Without the widget it would give the normal 224 and 109 of
    // the disabled row above; passing a child of the fake-disabled parent is what brings out the
    // hovered colours.
    const QImage fake = drawButtonPanel(S::State_MouseOver, &button);
    EXPECT_RGB(fake, 40, 12, 187, 184, 184);
    EXPECT_RGB(fake, 0, 12, 0, 113, 210);
}

// A spin box of 80 x 23 drawn by ModernLightShadow, whatever the application style.
QImage drawSpinBox(QStyle* style, QStyle::State state, const QWidget* widget = nullptr, QSize size = {80, 23})
{
    // The widget only lends its properties and ancestry; the state is the caller's. The arrows are
    // not requested, so the sampled pixels hold nothing but frame, shadow and background.
    QStyleOptionSpinBox option;
    option.state = state;
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    return drawComplexInto(QStyle::CC_SpinBox, option, widget, size, style);
}

TEST_F(ShadowStyles, SpinBoxShadowDependsOnTheApplicationStyle)
{
    const auto light = make("ModernLightShadow");
    // The same light style draws each time and only the application style changes. The shadow gets
    // deeper with it: 13, 26 and 51 below the background's 255.
    const struct
    {
        const char* application;
        int value;
    } rows[] = {{"ModernLightShadow", 242}, {"ModernMidShadow", 229}, {"ModernDarkShadow", 204}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.application);
        install(row.application);
        const QImage image = drawSpinBox(light.get(), QStyle::State_Enabled);
        // Row 2 lies in the shadow under the top edge and row 12 in the flat background, which
        // must be the same in all three cases.
        EXPECT_GREY(image, 70, 2, row.value);
        EXPECT_GREY(image, 40, 12, 255);
    }

    install("ModernLightShadow");
    const QImage hovered = drawSpinBox(light.get(), QStyle::State_Enabled | QStyle::State_MouseOver);
    // Hovering removes the shadow: rows 2 and 12 have the same 224, and the frame turns to the
    // focus blue.
    EXPECT_GREY(hovered, 70, 2, 224);
    EXPECT_GREY(hovered, 40, 12, 224);
    EXPECT_RGB(hovered, 0, 11, 0, 116, 214);

    QSpinBox boxed;
    boxed.setProperty("boxBorder", true);
    const QImage square = drawSpinBox(light.get(), QStyle::State_Enabled, &boxed);
    // A painted corner pixel means that the outline is square, since a rounded one would leave it
    // out. The 255 in row 2 shows that the boxed look also has no shadow.
    EXPECT_GREY(square, 0, 0, 109);
    EXPECT_GREY(square, 70, 2, 255);

    // Complex controls drawn here keep no fake-disabled rule, and a disabled box is idle,
    // so it still shows the shadow.
    QWidget parent;
    QSpinBox fake(&parent);
    parent.setEnabled(false);
    setFakeDisabled(&parent, 1, true);
    // The hovered state is passed on purpose. Had the fake-disabled rule applied, row 2 would show
    // the hovered 224 and not the idle shadow of 242.
    const QImage stillShadowed = drawSpinBox(light.get(), QStyle::State_MouseOver, &fake);
    EXPECT_GREY(stillShadowed, 70, 2, 242);
}

TEST_F(ShadowStyles, SpinBoxFrameOnDarkAndInShortPanels)
{
    QStyle* style = install("ModernDarkShadow");
    QWidget grandparent;
    QWidget parent(&grandparent);
    QSpinBox spin(&parent);
    EXPECT_GREY(drawSpinBox(style, QStyle::State_Enabled, &spin), 0, 11, 33);
    // The object name is put two levels above the spin box, so the lookup has to climb past the
    // direct parent. The frame then changes from SpinBoxFrameColor (33) to ComboBoxFrameColor
    // (93).
    grandparent.setObjectName(QStringLiteral("shortUI"));
    EXPECT_GREY(drawSpinBox(style, QStyle::State_Enabled, &spin), 0, 11, 93);
    // The name is cleared first so that the lighter frame below can only come from the spin box's
    // own property.
    grandparent.setObjectName(QString());
    spin.setProperty("TopShortParams", true);
    EXPECT_GREY(drawSpinBox(style, QStyle::State_Enabled, &spin), 0, 11, 93);
}

// The image keeps its 60 x 15 pixels whatever the rectangle is, so an empty slider still has a
// surface on which stray painting would show.
QImage drawScrollSlider(QStyle::State state, QRect rect = QRect(0, 0, 60, 15))
{
    QStyleOptionSlider option;
    option.rect = rect;
    option.state = state | QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.palette = QApplication::palette();
    QImage image = sentinelImage(60, 15);
    QPainter painter(&image);
    QApplication::style()->drawControl(QStyle::CE_ScrollBarSlider, &option, &painter, nullptr);
    return image;
}

TEST_F(ShadowStyles, ScrollBarSliderIsALightenedPill)
{
    install("ModernDarkShadow");
    const QStyle::State on = QStyle::State_Enabled;
    // The lightening follows from 144: a tenth more gives 158.4 for hovered, a fifth more 172.8
    // for pressed, read as 158 and 173. Pressed wins over hovered, and State_On looks the same as
    // pressed.
    EXPECT_GREY(drawScrollSlider(on), 30, 8, 144);
    EXPECT_GREY(drawScrollSlider(on | QStyle::State_MouseOver), 30, 8, 158);
    EXPECT_GREY(drawScrollSlider(on | QStyle::State_MouseOver | QStyle::State_Sunken), 30, 8, 173);
    EXPECT_GREY(drawScrollSlider(on | QStyle::State_On), 30, 8, 173);
    // The pill's ends are round: the corner stays untouched.
    EXPECT_EQ(drawScrollSlider(on).pixel(2, 2), kSentinel);

    // Nothing at all for a slider without size.
    const QImage empty = drawScrollSlider(on, QRect(0, 0, 0, 0));
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x) {
            // An assertion stops at the first painted pixel; an expectation could report up to 900
            // failures for one fault.
            ASSERT_EQ(empty.pixel(x, y), kSentinel) << x << "," << y;
        }
    }
}

QImage drawCombo(QStyle::State state)
{
    QStyleOptionComboBox option;
    option.state = state;
    option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow;
    return drawComplexInto(QStyle::CC_ComboBox, option, nullptr, QSize(80, 23));
}

TEST_F(ShadowStyles, ComboBoxFrame)
{
    install("ModernDarkShadow");
    const QImage focused = drawCombo(QStyle::State_Enabled | QStyle::State_HasFocus);
    // A focused combo box gets a frame two pixels wide in its normal grey, while a hovered one
    // gets the blue and keeps the normal background of 33.
    EXPECT_GREY(focused, 0, 11, 93);
    EXPECT_GREY(focused, 1, 11, 93);
    const QImage hovered = drawCombo(QStyle::State_Enabled | QStyle::State_MouseOver);
    EXPECT_RGB(hovered, 0, 11, 0, 116, 214);
    EXPECT_GREY(hovered, 40, 11, 33);
}

// Untouched pixels are skipped so that the sentinel's own grey does not count. The result is 0
// when nothing was painted, so an upper bound alone proves nothing and callers pair it with a
// lower one. The area must lie inside the image.
int brightest(const QImage& image, const QRect& area)
{
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != kSentinel) {
                best = std::max(best, qGray(image.pixel(x, y)));
            }
        }
    }
    return best;
}

// The drop-down arrows come from the application style's folder; only the dark shadow style
// shows the combo arrow lighter, and the spin arrow is lighter only under ModernGray.
TEST_F(ShadowStyles, ArrowLightnessFollowsTheApplicationStyle)
{
    QStyle* dark = install("ModernDarkShadow");
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 80, 23);
    combo.state = QStyle::State_Enabled;
    combo.palette = QApplication::palette();
    combo.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow;
    // The arrow's rectangle is widened to catch the whole picture and then cut to the image,
    // because brightest() reads each pixel in it. It is worked out once here and used again for
    // the mid style.
    const QRect arrowArea = dark->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, nullptr)
                                .adjusted(-8, -4, 4, 4)
                                .intersected(QRect(0, 0, 80, 23));
    // The arrow image itself is 196 grey at its brightest, lifted by half.
    EXPECT_GE(brightest(drawCombo(QStyle::State_Enabled), arrowArea), 240);

    install("ModernMidShadow");
    const int mid = brightest(drawCombo(QStyle::State_Enabled), arrowArea);
    // The upper bound excludes a lifted arrow. The lower one proves that an arrow was drawn at
    // all, since the mid style's combo background is 75 and its frame 139.
    EXPECT_LE(mid, 222);
    EXPECT_GT(mid, 150);

    // The spin arrow under the dark shadow style keeps the image's own lightness.
    install("ModernDarkShadow");
    QSpinBox spin;
    spin.setProperty("SpinBoxDownArrow", true);
    QStyleOptionSpinBox option;
    option.state = QStyle::State_Enabled;
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxUp;
    const QImage image = drawComplexInto(QStyle::CC_SpinBox, option, &spin, QSize(80, 23));
    // This has to follow the drawing: drawComplexInto() puts the 80 x 23 rectangle into the
    // option, and before that the option has no geometry to answer from.
    const QRect down = QApplication::style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &spin);
    const QRect spinArrow = down.translated(-6, 1).adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, 80, 23));
    const int plain = brightest(image, spinArrow);
    EXPECT_GT(plain, 150);
    // The image's own maximum of 196 plus the usual tolerance of 2. An arrow lightened like the
    // combo's would be well above it.
    EXPECT_LE(plain, 198);
}

// The palette and state come from the button through initFrom(), unlike in the helpers that use
// the application palette. A menu needs both the feature flags and the sub-control, since a style
// may look at either.
QImage drawRoundedToolButton(int side, bool menu)
{
    QToolButton button;
    button.setProperty("kestoShape", QStringLiteral("RoundedToolButton"));
    button.resize(side, side);
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.rect = QRect(0, 0, side, side);
    option.subControls = QStyle::SC_ToolButton;
    if (menu) {
        option.features |= QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup;
        option.subControls |= QStyle::SC_ToolButtonMenu;
    }
    QImage image = sentinelImage(side, side);
    QPainter painter(&image);
    QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, &button);
    return image;
}

TEST_F(ShadowStyles, RoundedToolButtonCornerMark)
{
    install("ModernDarkShadow");
    const QImage large = drawRoundedToolButton(32, false);
    // In a button of 32 pixels the mark is found at 30, one pixel short of the last column, while
    // at 24 it reaches the last pixel, 23. The arrow-coloured point lies two pixels further in at
    // both sizes: 28 and 21.
    EXPECT_GREY(large, 30, 30, 134);
    EXPECT_RGB(large, 28, 28, 224, 225, 227);
    EXPECT_GREY(large, 27, 30, 134);
    EXPECT_GREY(large, 30, 27, 134);
    const QImage small = drawRoundedToolButton(24, false);
    EXPECT_GREY(small, 23, 23, 134);
    EXPECT_RGB(small, 21, 21, 224, 225, 227);
    // No menu indicator.
    EXPECT_EQ(drawRoundedToolButton(32, true), large);
}

// An icon whose pixmaps tell its modes apart by colour.
QIcon modeIcon(int side)
{
    // The pixmaps are added for the "off" state, which is the default of addPixmap(). An "on"
    // picture exists only if a test adds one.
    QIcon icon;
    const std::pair<QIcon::Mode, QColor> modes[] = {{QIcon::Normal, QColor(255, 0, 0)},
                                                    {QIcon::Active, QColor(0, 255, 0)},
                                                    {QIcon::Selected, QColor(0, 0, 255)},
                                                    {QIcon::Disabled, QColor(128, 128, 128)}};
    for (const auto& [mode, colour] : modes) {
        QPixmap pixmap(side, side);
        pixmap.fill(colour);
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

// A 32 x 32 tool button of the widget's shape, drawn by the installed style.
QImage drawShapedToolButton(QToolButton& button, QStyle::State state, const QIcon& icon,
                            const QString& text)
{
    // The given state replaces the one that initFrom() took from the button, and drawComplexInto()
    // later replaces rectangle and palette. The 16-pixel icon centred in 32 covers 8 to 23, so
    // (16, 16) is inside it.
    QStyleOptionToolButton option;
    option.initFrom(&button);
    option.state = state;
    option.icon = icon;
    option.iconSize = QSize(16, 16);
    option.text = text;
    option.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
    option.subControls = QStyle::SC_ToolButton;
    return drawComplexInto(QStyle::CC_ToolButton, option, &button, QSize(32, 32));
}

// The shadow styles' rounded buttons go through the whole icon-button flow of the other
// shapes; only the menu indicator gives way to the corner mark.
TEST_F(ShadowStyles, RoundedToolButtonTakesTheIconButtonFlow)
{
    install("ModernDarkShadow");
    QToolButton button;
    button.setProperty("kestoShape", QStringLiteral("RoundedToolButton"));
    const QIcon icon = modeIcon(16);
    const QStyle::State on = QStyle::State_Enabled;

    struct ModeCase
    {
        QStyle::State state;
        QRgb centre;
    };
    // The cases map state to icon mode: at rest Normal, hovered Active, hovered and pressed
    // Selected, and no State_Enabled gives Disabled. The colours are solid, so the comparison can
    // be exact.
    for (const ModeCase& c : {ModeCase{on, qRgb(255, 0, 0)},
                              ModeCase{on | QStyle::State_MouseOver, qRgb(0, 255, 0)},
                              ModeCase{on | QStyle::State_MouseOver | QStyle::State_Sunken, qRgb(0, 0, 255)},
                              ModeCase{QStyle::State_None, qRgb(128, 128, 128)}}) {
        EXPECT_EQ(drawShapedToolButton(button, c.state, icon, QString()).pixel(16, 16), c.centre)
            << int(c.state);
    }
    // A checked button shows the icon's "on" picture.
    QIcon onOff = icon;
    QPixmap onPixmap(16, 16);
    onPixmap.fill(QColor(0, 255, 255));
    onOff.addPixmap(onPixmap, QIcon::Normal, QIcon::On);
    EXPECT_EQ(drawShapedToolButton(button, on | QStyle::State_On, onOff, QString()).pixel(16, 16),
              qRgb(0, 255, 255));
    EXPECT_EQ(drawShapedToolButton(button, on, onOff, QString()).pixel(16, 16), qRgb(255, 0, 0));

    // The text: a rounded button of text alone shows it (a blank text draws no panel either).
    const QImage bare = drawShapedToolButton(button, on, QIcon(), QStringLiteral(" "));
    const QImage text = drawShapedToolButton(button, on, QIcon(), QStringLiteral("Txt"));
    int changed = 0;
    // The count stops at 24, before the corner mark, which lies from about 27 onwards. More than
    // ten changed pixels are asked for so that a stray one does not pass as text.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            changed += text.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 10);
}

// The backgrounds that the widget's properties ask for, behind the icon of a plain ("None")
// or rounded button. "PositionLayoutIcon" is the shadow styles' own.
TEST_F(ShadowStyles, IconButtonBackgroundsByProperty)
{
    struct Case
    {
        const char* style;
        const char* shape;
        const char* property;
        QRgb inside; // left of the icon
    };
    const QRgb window = QColor(47, 47, 47).rgb();
    // The first row has no property and shows that a rounded button paints no background by
    // itself. The last row gives ModernStyle the same property as the row before it and expects
    // nothing.
    const Case cases[] = {
        {"ModernDarkShadow", "RoundedToolButton", nullptr, kSentinel},
        {"ModernDarkShadow", "RoundedToolButton", "LearnPanelScrollButtons", qRgb(155, 155, 155)},
        {"ModernDarkShadow", "RoundedToolButton", "LayoutScrollButtons", window},
        {"ModernDarkShadow", "RoundedToolButton", "PositionLayoutIcon", window},
        {"ModernDarkShadow", "None", "PositionLayoutIcon", window},
        {"ModernStyle", "None", "PositionLayoutIcon", kSentinel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.shape + " " + (c.property ? c.property : "-"));
        install(c.style);
        QToolButton button;
        button.setProperty("kestoShape", QString::fromLatin1(c.shape));
        if (c.property) {
            button.setProperty(c.property, true);
        }
        const QImage image = drawShapedToolButton(button, QStyle::State_Enabled, modeIcon(16), QString());
        // The icon starts at (32 - 16) / 2 = 8, so x = 3 shows the background alone. The check
        // after it makes sure that the background lies behind the icon and does not cover it.
        EXPECT_EQ(image.pixel(3, 16), c.inside) << describe(image.pixel(3, 16));
        EXPECT_EQ(image.pixel(16, 16), qRgb(255, 0, 0));
    }
    // The shadow styles' position background: Window with an antialiased outline in the frame
    // colour, half over the border pixels.
    install("ModernDarkShadow");
    QToolButton button;
    button.setProperty("kestoShape", QStringLiteral("None"));
    button.setProperty("PositionLayoutIcon", true);
    const QImage image = drawShapedToolButton(button, QStyle::State_Enabled, modeIcon(16), QString());
    const auto* style = qobject_cast<KestoStyle*>(QApplication::style());
    const QColor frame = style->extendedPalette()->color(ComboBoxFrameColor, QColor());
    // With the frame grey of 93 over the window grey of 47 this gives (93 + 47) / 2 = 70. One
    // channel is enough because both colours are grey.
    const int edge = (frame.red() + 47) / 2;
    EXPECT_GREY(image, 0, 16, edge);
    EXPECT_GREY(image, 16, 0, edge);
}

TEST_F(ShadowStyles, CustomFloatingFrameAndNewsPanel)
{
    install("ModernDarkShadow");
    // The frame is given by its size in the option, not by a rectangle, and the image is 10 pixels
    // larger each way. The braces around each painter end the painting before pixels are read.
    FloatingFrameOption frame;
    frame.size = QSizeF(100, 60);
    QImage image = sentinelImage(110, 70);
    {
        QPainter painter(&image);
        QApplication::style()->drawPrimitive(CustomPrimitive::FloatingDockFrame, &frame, &painter, nullptr);
    }
    EXPECT_EQ(image.pixel(50, 30), kSentinel);
    // 64 of 255 of the frame colour over the sentinel.
    const QRgb edge = image.pixel(50, 4);
    EXPECT_NE(edge, kSentinel);
    // Over a transparent image the resulting alpha is exactly what the style painted. On the
    // sentinel the two colours are mixed, and there the test can only say that the pixel changed.
    QImage clear(110, 70, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    {
        QPainter painter(&clear);
        QApplication::style()->drawPrimitive(CustomPrimitive::FloatingDockFrame, &frame, &painter, nullptr);
    }
    EXPECT_NEAR(qAlpha(clear.pixel(50, 4)), 64, 2);
    // pixel() returns the colour without the alpha multiplied in, so a faint outline still reads
    // as the full FloatingDockFrameColor, 108.
    EXPECT_GREY(QImage(clear).convertToFormat(QImage::Format_ARGB32), 50, 4, 108);

    QWidget panel;
    panel.resize(100, 60);
    QStyleOption option;
    option.initFrom(&panel);
    QImage news(100, 60, QImage::Format_ARGB32);
    news.fill(Qt::transparent);
    {
        QPainter painter(&news);
        QApplication::style()->drawControl(CustomControl::NewsPanel, &option, &painter, &panel);
    }
    // Close to the right edge the panel is translucent, with an alpha of about 72, while its
    // middle holds the panel colour. The transparent start is again what makes the alpha readable.
    EXPECT_NEAR(qAlpha(news.pixel(96, 30)), 72, 2);
    EXPECT_GREY(news, 50, 30, 63);

    QImage bar = sentinelImage(40, 20);
    // initFrom() left the news panel's 100 x 60 here, so the rectangle has to be set again for the
    // smaller image. Corner and middle show the same 63: the bar is filled to its edges.
    option.rect = QRect(0, 0, 40, 20);
    {
        QPainter painter(&bar);
        QApplication::style()->drawControl(CustomControl::ToolBarPanel, &option, &painter, nullptr);
    }
    EXPECT_GREY(bar, 0, 0, 63);
    EXPECT_GREY(bar, 20, 10, 63);
}

// The tool-bar panel of ModernStyle and of the shadow styles takes a Qt tool-bar option and
// shows the handle when the bar is movable; the family's own panel option gets none.
TEST_F(ShadowStyles, ToolBarPanelHandleFollowsTheMovableFeature)
{
    for (const char* name : {"ModernStyle", "ModernDarkShadow"}) {
        SCOPED_TRACE(name);
        QStyle* style = install(name);
        QToolBar bar;
        bar.resize(200, 30);
        // The option is passed by its base type, so the style has to find out for itself whether
        // it got Qt's tool-bar option or the family's own. That choice decides whether a handle is
        // drawn.
        const auto panel = [&](const QStyleOption& option) {
            QImage image = sentinelImage(200, 30);
            QPainter painter(&image);
            style->drawControl(CustomControl::ToolBarPanel, &option, &painter, &bar);
            return image;
        };
        QStyleOptionToolBar fixed;
        fixed.initFrom(&bar);
        // initFrom() does not know the bar's orientation, so the horizontal flag is added by hand
        // before the option is copied. The two copies then differ only in the movable feature.
        fixed.state |= QStyle::State_Horizontal;
        QStyleOptionToolBar movable = fixed;
        movable.features = QStyleOptionToolBar::Movable;
        const QRect handle = style->subElementRect(QStyle::SE_ToolBarHandle, &movable, &bar);
        // A null rectangle would make QImage::copy() take the whole image, and the comparison of
        // the handle area would no longer be about the handle.
        ASSERT_TRUE(handle.isValid());
        const QImage without = panel(fixed);
        const QImage with = panel(movable);
        EXPECT_NE(with.copy(handle), without.copy(handle));
        // ModernStyle draws the handle antialiased, which may touch the pixels next to it.
        const QRect aroundHandle = handle.adjusted(-1, -1, 1, 1);
        // Together with the check above this pins the change to the handle: something differs
        // inside its rectangle, and nothing differs further than one pixel outside it.
        int changedOutside = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                const bool changed = with.pixel(x, y) != without.pixel(x, y);
                changedOutside += changed && !aroundHandle.contains(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(changedOutside, 0);

        // The family's option is drawn as constructed and again with hasHandle set; equal pictures
        // show that this flag has no influence on this control.
        ToolBarPanelOption own;
        own.initFrom(&bar);
        own.state |= QStyle::State_Horizontal;
        const QImage ownPlain = panel(own);
        own.hasHandle = true;
        EXPECT_EQ(panel(own), ownPlain);
    }
}

TEST_F(ShadowStyles, ToolButtonPanelsByShape)
{
    install("ModernLightShadow");
    QWidget parent;
    QToolButton button(&parent);
    QStyleOptionToolButton option;
    const QStyle::State on = QStyle::State_Enabled | QStyle::State_Raised;

    // "ToolButton" (here from the parent): the application's border colour around a mix of
    // the normal and highlight colours; the rectangle one pixel short at the right and
    // bottom, so that the stroke ends on the last column.
    parent.setProperty("kestoShape", QStringLiteral("ToolButton"));
    option.state = on | QStyle::State_AutoRaise;
    QImage image = drawPrimitiveInto(QStyle::PE_PanelButtonTool, option, &button);
    // The centre is ButtonNormalColor (224) and the edge TooLButtonBorder (199). Columns 0 and 79
    // and row 23 are checked because a stroke one pixel off would leave out one side of the 80 x
    // 24 area.
    EXPECT_GREY(image, 40, 12, 224);
    EXPECT_GREY(image, 0, 0, 199);
    EXPECT_GREY(image, 79, 12, 199);
    EXPECT_GREY(image, 40, 23, 199);
    // Without auto-raise the Midlight frame goes over it.
    option.state = on;
    image = drawPrimitiveInto(QStyle::PE_PanelButtonTool, option, &button);
    EXPECT_GREY(image, 0, 0, 109);
    // The mix is calculated in whole numbers, so 216.8 becomes 216; the checked and pressed case
    // below goes from 198.8 to 198 in the same way.
    option.state = on | QStyle::State_MouseOver;
    image = drawPrimitiveInto(QStyle::PE_PanelButtonTool, option, &button);
    EXPECT_GREY(image, 40, 12, 216); // (90 * 224 + 10 * 152) / 100
    option.state = on | QStyle::State_On | QStyle::State_Sunken;
    image = drawPrimitiveInto(QStyle::PE_PanelButtonTool, option, &button);
    EXPECT_GREY(image, 40, 12, 198); // (65 * 224 + 35 * 152) / 100

    // Any other shape at rest: the plain tool-button background.
    button.setProperty("kestoShape", QStringLiteral("Other"));
    option.state = on | QStyle::State_AutoRaise;
    image = drawPrimitiveInto(QStyle::PE_PanelButtonTool, option, &button);
    EXPECT_GREY(image, 40, 12, 221);
    EXPECT_GREY(image, 0, 0, 221);
}

TEST_F(ShadowStyles, LineEditFrameAndStatusBar)
{
    install("ModernDarkShadow");
    QLineEdit edit;
    QStyleOptionFrame frame;
    frame.state = QStyle::State_Enabled;
    frame.lineWidth = 1;
    QImage image = drawPrimitiveInto(QStyle::PE_FrameLineEdit, frame, &edit);
    EXPECT_GREY(image, 0, 12, 96);
    EXPECT_GREY(image, 40, 12, 33);
    // The property changes only the inside, from 33 to 85. The focus flag added afterwards stays
    // in the same option and makes the frame two pixels wide and blue.
    edit.setProperty("About", true);
    image = drawPrimitiveInto(QStyle::PE_FrameLineEdit, frame, &edit);
    EXPECT_GREY(image, 40, 12, 85);
    frame.state |= QStyle::State_HasFocus;
    image = drawPrimitiveInto(QStyle::PE_FrameLineEdit, frame, &edit);
    EXPECT_RGB(image, 0, 12, 0, 116, 214);
    EXPECT_RGB(image, 1, 12, 0, 116, 214);

    QStyleOption bar;
    // The bar leaves its top row unpainted, draws a line of 96 in row 1 and fills the rest with
    // the Window colour, 47.
    image = drawPrimitiveInto(QStyle::PE_PanelStatusBar, bar, nullptr, QSize(40, 10));
    EXPECT_EQ(image.pixel(20, 0), kSentinel);
    EXPECT_GREY(image, 20, 1, 96);
    EXPECT_GREY(image, 20, 5, 47);
}

TEST_F(ShadowStyles, FloatingDockFrameWithItsHeaderBand)
{
    install("ModernDarkShadow");
    QWidget dock;
    dock.resize(100, 60);
    QStyleOptionComplex option;
    option.initFrom(&dock);
    option.rect = QRect(0, 0, 100, 60);
    // The option and the dock are captured by reference, so the second call sees the property set
    // between the two.
    auto render = [&] {
        QImage image = sentinelImage(100, 60);
        QPainter painter(&image);
        QApplication::style()->drawComplexControl(CustomComplexControl::FloatingDockFrame, &option, &painter, &dock);
        return image;
    };
    QImage image = render();
    EXPECT_GREY(image, 50, 0, 108);
    EXPECT_GREY(image, 50, 30, 63);
    // The untouched corner pixel shows that the frame is rounded.
    EXPECT_EQ(image.pixel(0, 0), kSentinel);
    dock.setProperty("LUT", true);
    image = render();
    // With the property set, the window grey fills a band at the top, a line in the frame colour
    // closes it at row 25, and the dock's normal 63 begins below.
    EXPECT_GREY(image, 50, 10, 47);
    EXPECT_GREY(image, 50, 25, 108);
    EXPECT_GREY(image, 50, 40, 63);
}

TEST_F(ShadowStyles, RangeSliderTrackIsRounded)
{
    install("ModernDarkShadow");
    RangeSliderOption option;
    // The range runs from 30 to 80, so the sampled x = 10 and x = 110 are outside it on either
    // side and x = 55 is its middle.
    option.rect = QRect(0, 0, 120, 16);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    option.firstPosition = 30;
    option.secondPosition = 80;
    option.firstHandle = QRect(-8, 0, 8, 16);
    option.secondHandle = QRect(0, 0, 8, 16);
    QImage image = sentinelImage(120, 16);
    {
        QPainter painter(&image);
        QApplication::style()->drawComplexControl(CustomComplexControl::RangeSlider, &option, &painter, nullptr);
    }
    // The track outside the range in SliderRightColor, with rounded ends.
    EXPECT_GREY(image, 10, 8, 126);
    EXPECT_GREY(image, 110, 8, 126);
    // The track is 5 pixels high and centred in 16, so its first row is 11 / 2 = 5 in whole
    // numbers. On that row x = 10 has the track colour and x = 0 does not, which is what a rounded
    // end looks like.
    const int top = (16 - 5) / 2;
    EXPECT_FALSE(near(image.pixel(0, top), 126, 126, 126)) << describe(image.pixel(0, top));
    EXPECT_GREY(image, 10, top, 126);
    // The range between the handles is ModernStyle's.
    EXPECT_GREY(image, 55, 8, 30);
}

TEST_F(ShadowStyles, BadInputDrawsNothingAndWarnsNothing)
{
    QStyle* style = install("ModernDarkShadow");
    // Created after install(), so messages from the installation do not count. It has to live
    // until the last draw call, as its list is read at the end.
    QtMessageCapture capture;

    // Spin boxes narrower than their pen: no shadow gradient, no NaN.
    drawSpinBox(style, QStyle::State_Enabled, nullptr, QSize(1, 1));
    drawSpinBox(style, QStyle::State_Enabled, nullptr, QSize(0, 23));

    // Options of the wrong type draw nothing.
    QStyleOption plain;
    plain.rect = QRect(0, 0, 40, 20);
    plain.state = QStyle::State_Enabled;
    QStyleOptionComplex complex;
    complex.rect = plain.rect;
    // All the calls share one image, so one pass over the pixels covers them together. If it
    // fails, the calls have to be tried one by one to find the culprit.
    QImage image = sentinelImage(40, 20);
    {
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &plain, &painter, nullptr);
        style->drawPrimitive(QStyle::PE_FrameLineEdit, &plain, &painter, nullptr);
        style->drawPrimitive(CustomPrimitive::FloatingDockFrame, &plain, &painter, nullptr);
        style->drawControl(QStyle::CE_TabBarTabShape, &plain, &painter, nullptr);
        style->drawControl(QStyle::CE_ScrollBarSlider, &plain, &painter, nullptr);
        style->drawComplexControl(QStyle::CC_SpinBox, &complex, &painter, nullptr);
        style->drawComplexControl(QStyle::CC_ComboBox, &complex, &painter, nullptr);
        style->drawComplexControl(QStyle::CC_Slider, &complex, &painter, nullptr);
        style->drawComplexControl(CustomComplexControl::PanelHeader, &complex, &painter, nullptr);
        style->drawComplexControl(CustomComplexControl::DockSeparators, &complex, &painter, nullptr);
        // The type is right here but the version is too low. qstyleoption_cast() checks both, so
        // an option that announces version 1 is refused like one of the wrong type.
        QStyleOptionFrame oldFrame;
        oldFrame.version = 1;
        oldFrame.rect = plain.rect;
        style->drawPrimitive(QStyle::PE_FrameLineEdit, &oldFrame, &painter, nullptr);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), kSentinel) << x << "," << y;
        }
    }
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
}

// A selected north tab of 60 x 24 at the given position in the bar, by default a middle
// one of a bar whose "ActiveTabColor" holds the value.
QImage drawSelectedTab(QTabBar& bar, QStyleOptionTab::TabPosition position = QStyleOptionTab::Middle)
{
    // The palette and the remaining state come from the bar; only the selected flag is added. The
    // bar's own tabs do not decide the size, which is fixed at 60 x 24.
    QStyleOptionTab option;
    option.initFrom(&bar);
    option.rect = QRect(0, 0, 60, 24);
    option.shape = QTabBar::RoundedNorth;
    option.position = position;
    option.state |= QStyle::State_Selected;
    QImage image = sentinelImage(60, 24);
    QPainter painter(&image);
    QApplication::style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, &bar);
    return image;
}

TEST_F(ShadowStyles, SelectedTabFill)
{
    install("ModernDarkShadow");
    QtMessageCapture capture;
    QTabBar bar; // no parent
    bar.addTab(QStringLiteral("a"));
    // Without the property the fill is TabRealBackgroundColor, 63. A bar without a parent is used
    // on purpose, since the style also looks at ancestors.
    EXPECT_GREY(drawSelectedTab(bar), 30, 12, 63);
    bar.setProperty("ActiveTabColor", QColor(200, 10, 10));
    EXPECT_RGB(drawSelectedTab(bar), 30, 12, 200, 10, 10);
    bar.setProperty("ActiveTabColor", QStringLiteral("#00ff00"));
    EXPECT_RGB(drawSelectedTab(bar), 30, 12, 0, 255, 0);
    // A value that is set but cannot be read as a colour does not lead back to the default: both
    // the number and the unknown name give black. Only a missing property brings the default.
    bar.setProperty("ActiveTabColor", 42);
    EXPECT_RGB(drawSelectedTab(bar), 30, 12, 0, 0, 0);
    bar.setProperty("ActiveTabColor", QStringLiteral("not a colour"));
    EXPECT_RGB(drawSelectedTab(bar), 30, 12, 0, 0, 0);
    // The tab opens into the pane: the base row is the fill, the top is the outline.
    bar.setProperty("ActiveTabColor", QVariant());
    // Setting an invalid QVariant removes a dynamic property, so this picture has the default fill
    // again.
    const QImage tab = drawSelectedTab(bar);
    EXPECT_GREY(tab, 30, 22, 63);
    EXPECT_GREY(tab, 30, 0, 96);
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
}

// A tab bar of four tabs, the third current, drawn tab by tab.
QImage drawTabRow(QTabBar& bar)
{
    // The image is wide enough for four tabs of 60 pixels, so the caller has to give the bar a
    // size of 240 x 24. One painter draws the tabs in order, and a later tab may paint over an
    // earlier one as in a real bar.
    QImage image = sentinelImage(4 * 60, 24);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i) {
        QStyleOptionTab option;
        option.initFrom(&bar);
        option.rect = bar.tabRect(i);
        option.shape = QTabBar::RoundedNorth;
        // The position has to agree with the index, because the style treats the first and the
        // last tab differently from those between them.
        option.position = i == 0 ? QStyleOptionTab::Beginning
            : i == 3             ? QStyleOptionTab::End
                                 : QStyleOptionTab::Middle;
        if (i == bar.currentIndex()) {
            option.state |= QStyle::State_Selected;
        }
        QApplication::style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, &bar);
    }
    return image;
}

TEST_F(ShadowStyles, UnselectedTabsShowTheirEdgeTowardsTheCurrentTab)
{
    install("ModernDarkShadow");
    QWidget parent;
    QTabBar bar(&parent);
    for (const char* text : {"a", "b", "c", "d"}) {
        bar.addTab(QString::fromLatin1(text));
    }
    bar.setGeometry(0, 0, 240, 24);
    bar.setCurrentIndex(2);
    // The rectangles are taken after the bar has its geometry and its current tab, since both can
    // affect the layout.
    const QRect second = bar.tabRect(1);
    const QRect last = bar.tabRect(3);
    QImage image = drawTabRow(bar);
    // The saved pictures are for looking at only; no check reads them back.
    image.save(QStringLiteral("shadow-tabs.png"));
    // The first tab draws nothing.
    EXPECT_EQ(image.pixel(bar.tabRect(0).center()), kSentinel);
    // The second lies before the current tab: its edge is on the left side.
    EXPECT_GREY(image, second.left(), second.center().y(), 96);
    // An edge on both sides would also pass the check before this one, so the right side has to be
    // untouched.
    EXPECT_EQ(image.pixel(second.right(), second.center().y()), kSentinel);
    // The last tab's edge is on its right.
    EXPECT_GREY(image, last.right(), last.center().y(), 96);

    // In the boxed mode every unselected tab is filled, the first one too.
    parent.setProperty("PrefTab", true);
    // The property sits on the bar's parent and not on the bar. The first tab, which drew nothing
    // before, now shows TabBackgroundColor, 47.
    image = drawTabRow(bar);
    image.save(QStringLiteral("shadow-tabs-pref.png"));
    EXPECT_GREY(image, bar.tabRect(0).center().x(), bar.tabRect(0).center().y(), 47);
}

// drawSelectedTab on a bar that holds a tab and has the tab's size.
QImage drawSelectedTabAt(QTabBar& bar, QStyleOptionTab::TabPosition position)
{
    // The same bar is drawn more than once by some tests, so the tab is added only the first time
    // and the count stays at one.
    if (bar.count() == 0) {
        bar.addTab(QStringLiteral("first"));
    }
    bar.setGeometry(0, 0, 60, 24);
    return drawSelectedTab(bar, position);
}

// How far a pixel is from the sentinel towards the outline grey (96): 0 untouched, 1 the
// outline itself.
double outlineShare(QRgb pixel)
{
    // Red alone is enough. The distance from 12 to 96 is 84, so a red of 54 gives 42 / 84 = 0.5.
    // Values only make sense where nothing but the outline touches the sentinel.
    return double(qRed(pixel) - qRed(kSentinel)) / (96 - qRed(kSentinel));
}

TEST_F(ShadowStyles, FirstSelectedTabFollowsTheFloatingDockCorner)
{
    install("ModernDarkShadow");
    GUI::FloatingDock dock;
    QTabBar inDock(&dock);
    QWidget plainParent;
    QTabBar plain(&plainParent);
    // Three pictures are compared: a first tab on a plain parent, a first tab inside a dock, and a
    // middle tab whose corners serve as the reference for the smaller radius.
    const QImage square = drawSelectedTabAt(plain, QStyleOptionTab::Beginning);
    const QImage rounded = drawSelectedTabAt(inDock, QStyleOptionTab::Beginning);
    const QImage middle = drawSelectedTabAt(plain, QStyleOptionTab::Middle);
    // The outer corner is square on a pane and rounded inside a floating dock.
    EXPECT_NE(square.pixel(0, 0), kSentinel);
    EXPECT_GREY(square, 0, 3, 96);
    EXPECT_EQ(rounded.pixel(0, 0), kSentinel);
    // The left side is painted at half height, so the empty corner pixel above comes from the
    // rounding and not from a missing edge.
    EXPECT_NE(rounded.pixel(0, 12), kSentinel);
    // The corner towards the next tab is rounded either way.
    EXPECT_EQ(square.pixel(59, 0), kSentinel);
    // Inside a dock the corner follows the dock's frame with a radius of 8, wider than the
    // 6 of a middle tab's corners: where the smaller arc passes, the larger one has not yet
    // begun to colour.
    EXPECT_GT(outlineShare(middle.pixel(2, 2)), 0.6) << describe(middle.pixel(2, 2));
    EXPECT_LT(outlineShare(rounded.pixel(2, 2)), 0.4) << describe(rounded.pixel(2, 2));
    // Column 57 mirrors column 2 in a tab 60 wide. The corner towards the next tab does not change
    // inside a dock, so the two pixels have to be identical.
    EXPECT_EQ(middle.pixel(57, 2), rounded.pixel(57, 2));
}

// Only the first tab's outer corner is square: a lone tab keeps both its top corners round.
TEST_F(ShadowStyles, LoneSelectedTabIsRoundAtBothEnds)
{
    install("ModernDarkShadow");
    QWidget parent;
    QTabBar bar(&parent);
    const QImage lone = drawSelectedTabAt(bar, QStyleOptionTab::OnlyOneTab);
    const QImage middle = drawSelectedTabAt(bar, QStyleOptionTab::Middle);
    EXPECT_EQ(lone.pixel(0, 0), kSentinel);
    EXPECT_EQ(lone.pixel(59, 0), kSentinel);
    // The whole picture is compared, so a lone tab may not differ from a middle one in its edges
    // or fill either.
    EXPECT_EQ(lone, middle);
}

// The comparison is exact and qRgb() means full alpha, so very dark greys do not count. It works
// on the caller's picture because an RGB32 image reports each pixel as opaque.
bool hasOpaqueBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// Renders a few widgets under each style and keeps the pictures under the build tree for
// looking at; the dark styles must never fall back to an invalid (black) colour.
TEST_F(ShadowStyles, WidgetsRenderWithoutMissingColours)
{
    for (const char* name : {"ModernDarkShadow", "ModernMidShadow", "ModernLightShadow"}) {
        SCOPED_TRACE(name);
        install(name);
        // The window and its children are local to the loop, so they are gone before the next
        // style is installed.
        QWidget window;
        window.resize(260, 260);
        // The children are declared after the window and are therefore destroyed before it. In the
        // other order the window would delete objects that live on the stack.
        QSlider slider(Qt::Horizontal, &window);
        slider.setGeometry(10, 10, 200, 20);
        slider.setValue(40);
        QScrollBar scroll(Qt::Horizontal, &window);
        scroll.setGeometry(10, 40, 200, 15);
        QProgressBar progress(&window);
        progress.setGeometry(10, 65, 200, 18);
        progress.setValue(30);
        // Text is switched off so that dark glyph pixels cannot be mistaken for a missing colour.
        progress.setTextVisible(false);
        QComboBox combo(&window);
        combo.setGeometry(10, 90, 120, 23);
        QSplitter splitter(&window);
        splitter.setGeometry(10, 120, 200, 30);
        // The splitter takes ownership of the panes and the tab widget below of its pages, so the
        // bare new needs no delete.
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        QSpinBox spin(&window);
        spin.setGeometry(140, 90, 80, 23);
        QPushButton button(QStringLiteral("OK"), &window);
        button.setGeometry(10, 160, 76, 22);
        QTabWidget tabs(&window);
        tabs.setGeometry(10, 190, 240, 60);
        tabs.addTab(new QWidget, QStringLiteral("One"));
        tabs.addTab(new QWidget, QStringLiteral("Two"));
        tabs.addTab(new QWidget, QStringLiteral("Three"));
        tabs.setCurrentIndex(1);
        // grab() renders the window without showing it. The conversion drops alpha, which
        // hasOpaqueBlack() relies on.
        const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture.save(QStringLiteral("shadow-%1.png").arg(QLatin1String(name)));
        // Black is a proper colour in the light style, whose SliderArrow and TabSelectedTextColor
        // are both (0, 0, 0), so the search would raise false alarms there.
        if (QLatin1String(name) != QLatin1String("ModernLightShadow")) {
            // Only these areas are searched. The spin box, the button and the tabs appear in the
            // saved picture but are not checked.
            const QRect areas[] = {slider.geometry(), scroll.geometry(), progress.geometry(), combo.geometry(),
                                   splitter.geometry()};
            for (const QRect& area : areas) {
                EXPECT_FALSE(hasOpaqueBlack(picture.copy(area))) << area.x() << "," << area.y();
            }
        }
    }
}

} // namespace
} // namespace Kesto::Style
