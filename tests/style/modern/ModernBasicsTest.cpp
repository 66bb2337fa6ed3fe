// ModernStyle's own polish, metrics, hints, sizes and rectangles, with the style installed
// as the application style. Scales above 1 come through the test seam, because the
// offscreen screen caps the real scale at 1; one case runs an uninstalled style at its own
// scale against the application's, where the two scales must not be mixed up.

#include "KestoStyleTestAccess.h"
#include "TestApplication.h"

#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/modern/ModernStyle.h"

#include <QComboBox>
#include <QCommonStyle>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace Kesto::Style;

namespace {

// The lookup happens at call time, so after a test calls applyStyle again the next call already
// answers for the new style. Holding the pointer across such a call would be wrong, because
// QApplication::setStyle deletes a style it owns when it is replaced.
QStyle* installed()
{
    return QApplication::style();
}

// Metrics beyond Qt's own are counted from PM_CustomBase. The sum is a plain int, so it needs the
// cast back to the enum before pixelMetric accepts it.
QStyle::PixelMetric custom(int n)
{
    return QStyle::PixelMetric(QStyle::PM_CustomBase + n);
}

// Gives each test a newly installed ModernStyle at scale 1. Tests are free to install another
// style or change the scale without undoing it themselves, since SetUp replaces the style and both
// SetUp and TearDown reset the scale.
class ModernBasics : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once before the first test of the suite. The application object has to exist before
        // the styles, fonts and widgets that the tests create.
        testApplication();
    }

    void SetUp() override
    {
        // Installed per test rather than per suite, because tests such as
        // GrayFindsTheGripThroughTheFallback end with ModernGray in place. The scale is set after
        // the installation, so the expected pixel numbers rest on exactly 1.0 whatever applyStyle
        // arrived at.
        applyStyle(createStyle(QStringLiteral("ModernStyle")), 0);
        KestoStyleTestAccess::setStyleScale(1.0);
    }

    // Several tests finish at scale 1.5 or 2; without this reset that scale would still be in
    // force for whatever runs next in the program.
    void TearDown() override { KestoStyleTestAccess::setStyleScale(1.0); }

    // Needed for tabLayout, which is called on ModernStyle itself and not through QStyle. The cast
    // yields null if the installed style is of another class, and the callers dereference it
    // unchecked, so use it only while ModernStyle is installed.
    static ModernStyle* style() { return qobject_cast<ModernStyle*>(installed()); }
};

// Keeps a widget with properties alive for the duration of a test.
std::unique_ptr<QWidget> withProperty(const char* name, const QVariant& value)
{
    auto widget = std::make_unique<QWidget>();
    // The property is set before the style sees the widget. Metrics, sizes and rectangles read it
    // through the widget argument, so the widget needs neither showing nor polishing.
    widget->setProperty(name, value);
    return widget;
}

// The default rectangle of 100 x 30 is the basis of the label numbers below: the last column is
// 99, and a pad of 4 on both sides leaves 92 for the text.
QStyleOptionTab tabOption(QTabBar::Shape shape, QRect rect = QRect(0, 0, 100, 30))
{
    QStyleOptionTab tab;
    tab.shape = shape;
    tab.rect = rect;
    tab.text = QStringLiteral("Tab");
    tab.state = QStyle::State_Enabled;
    return tab;
}

// Takes the numbers as they are, with no clamping or swapping of minimum and maximum, because the
// tests of inverted and extreme ranges rely on passing them through to the style.
QStyleOptionSlider scrollBar(QRect rect, int minimum, int maximum, int pageStep, int position = 0)
{
    QStyleOptionSlider bar;
    bar.rect = rect;
    // The longer side decides, and a square counts as horizontal. For example, 12 x 200 gives a
    // vertical bar.
    bar.orientation = rect.width() >= rect.height() ? Qt::Horizontal : Qt::Vertical;
    bar.minimum = minimum;
    bar.maximum = maximum;
    bar.pageStep = pageStep;
    bar.sliderPosition = position;
    bar.sliderValue = position;
    bar.state = QStyle::State_Enabled;
    // Orientation is told twice in Qt, by the field and by this state flag. The two must agree,
    // since style code may consult either one.
    if (bar.orientation == Qt::Horizontal) {
        bar.state |= QStyle::State_Horizontal;
    }
    return bar;
}

TEST_F(ModernBasics, FamilyNumberIsOneForEveryModernStyle)
{
    for (const char* name : {"ModernStyle", "ModernGray", "ModernMidShadow"}) {
        // createStyle hands back a style that is not installed here, so the unique_ptr is its sole
        // owner and deletes it at the end of the round.
        const std::unique_ptr<QStyle> made(createStyle(QLatin1String(name)));
        const auto* family = dynamic_cast<BaseStyle*>(made.get());
        ASSERT_NE(family, nullptr) << name;
        EXPECT_EQ(family->styleFamily(), 1) << name;
    }
    const std::unique_ptr<QStyle> classic(createStyle(QStringLiteral("KestoStyle")));
    EXPECT_EQ(dynamic_cast<BaseStyle*>(classic.get())->styleFamily(), 0);
}

// A table of metrics in which a null option or widget is a case of its own: the same metric may
// have one answer with something to measure and a fixed one without, as with tab overlap 2, 1 and
// 3.
TEST_F(ModernBasics, MetricsAtScaleOne)
{
    const QStyleOptionTab rounded = tabOption(QTabBar::RoundedNorth);
    const QStyleOptionTab triangular = tabOption(QTabBar::TriangularNorth);
    QStyleOptionSlider slider;
    // The free space is the length minus the handle: 200 - 13 = 187. Without an option there is no
    // length to measure and the metric is 0.
    slider.orientation = Qt::Horizontal;
    slider.rect = QRect(0, 0, 200, 20);
    // The two widths sit on either side of a rounding step: a quarter of 102 is 25.5 and gives 26,
    // a quarter of 101 is 25.25 and gives 25.
    QStyleOptionProgressBar wide;
    wide.rect = QRect(0, 0, 102, 10);
    QStyleOptionProgressBar odd;
    odd.rect = QRect(0, 0, 101, 10);
    // The table below keeps only a raw pointer to this widget, so the owner has to stay in scope
    // until the loop has finished.
    const auto topBar = withProperty("kestoShape", QStringLiteral("TopBar"));
    struct Row
    {
        const char* what;
        QStyle::PixelMetric metric;
        const QStyleOption* option;
        const QWidget* widget;
        int expected;
    };
    const Row rows[] = {
        {"scroll-bar extent", QStyle::PM_ScrollBarExtent, nullptr, nullptr, 12},
        {"scroll-bar slider min", QStyle::PM_ScrollBarSliderMin, nullptr, nullptr, 25},
        {"slider thickness", QStyle::PM_SliderThickness, nullptr, nullptr, 15},
        {"slider control thickness", QStyle::PM_SliderControlThickness, nullptr, nullptr, 13},
        {"slider length", QStyle::PM_SliderLength, nullptr, nullptr, 13},
        {"slider space", QStyle::PM_SliderSpaceAvailable, &slider, nullptr, 187},
        {"slider space, no option", QStyle::PM_SliderSpaceAvailable, nullptr, nullptr, 0},
        {"tab v-space, no option", QStyle::PM_TabBarTabVSpace, nullptr, nullptr, -1},
        {"tab v-space, rounded", QStyle::PM_TabBarTabVSpace, &rounded, nullptr, 12},
        {"tab v-space, triangular", QStyle::PM_TabBarTabVSpace, &triangular, nullptr, 6},
        {"tab overlap, rounded", QStyle::PM_TabBarTabOverlap, &rounded, nullptr, 2},
        {"tab overlap, triangular", QStyle::PM_TabBarTabOverlap, &triangular, nullptr, 1},
        {"tab overlap, no option", QStyle::PM_TabBarTabOverlap, nullptr, nullptr, 3},
        {"tool-bar frame", QStyle::PM_ToolBarFrameWidth, nullptr, nullptr, 1},
        {"tool-bar frame, top bar", QStyle::PM_ToolBarFrameWidth, nullptr, topBar.get(), 0},
        {"tool-bar handle", QStyle::PM_ToolBarHandleExtent, nullptr, nullptr, 6},
        {"check-box label spacing", QStyle::PM_CheckBoxLabelSpacing, nullptr, nullptr, 8},
        {"title bar, nothing to measure", QStyle::PM_TitleBarHeight, nullptr, nullptr, 30},
        {"custom 16", custom(16), nullptr, nullptr, 233},
        {"custom 19", custom(19), nullptr, nullptr, 40},
        {"custom 24", custom(24), nullptr, nullptr, 62},
        {"custom 28", custom(28), nullptr, nullptr, 5},
        {"busy block, no option", custom(27), nullptr, nullptr, 82},
        {"busy block, 102 wide", custom(27), &wide, nullptr, 26},
        {"busy block, 101 wide", custom(27), &odd, nullptr, 25},
        // The resize grip falls back to the classic 15 x 21 image: 21 - 5.
        {"size grip", QStyle::PM_SizeGripSize, nullptr, nullptr, 16},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // name tells which row it was.
    for (const Row& row : rows) {
        EXPECT_EQ(installed()->pixelMetric(row.metric, row.option, row.widget), row.expected) << row.what;
    }
}

TEST_F(ModernBasics, TitleBarHeightFollowsTheFontAndIsAtLeastThirty)
{
    QWidget widget;
    QFont font = widget.font();
    font.setPixelSize(40);
    widget.setFont(font);
    // The expected value is computed from the same font instead of written down, because line
    // spacing depends on the fonts of the machine. The lower bound of 30 is part of the formula.
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &widget),
              std::max(30, QFontMetrics(font).lineSpacing()));
    // This constructor takes points, not the pixels used above. Text this small has a line spacing
    // below 30, so the minimum decides the result.
    widget.setFont(QFont(font.family(), 6));
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &widget), 30);
}

TEST_F(ModernBasics, GrayFindsTheGripThroughTheFallback)
{
    applyStyle(createStyle(QStringLiteral("ModernGray")), 0);
    // Confirms that the metric below is answered by ModernGray and not by the ModernStyle that
    // SetUp installed. The grip size must come out the same for both.
    EXPECT_EQ(installed()->objectName(), QLatin1String("ModernGray"));
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_SizeGripSize), 16);
}

// The popup hint is 1 only for a combo-box option that is not editable. A missing option, an
// editable one and an option of another type all give 0, so the style has to check the type before
// it reads the editable field.
TEST_F(ModernBasics, Hints)
{
    QStyleOptionComboBox combo;
    combo.editable = false;
    QStyleOptionComboBox editable;
    editable.editable = true;
    EXPECT_EQ(installed()->styleHint(QStyle::SH_ComboBox_Popup), 0);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_ComboBox_Popup, &combo), 1);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_ComboBox_Popup, &editable), 0);
    // A wrong option type counts as none.
    QStyleOptionButton button;
    EXPECT_EQ(installed()->styleHint(QStyle::SH_ComboBox_Popup, &button), 0);
    // Qt's flags are compared as integers here: 33 is AlignLeft (1) plus AlignTop (32), and 5 on
    // the next line is TextSelectableByMouse (1) plus LinksAccessibleByMouse (4).
    EXPECT_EQ(installed()->styleHint(QStyle::SH_FormLayoutFormAlignment), 33);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags), 5);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_ToolButton_PopupDelay), 400);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 1);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);

    // Hints outside the table are the common style's, not KestoStyle's.
    QCommonStyle common;
    // The expected values are asked from a QCommonStyle in the same process, so the test doesn't
    // depend on the numbers a given Qt release or platform uses.
    for (const QStyle::StyleHint hint : {QStyle::SH_LineEdit_PasswordCharacter, QStyle::SH_EtchDisabledText,
                                         QStyle::SH_Menu_SubMenuPopupDelay, QStyle::SH_ScrollView_FrameOnlyAroundContents,
                                         QStyle::SH_Widget_Animation_Duration}) {
        EXPECT_EQ(installed()->styleHint(hint), common.styleHint(hint)) << hint;
    }
}

TEST_F(ModernBasics, WindowMaskOnlyForComplexOptions)
{
    QStyleOption plain;
    plain.rect = QRect(0, 0, 10, 10);
    QStyleHintReturnMask mask;
    // For a plain option the hint still answers 1 but leaves the region empty, so the return value
    // alone does not tell a caller whether there is a mask to apply.
    EXPECT_EQ(installed()->styleHint(QStyle::SH_WindowFrame_Mask, &plain, nullptr, &mask), 1);
    EXPECT_TRUE(mask.region.isEmpty());

    QStyleOptionComplex complex;
    complex.rect = QRect(0, 0, 100, 60);
    EXPECT_EQ(installed()->styleHint(QStyle::SH_WindowFrame_Mask, &complex, nullptr, &mask), 1);
    // The points probe the rounded corners and the edges of 100 x 60: both tested corner pixels
    // are cut away, the middle of the top edge and the last column 99 belong to the mask, and
    // column 100 is already outside.
    EXPECT_FALSE(mask.region.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.region.contains(QPoint(8, 8)));
    EXPECT_TRUE(mask.region.contains(QPoint(50, 0)));
    EXPECT_TRUE(mask.region.contains(QPoint(99, 30)));
    EXPECT_FALSE(mask.region.contains(QPoint(99, 59)));
    EXPECT_FALSE(mask.region.contains(QPoint(100, 30)));

    // No mask return: the answer stays 1 and nothing is written.
    EXPECT_EQ(installed()->styleHint(QStyle::SH_WindowFrame_Mask, &complex), 1);

    complex.rect = QRect(0, 0, -5, 10);
    // The region is filled beforehand, so finding it empty afterwards proves that the style
    // overwrote it for the negative width instead of leaving the old mask in place.
    mask.region = QRegion(0, 0, 3, 3);
    installed()->styleHint(QStyle::SH_WindowFrame_Mask, &complex, nullptr, &mask);
    EXPECT_TRUE(mask.region.isEmpty());
}

TEST_F(ModernBasics, MaskCornersFollowTheApplicationScale)
{
    QStyleOptionComplex complex;
    complex.rect = QRect(0, 0, 100, 60);
    // A static call with no style object behind it, so the corner radius can come only from the
    // application's scale. The option is the same for both calls.
    const QRegion one = ModernStyle::windowMaskRegion(&complex);
    KestoStyleTestAccess::setStyleScale(2.0);
    const QRegion two = ModernStyle::windowMaskRegion(&complex);
    // Radius 8 leaves (3, 3) inside, radius 16 leaves it outside.
    EXPECT_TRUE(one.contains(QPoint(3, 3)));
    // With the corner circle centred at (16, 16), the point (3, 3) is about 18.4 away, beyond the
    // radius of 16, while (8, 8) is about 11.3 away and inside. At radius 8 the first distance is
    // only about 7.1.
    EXPECT_FALSE(two.contains(QPoint(3, 3)));
    EXPECT_TRUE(two.contains(QPoint(8, 8)));
}

TEST_F(ModernBasics, PushButtonSize)
{
    QPushButton button(QStringLiteral("OK"));
    QStyleOptionButton option;
    option.text = button.text();
    // Contents 100 wide grow by 30 to 130, but 20 wide give 76 rather than 50, so a minimum width
    // takes over for short labels. The height is 25 in both cases.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {20, 16}, &button), QSize(76, 25));
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, &button), QSize(130, 25));
    // The shape is read again at each call, so the same button can change its property between
    // calls without a new polish. Either one-sided shape is 9 narrower: 130 - 9 = 121.
    button.setProperty("kestoShape", QStringLiteral("PushLeft"));
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, &button), QSize(121, 25));
    button.setProperty("kestoShape", QStringLiteral("PushRight"));
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, &button), QSize(121, 25));
    // Without text (or without a push button) the contents width is taken as it is.
    QPushButton empty;
    // The option still carries the text "OK", yet the result is 120 and not 130. It is therefore
    // the text of the widget that counts, not the text in the option.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, &empty), QSize(120, 25));
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, nullptr), QSize(120, 25));
}

TEST_F(ModernBasics, ComboSpinHeaderAndScrollBarSizes)
{
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 100, 20);
    const QSize single = installed()->sizeFromContents(QStyle::CT_ComboBox, &combo, {60, 14});
    EXPECT_EQ(single.height(), 23);
    // Only a lower bound is tested for the width, because the exact number is left to the style's
    // own padding. The twin case then checks the difference to this width, which is exactly 20.
    EXPECT_GE(single.width(), 60);
    const auto twin = withProperty("fixedWidthTwinCombo", true);
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ComboBox, &combo, {60, 14}, twin.get()),
              QSize(single.width() + 20, 23));
    // Without a combo-box option the height is not forced.
    QStyleOption plain;
    EXPECT_NE(installed()->sizeFromContents(QStyle::CT_ComboBox, &plain, {60, 14}).height(), 23);

    QStyleOptionSpinBox spin;
    // The contents of 10 are far below the result of 62, so a minimum applies; the next line
    // checks that wide contents are not cut down to it.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_SpinBox, &spin, {10, 14}), QSize(62, 23));
    EXPECT_GE(installed()->sizeFromContents(QStyle::CT_SpinBox, &spin, {200, 14}).width(), 200);

    QStyleOptionHeader header;
    // The header height is fixed at 16 even though the contents ask for 30.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_HeaderSection, &header, {50, 30}).height(), 16);

    QStyleOptionSlider vertical = scrollBar(QRect(0, 0, 12, 200), 0, 100, 10);
    QWidget bar;
    bar.setProperty("noScrollLeftBorder", true);
    bar.setProperty("noScrollRightBorder", true);
    // A side border that is switched off takes one pixel from the thickness of 12: both off give
    // 10, one off gives 11. The length of 25 equals the minimum slider length.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ScrollBar, &vertical, {}, &bar), QSize(10, 25));
    // A property that is present but false must count the same as one that was never set.
    bar.setProperty("noScrollRightBorder", false);
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ScrollBar, &vertical, {}, &bar), QSize(11, 25));
    QStyleOptionSlider horizontal = scrollBar(QRect(0, 0, 200, 12), 0, 100, 10);
    const auto noDown = withProperty("noDownBorder", true);
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ScrollBar, &horizontal, {}, noDown.get()), QSize(25, 11));
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ScrollBar, &horizontal, {}), QSize(25, 12));
}

TEST_F(ModernBasics, MenuItemSizeFromTheFontMetrics)
{
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Open");
    item.font = QApplication::font();
    item.fontMetrics = QFontMetrics(item.font);
    item.maxIconWidth = 0;
    // The expected sizes are built from the font's own metrics, so they hold for whichever font
    // the application uses. The item's height is the font height plus 6.
    const int h = item.fontMetrics.height() + 6;
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_MenuItem, &item, {40, 10}), QSize(40 + 14 + 6, h));

    item.text = QStringLiteral("Open\tCtrl+O");
    item.menuItemType = QStyleOptionMenuItem::SubMenu;
    // The tab in the text and the submenu type together add 12 + (h - 4) / 2 + 8. With a font
    // height of 14, h is 20 and the width becomes 40 + 12 + 8 + 8 + 14 + 6 = 88.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_MenuItem, &item, {40, 10}),
              QSize(40 + 12 + (h - 4) / 2 + 8 + 14 + 6, h));

    const auto iconMenu = withProperty("kestoShape", QStringLiteral("IconMenu"));
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text.clear();
    item.maxIconWidth = 30;
    // An icon menu item without text has none of the usual padding. The icon column is the larger
    // of maxIconWidth - 4 and the small icon size: with a small icon of 16 it is 26, and the width
    // is 66.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_MenuItem, &item, {40, 10}, iconMenu.get()).width(),
              40 + std::max(30 - 4, installed()->pixelMetric(QStyle::PM_SmallIconSize, &item, iconMenu.get())));

    QStyleOptionMenuItem separator;
    separator.menuItemType = QStyleOptionMenuItem::Separator;
    separator.fontMetrics = item.fontMetrics;
    // A separator takes 3 pixels as a bare line. Once it has a text it needs one line of that text
    // plus 1, so the height then follows the font.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_MenuItem, &separator, {0, 0}).height(), 3);
    separator.text = QStringLiteral("Section");
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_MenuItem, &separator, {0, 0}).height(),
              item.fontMetrics.lineSpacing() + 1);
}

TEST_F(ModernBasics, ComboBoxRectangles)
{
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 120, 23);
    // The arrow covers columns 103 to 118 and leaves one pixel of frame on the right and at top
    // and bottom. The edit field below ends at column 103, so it shares one column with the arrow.
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow),
              QRect(103, 1, 16, 21));
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField),
              QRect(2, 2, 102, 19));
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxFrame), combo.rect);
    combo.direction = Qt::RightToLeft;
    // Mirrored inside the 120-pixel box: 120 - 103 - 16 = 1.
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow),
              QRect(1, 1, 16, 21));
}

TEST_F(ModernBasics, ScrollBarRectangles)
{
    const QRect rect(0, 0, 200, 12);
    auto slider = [](const QStyleOptionSlider& bar) {
        return installed()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    };
    QStyleOptionSlider bar = scrollBar(rect, 0, 100, 100);
    // The length is the bar times page / (range + page): 200 x 100 / 200 = 100. Across the bar the
    // slider keeps one pixel free on both sides, so 12 becomes 10.
    EXPECT_EQ(slider(bar), QRect(0, 1, 100, 10));
    EXPECT_TRUE(installed()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(installed()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine).isEmpty());
    // There are no line buttons, so the groove is the entire bar and the slider may travel from
    // one end to the other.
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove), rect);
    bar.sliderPosition = 100;
    // At the maximum the slider starts at 200 - 100 = 100 and touches the far end. Right to left,
    // that same position is mirrored to 0.
    EXPECT_EQ(slider(bar), QRect(100, 1, 100, 10));
    bar.direction = Qt::RightToLeft;
    EXPECT_EQ(slider(bar), QRect(0, 1, 100, 10));

    // With minimum equal to maximum there is nothing to scroll, and the slider fills the length. A
    // disabled bar, by contrast, has no slider rectangle at all.
    EXPECT_EQ(slider(scrollBar(rect, 0, 0, 10)), QRect(0, 1, 200, 10));
    QStyleOptionSlider disabled = scrollBar(rect, 0, 100, 100);
    disabled.state &= ~QStyle::State_Enabled;
    EXPECT_TRUE(slider(disabled).isEmpty());

    // A small page gives the minimum length; vertical bars run downwards.
    EXPECT_EQ(slider(scrollBar(rect, 0, 10000, 1)).width(), 25);
    // The position of 100 is the maximum, so the vertical slider starts at y = 100. The one-pixel
    // margin is now in x.
    EXPECT_EQ(slider(scrollBar(QRect(0, 0, 12, 200), 0, 100, 100, 100)), QRect(1, 100, 10, 100));
}

TEST_F(ModernBasics, ScrollBarWithExtremeRanges)
{
    const QRect rect(0, 0, 200, 12);
    auto slider = [](const QStyleOptionSlider& bar) {
        return installed()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    };
    // pageStep x length overflows int here, and the range is above 2^30 - 1.
    EXPECT_EQ(slider(scrollBar(rect, INT_MIN, INT_MAX, 1)).width(), 25);
    // By proportion this page would give roughly a third of the bar, about 66 pixels. The minimum
    // of 25 shows that ranges above the limit skip the proportion altogether.
    EXPECT_EQ(slider(scrollBar(rect, INT_MIN, INT_MAX, INT_MAX, INT_MAX)).width(), 25);
    // This range is exactly 2^30 - 1, the largest that is still computed in proportion. Page and
    // range are equal, so the slider is half of 200. Together with the case above it pins the
    // limit from both sides.
    EXPECT_EQ(slider(scrollBar(rect, 0, 1073741823, 1073741823)).width(), 100);
    // Inverted or degenerate ranges fill the bar.
    EXPECT_EQ(slider(scrollBar(rect, 100, 0, 10)), QRect(0, 1, 200, 10));
    // Range plus page is the divisor of the length formula. Here it is 100 - 100 = 0, and in the
    // next case -50, so both must be caught before the division.
    EXPECT_EQ(slider(scrollBar(rect, 0, 100, -100)), QRect(0, 1, 200, 10));
    EXPECT_EQ(slider(scrollBar(rect, 0, 100, -150)), QRect(0, 1, 200, 10));
    // The bar is never shorter than its slider.
    EXPECT_EQ(slider(scrollBar(QRect(0, 0, 20, 12), 0, 10000, 1)).width(), 20);
}

TEST_F(ModernBasics, SliderRectangles)
{
    QStyleOptionSlider slider;
    slider.orientation = Qt::Horizontal;
    slider.rect = QRect(0, 0, 200, 20);
    slider.minimum = 0;
    slider.maximum = 100;
    slider.sliderPosition = 100;
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove), QRect(0, 0, 200, 15));
    // At the maximum the handle starts at 200 - 13 = 187. It is centred in the groove's thickness
    // of 15, not in the option's height of 20: (15 - 13) / 2 = 1.
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle), QRect(187, 1, 13, 13));
    slider.orientation = Qt::Vertical;
    slider.rect = QRect(0, 0, 20, 200);
    slider.sliderPosition = 0;
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle), QRect(1, 0, 13, 13));
    // Not mirrored.
    slider.orientation = Qt::Horizontal;
    slider.rect = QRect(0, 0, 200, 20);
    slider.direction = Qt::RightToLeft;
    // Position 0 stays at x = 0 although the direction is right to left; mirroring would have put
    // it at 187.
    EXPECT_EQ(installed()->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle), QRect(0, 1, 13, 13));
    slider.tickPosition = QSlider::TicksBothSides;
    // Neither the tick marks nor the contents height of 10 changes the thickness, which stays 15.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_Slider, &slider, {200, 10}), QSize(200, 15));
}

TEST_F(ModernBasics, CustomSubElementsNeedAComplexOption)
{
    // The option is left at its defaults, so the rectangles below come from the style and not from
    // a rectangle passed in. What unlocks them is the option's type, as the plain option further
    // down shows.
    QStyleOptionComplex complex;
    EXPECT_EQ(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + 10), &complex), QRect(23, 0, 14, 14));
    EXPECT_EQ(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + 1), &complex), QRect(2, 3, 39, 39));
    EXPECT_EQ(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + 5), &complex), QRect(42, 1, 25, 22));
    QStyleOption plain;
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + n), &plain).isNull()) << n;
    }
    KestoStyleTestAccess::setStyleScale(1.5);
    // For this element the scale moves only x, 42 x 1.5 = 63, while y and the size stay as they
    // were at scale 1. A change that scales the whole rectangle would break this.
    EXPECT_EQ(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + 5), &complex), QRect(63, 1, 25, 22));
    EXPECT_EQ(installed()->subElementRect(QStyle::SubElement(QStyle::SE_CustomBase + 3), &complex), QRect(1, 72, 13, 13));
}

TEST_F(ModernBasics, ToolBarHandleStrip)
{
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 30);
    option.state = QStyle::State_Horizontal;
    // The strip lies inside a one-pixel frame: 5 wide and 30 - 2 = 28 high. Right to left it moves
    // to 40 - 1 - 5 = 34.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_ToolBarHandle, &option), QRect(1, 1, 5, 28));
    option.direction = Qt::RightToLeft;
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_ToolBarHandle, &option), QRect(34, 1, 5, 28));
    option.direction = Qt::LeftToRight;
    // The state flag alone selects the orientation. Without it the bar is vertical and the strip
    // runs across the top, 40 - 2 = 38 wide and 5 high.
    option.state = QStyle::State_None;
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_ToolBarHandle, &option), QRect(1, 1, 38, 5));
}

TEST_F(ModernBasics, TabContentsRectangleFollowsTheProperties)
{
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(0, 0, 200, 150);
    frame.lineWidth = 1;
    frame.tabBarSize = QSize(100, 24);
    // The pane below a 24-pixel tab bar overlapping it by 2: (0, 22, 200, 128).
    struct Row
    {
        const char* property;
        QVariant value;
        QRect expected;
    };
    // Compared with the pane, ScrollOver takes 1 off the top, rawDialogTabs 2 off top and bottom,
    // and PrefTab 1 off the left. An unknown property must give the default, which is 2 off all
    // four sides.
    const Row rows[] = {
        {"kestoShape", QStringLiteral("ScrollOver"), {0, 23, 200, 127}},
        {"rawDialogTabs", true, {0, 24, 200, 124}},
        {"PrefTab", true, {1, 22, 199, 128}},
        {"unrelated", true, {2, 24, 196, 124}},
    };
    for (const Row& row : rows) {
        const auto widget = withProperty(row.property, row.value);
        EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, widget.get()), row.expected)
            << row.property;
    }
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame), QRect(2, 24, 196, 124));
    // Without a frame line nothing overlaps and nothing is inset.
    frame.lineWidth = 0;
    // The contents now start right below the tab bar at 24 and take the remaining 150 - 24 = 126
    // pixels over the full width.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame), QRect(0, 24, 200, 126));
}

// QIcon does not hand out a pixmap larger than the one it holds, so the side should match the
// iconSize of the option if the layout is to reserve that full size.
QIcon squareIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST_F(ModernBasics, TabLabelLayout)
{
    QWidget parent;
    // The parent deletes the bar. It is there for a second reason: the layout looks for
    // leftTabHeaderIcon on the parent of the tab bar, not on the bar.
    auto* bar = new QTabBar(&parent);
    QStyleOptionTab tab = tabOption(QTabBar::RoundedNorth);
    // The text rectangle is higher than the tab on purpose: the vertical space of 12 is split
    // above and below, giving y = -6 and a height of 30 + 12 = 42. Sideways a pad of 4 is taken
    // off at both ends.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabBarTabText, &tab, bar), QRect(4, -6, 92, 42));

    tab.icon = squareIcon(16);
    tab.iconSize = QSize(16, 16);
    QRect text;
    QRect icon;
    style()->tabLayout(&tab, bar, &text, &icon);
    // The text starts after pad, icon and another pad: 4 + 16 + 4 = 24. The icon is centred
    // vertically at (30 - 16) / 2 = 7, and its x of 41 places it beside the centred label.
    EXPECT_EQ(text, QRect(24, -6, 72, 42));
    EXPECT_EQ(icon, QRect(41, 7, 16, 16));
    // Painting and queries have to agree on the label, so the rectangle from subElementRect must
    // equal the one from tabLayout, here and again for right to left.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabBarTabText, &tab, bar), text);

    parent.setProperty("leftTabHeaderIcon", true);
    style()->tabLayout(&tab, bar, &text, &icon);
    EXPECT_EQ(text, QRect(24, -6, 72, 42));
    // The property moves only the icon, to the left pad at 4. The text rectangle is the same as
    // without it.
    EXPECT_EQ(icon, QRect(4, 7, 16, 16));
    parent.setProperty("leftTabHeaderIcon", false);

    tab.direction = Qt::RightToLeft;
    style()->tabLayout(&tab, bar, &text, &icon);
    // Both rectangles are mirrored within the 100 pixels: the text to 100 - 24 - 72 = 4 and the
    // icon to 100 - 41 - 16 = 43.
    EXPECT_EQ(text, QRect(4, -6, 72, 42));
    EXPECT_EQ(icon, QRect(43, 7, 16, 16));
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabBarTabText, &tab, bar), text);
}

TEST_F(ModernBasics, TabLayoutPadsAndVerticalShapes)
{
    QStyleOptionTab tab = tabOption(QTabBar::RoundedNorth);
    QRect text;
    QRect icon;
    tab.leftButtonSize = QSize(10, 8);
    tab.rightButtonSize = QSize(-3, 8);
    style()->tabLayout(&tab, nullptr, &text, &icon);
    // The left button pushes the text to 4 + 10 + 4 = 18. The negative width on the right reserves
    // nothing, so the text still ends at column 95 and is 78 wide.
    EXPECT_EQ(text, QRect(18, -6, 78, 42));

    // Negative sizes count as none; the pads never drop below 2.
    tab.leftButtonSize = QSize(-20, -20);
    tab.rightButtonSize = QSize(-20, 5);
    // At a quarter of the scale the pad of 4 would shrink to 1, which brings the lower limit of 2
    // into play on both sides.
    KestoStyleTestAccess::setStyleScale(0.25);
    style()->tabLayout(&tab, nullptr, &text, &icon);
    EXPECT_EQ(text.left(), 2);
    EXPECT_EQ(text.right(), 99 - 2);
    // The vertical cases below expect scale-1 numbers, so the scale has to go back here and not
    // only in TearDown.
    KestoStyleTestAccess::setStyleScale(1.0);

    // Vertical tabs are laid out transposed at the origin and not mirrored.
    QStyleOptionTab west = tabOption(QTabBar::RoundedWest, QRect(10, 50, 30, 100));
    west.direction = Qt::RightToLeft;
    west.leftButtonSize = QSize(8, 10);
    style()->tabLayout(&west, nullptr, &text, &icon);
    // The 30 x 100 tab is laid out as 100 x 30 at (0, 0), and its place at (10, 50) is dropped.
    // Along the tab it is the button's height of 10 that counts, again giving 18; mirroring would
    // have given 4.
    EXPECT_EQ(text, QRect(18, -6, 78, 42));

    QStyleOptionTab south = tabOption(QTabBar::TriangularSouth);
    style()->tabLayout(&south, nullptr, &text, &icon);
    // Triangular tabs have a vertical space of 6 instead of 12, so the text reaches only 3 pixels
    // above and below: 30 + 6 = 36.
    EXPECT_EQ(text, QRect(4, -3, 92, 36));
}

// An uninstalled style at its own scale: the vertical space follows that scale, the pads
// the application's.
TEST_F(ModernBasics, TabLayoutMixesOwnAndApplicationScale)
{
    ModernStyle own;
    QStyleOptionTab tab = tabOption(QTabBar::RoundedNorth);
    QRect text;
    QRect icon;
    own.tabLayout(&tab, nullptr, &text, &icon);
    EXPECT_EQ(text, QRect(4, -6, 92, 42));


    // Give a style object scale 2 while it is installed, then take it back from the
    // application (unparented, Qt does not delete it) and install another at scale 1.
    auto* doubled = new ModernStyle;
    applyStyle(doubled, 1.0);
    KestoStyleTestAccess::setStyleScale(2.0);
    // The order matters: the parent must be cleared before the next style is installed, or the
    // application would delete this object during the exchange and the pointer would dangle.
    doubled->setParent(nullptr);
    applyStyle(createStyle(QStringLiteral("ModernStyle")), 1.0);
    // Ownership is taken only after the exchange, when the application has let go. From here on
    // the unique_ptr is what deletes the style.
    const std::unique_ptr<ModernStyle> owned(doubled);
    ASSERT_NE(installed(), doubled);
    // The case only means something while the two scales differ, so they are asserted first: 2 for
    // the object and 1 for the application.
    ASSERT_EQ(doubled->scale(), 2.0);
    ASSERT_EQ(currentStyleScale(), 1.0);
    doubled->tabLayout(&tab, nullptr, &text, &icon);
    // The pads stay at 4, from scale 1, while the vertical space doubles to 24: y is -12 and the
    // height 30 + 24 = 54. With both at 2, x would be 8, as ScaleAboveOne shows.
    EXPECT_EQ(text, QRect(4, -12, 92, 54));
}

TEST_F(ModernBasics, ScaleAboveOne)
{
    QPushButton button(QStringLiteral("OK"));
    QStyleOptionButton option;
    const auto big = withProperty("kestoShape", QStringLiteral("ScrollBig"));
    const auto over = withProperty("kestoShape", QStringLiteral("ScrollOver"));

    KestoStyleTestAccess::setStyleScale(1.5);
    // The minimum slider length is 25, 37 and 51 at scales 1, 1.5 and 2. It is not simply 25 times
    // the scale, so it cannot be derived from the scale-1 value.
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_ScrollBarSliderMin), 37);
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, big.get()), 19);
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, over.get()), 16);

    KestoStyleTestAccess::setStyleScale(2.0);
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_ScrollBarSliderMin), 51);
    // Not all metrics grow with the scale: the title bar without a widget stays at 30 and custom
    // 16 at 233, while custom 19 doubles from 40 to 80.
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_TitleBarHeight), 30);
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_TabBarIconSize), 12);
    EXPECT_EQ(installed()->pixelMetric(custom(1)), 20);
    EXPECT_EQ(installed()->pixelMetric(custom(12)), 65);
    EXPECT_EQ(installed()->pixelMetric(custom(16)), 233);
    EXPECT_EQ(installed()->pixelMetric(custom(19)), 80);
    // The horizontal addition doubles from 30 to 60, so 100 becomes 160. The height is 49, one
    // less than twice 25.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_PushButton, &option, {100, 16}, &button), QSize(160, 49));
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_SizeGripSize), 2 * 21 - 5);
    QStyleOptionTab tab = tabOption(QTabBar::RoundedNorth);
    // Unlike the uninstalled style above, pads and vertical space both follow scale 2 here: 100 -
    // 2 x 8 = 84 wide and 30 + 24 = 54 high.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabBarTabText, &tab), QRect(8, -12, 84, 54));
}

TEST_F(ModernBasics, PolishBoldHoverAndUnbold)
{
    QPushButton button(QStringLiteral("OK"));
    installed()->polish(&button);
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
    installed()->unpolish(&button);
    // Unpolish does not undo everything. The bold weight stays on the button, while the hover
    // attribute is taken away.
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    EXPECT_FALSE(button.testAttribute(Qt::WA_Hover));

    QPushButton plain(QStringLiteral("OK"));
    // Set before polish, because that is when the style chooses the weight. Setting it on a button
    // that is already polished would not by itself change the font.
    plain.setProperty("unBoldFont", true);
    installed()->polish(&plain);
    EXPECT_EQ(plain.font().weight(), QFont::Normal);

    QTreeView tree;
    installed()->polish(&tree);
    EXPECT_TRUE(tree.testAttribute(Qt::WA_Hover));
    installed()->unpolish(&tree);
    // Tree views and tool buttons keep the hover attribute after unpolish, unlike push buttons.
    EXPECT_TRUE(tree.testAttribute(Qt::WA_Hover));

    QToolButton tool;
    installed()->polish(&tool);
    installed()->unpolish(&tool);
    EXPECT_TRUE(tool.testAttribute(Qt::WA_Hover));

    QSpinBox spin;
    installed()->polish(&spin);
    EXPECT_EQ(spin.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(spin.font().weight(), QFont::Bold);
    installed()->unpolish(&spin);
    // The alignment is put back to the left on unpolish, whereas polish had centred the text.
    EXPECT_EQ(spin.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

TEST_F(ModernBasics, PolishTopBar)
{
    for (const auto& [name, grey] : {std::pair{"ModernStyle", 215}, std::pair{"ModernGray", 74}}) {
        applyStyle(createStyle(QLatin1String(name)), 0);
        QFrame frame;
        // Shape, shadow and margins are first given values other than those expected, since a new
        // QFrame already has NoFrame and Plain and the checks would then pass without any polish.
        frame.setFrameStyle(QFrame::Box | QFrame::Raised);
        frame.setContentsMargins(3, 3, 3, 3);
        frame.setProperty("kestoShape", QStringLiteral("TopBar"));
        installed()->polish(&frame);
        EXPECT_EQ(frame.frameShape(), QFrame::NoFrame) << name;
        EXPECT_EQ(frame.frameShadow(), QFrame::Plain) << name;
        EXPECT_EQ(frame.contentsMargins(), QMargins()) << name;
        EXPECT_TRUE(frame.autoFillBackground()) << name;
        // Qt picks the palette group by window activity and enabled state. Checking all three
        // makes sure the bar keeps its colour when the window loses focus or the frame is
        // disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(frame.palette().color(group, QPalette::Window), QColor(grey, grey, grey)) << name;
        }
    }
}

TEST_F(ModernBasics, PolishGivesNamedIcons)
{
    QToolButton tool;
    tool.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    installed()->polish(&tool);
    EXPECT_FALSE(tool.icon().isNull());

    QToolButton shaped;
    shaped.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    shaped.setProperty("kestoShape", QStringLiteral("ToolButton"));
    shaped.setProperty("kestoIconSize", QSize(20, 20));
    installed()->polish(&shaped);
    // Besides the icon, a tool button with this shape also takes its icon size from a property,
    // which has to be set before polish.
    EXPECT_EQ(shaped.iconSize(), QSize(20, 20));

    QToolButton own;
    own.setIcon(squareIcon(8));
    own.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    // The cache key changes when an icon is replaced. An equal key afterwards shows that an icon
    // set by the program wins over the one named in the property.
    const qint64 before = own.icon().cacheKey();
    installed()->polish(&own);
    EXPECT_EQ(own.icon().cacheKey(), before);
}

TEST_F(ModernBasics, PolishRescalesOnlyTheWidgetItself)
{
    KestoStyleTestAccess::setStyleScale(2.0);
    QWidget parent;
    parent.setMinimumSize(50, 20);
    auto* child = new QWidget(&parent);
    child->setMinimumSize(10, 10);
    installed()->polish(&parent);
    EXPECT_EQ(parent.minimumSize(), QSize(100, 40));
    // Qt polishes the child separately when its turn comes. If polishing the parent scaled it too,
    // its 10 x 10 would be multiplied twice.
    EXPECT_EQ(child->minimumSize(), QSize(10, 10));
}

TEST_F(ModernBasics, ApplicationPolishPreloadsTheArrowsOfTheInstalledStyle)
{
    applyStyle(createStyle(QStringLiteral("ModernGray")), 0);
    for (const char* tint : {"normal", "checked", "disabled"}) {
        QPixmap arrow;
        // find only looks up and does not load, so a hit means that the arrow was in the cache
        // before this line. The key is the resource path including the tint, and painting code has
        // to use the same form to benefit.
        EXPECT_TRUE(QPixmapCache::find(
            QStringLiteral(":/Styles/ModernGray/components/arrow_down-%1.svg").arg(QLatin1String(tint)), &arrow))
            << tint;
        EXPECT_EQ(arrow.size(), QSize(9, 6));
    }
}

void click(QWidget* widget, QPoint at)
{
    // The point is in widget coordinates and the global position is worked out from it. sendEvent
    // delivers at once and doesn't take ownership, so the events can live on the stack and the
    // value has settled when click returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The pressed-buttons argument is NoButton because the left button is already up at this
    // moment. The release also ends the auto-repeat that a press on a spin button starts.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A spin box without its arrow draws no buttons, so its frame strip must not step it.
TEST_F(ModernBasics, SpinBoxClicksOnlyStepThroughADrawnButton)
{
    QSpinBox spin;
    spin.setRange(0, 10);
    // The value starts in the middle of the range, so an unwanted step in either direction would
    // show. The click at x = 1 falls in the strip left of the edit field, which begins at 2.
    spin.setValue(5);
    spin.resize(80, 23);
    spin.show();
    click(&spin, QPoint(1, spin.height() / 2));
    EXPECT_EQ(spin.value(), 5);

    QSpinBox arrow;
    // Set before show, so that the style already knows about the arrow when the box is first laid
    // out and drawn.
    arrow.setProperty("SpinBoxDownArrow", true);
    arrow.setRange(0, 10);
    arrow.setValue(5);
    arrow.resize(80, 23);
    arrow.show();
    QStyleOptionSpinBox option;
    option.initFrom(&arrow);
    option.rect = arrow.rect();
    option.frame = true;
    const QRect down = installed()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &arrow);
    // ASSERT, because the centre of an invalid rectangle is no place to click and the check after
    // it would say nothing.
    ASSERT_TRUE(down.isValid());
    click(&arrow, down.center());
    EXPECT_EQ(arrow.value(), 4);
}

TEST_F(ModernBasics, SpinBoxRectanglesAndHitTest)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 80, 23);
    option.frame = true;
    // Both lambdas capture the option by reference, so the later change to right to left is seen
    // by them without building a new option.
    auto rect = [&](QStyle::SubControl sc, const QWidget* w) {
        return installed()->subControlRect(QStyle::CC_SpinBox, &option, sc, w);
    };
    auto hit = [&](QPoint p, const QWidget* w) {
        return installed()->hitTestComplexControl(QStyle::CC_SpinBox, &option, p, w);
    };
    EXPECT_EQ(rect(QStyle::SC_SpinBoxEditField, nullptr), QRect(2, 0, 76, 21));
    // Without the arrow, both button rectangles cover the whole box. They can't be used to tell
    // where a click lands, and the hit test below must answer frame or edit field instead.
    EXPECT_EQ(rect(QStyle::SC_SpinBoxUp, nullptr), option.rect);
    EXPECT_EQ(rect(QStyle::SC_SpinBoxDown, nullptr), option.rect);
    EXPECT_EQ(hit(QPoint(1, 11), nullptr), QStyle::SC_SpinBoxFrame);
    EXPECT_EQ(hit(QPoint(40, 11), nullptr), QStyle::SC_SpinBoxEditField);
    // The edit field is 23 - 2 = 21 high, so it ends at row 20 and row 22 belongs to the frame.
    EXPECT_EQ(hit(QPoint(40, 22), nullptr), QStyle::SC_SpinBoxFrame);

    const auto arrow = withProperty("SpinBoxDownArrow", true);
    EXPECT_TRUE(rect(QStyle::SC_SpinBoxUp, arrow.get()).isEmpty());
    // The button is a 23-pixel square that starts at 63 and runs past the right edge of the
    // 80-pixel box. Mirrored, it therefore starts left of the box: 80 - 63 - 23 = -6.
    EXPECT_EQ(rect(QStyle::SC_SpinBoxDown, arrow.get()), QRect(63, 0, 23, 23));
    EXPECT_EQ(rect(QStyle::SC_SpinBoxEditField, arrow.get()), QRect(8, 0, 54, 21));
    EXPECT_EQ(hit(QPoint(70, 11), arrow.get()), QStyle::SC_SpinBoxDown);
    EXPECT_EQ(hit(QPoint(20, 11), arrow.get()), QStyle::SC_SpinBoxEditField);
    EXPECT_EQ(hit(QPoint(2, 11), arrow.get()), QStyle::SC_SpinBoxFrame);
    option.direction = Qt::RightToLeft;
    EXPECT_EQ(rect(QStyle::SC_SpinBoxDown, arrow.get()), QRect(-6, 0, 23, 23));
}

TEST_F(ModernBasics, NullWidgetReadsEveryPropertyAsFalse)
{
    QStyleOptionSlider vertical = scrollBar(QRect(0, 0, 12, 200), 0, 100, 10);
    // Both side borders count as present without a widget, so the thickness is the full 12 instead
    // of the 10 or 11 of the property cases.
    EXPECT_EQ(installed()->sizeFromContents(QStyle::CT_ScrollBar, &vertical, {}, nullptr), QSize(12, 25));
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, nullptr), 12);
    QStyleOptionHeader header;
    header.rect = QRect(0, 0, 50, 20);
    // The common label inside the 3-pixel header margin, 1 narrower on each side.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_HeaderLabel, &header, nullptr), QRect(4, 3, 42, 14));
    QWidget parent;
    parent.setProperty("noDownBorder", true);
    QWidget child(&parent);
    // The property sits on the parent and is still found through the child. It moves the top from
    // 3 up to -1 and leaves the bottom edge where it was: 3 + 14 = -1 + 18.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_HeaderLabel, &header, &child), QRect(4, -1, 42, 18));
}

// The states of a control must be told apart on screen.
TEST_F(ModernBasics, SkinsDifferPairwise)
{
    // Collects 5 x 4 + 4 x 4 + 3 = 39 names. Images are added in the same order, so one index
    // serves both lists when a pair turns out equal.
    QStringList names;
    for (const char* kind : {"checkbox-normal", "checkbox-checked", "checkbox-partial", "radiobutton-normal",
                             "radiobutton-checked"}) {
        for (const char* variant : {"", "-hovered", "-clicked", "-disabled"}) {
            names << QStringLiteral("skin/%1%2.svg").arg(QLatin1String(kind), QLatin1String(variant));
        }
    }
    for (const char* button : {"closew", "maxw", "minw", "restoresize"}) {
        for (const char* variant : {"", "-hovered", "-clicked", "-disabled"}) {
            names << QStringLiteral("skin/top-icon-%1-normal%2.svg").arg(QLatin1String(button), QLatin1String(variant));
        }
    }
    for (const char* tint : {"normal", "checked", "disabled"}) {
        names << QStringLiteral("components/arrow_down-%1.svg").arg(QLatin1String(tint));
    }
    std::vector<QImage> images;
    for (const QString& name : names) {
        QSvgRenderer renderer(QStringLiteral(":/Styles/ModernStyle/") + name);
        // Stops at the first file that cannot be read. Otherwise it would leave an empty image,
        // and the comparison would report a misleading pair.
        ASSERT_TRUE(renderer.isValid()) << name.toStdString();
        QImage image(16, 16, QImage::Format_ARGB32);
        // A new QImage has undefined contents. Without this fill, leftover memory around a small
        // drawing could make two equal pictures look different.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Drawn at the natural size and not stretched to 16 x 16, so a 9 x 6 arrow keeps its size
        // and anything beyond 16 pixels is cut off.
        renderer.render(&painter, QRectF(QPointF(0, 0), renderer.defaultSize()));
        images.push_back(image);
    }
    for (size_t a = 0; a < images.size(); ++a) {
        // Starting after a compares each pair once and no image with itself: 39 x 38 / 2 = 741
        // comparisons.
        for (size_t b = a + 1; b < images.size(); ++b) {
            EXPECT_NE(images[a], images[b]) << names[int(a)].toStdString() << " = " << names[int(b)].toStdString();
        }
    }
}

TEST_F(ModernBasics, GrayFolderHoldsNoSkins)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/Styles/ModernGray/Standard.palette")));
    EXPECT_FALSE(QDir(QStringLiteral(":/Styles/ModernGray/skin")).exists());
    // The counterpart to the line above: it shows that a skin folder is found by this kind of path
    // when it exists, so the missing one is not just the result of a mistyped path.
    EXPECT_TRUE(QDir(QStringLiteral(":/Styles/ModernStyle/skin")).exists());
}

} // namespace
