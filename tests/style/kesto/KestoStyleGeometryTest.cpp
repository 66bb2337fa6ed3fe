// Geometry of the installed KestoStyle: metrics, hints, sizes, rectangles, hit tests,
// spacing, standard icons and item text. Scale 2 is reached through the test seam, because
// the offscreen screen caps the real scale at 1, where mixing up the scales goes unseen.

#include "KestoStyleTestSupport.h"

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCommonStyle>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Kesto::Style;

namespace {

using KestoGeometry = KestoStyleFixture;

// Makes a bare widget whose only distinguishing mark is the dynamic property kestoShape, which the
// style reads to pick a variant. The widget has no parent and is never shown.
QWidget* shaped(const char* shape)
{
    // The list keeps each widget for the rest of the run, so a caller may pass the pointer on
    // without owning or deleting it. Every call adds a new widget, even for a shape asked for
    // before.
    static QList<QWidget*> keep;
    auto* w = new QWidget;
    w->setProperty("kestoShape", QString::fromLatin1(shape));
    keep << w;
    return w;
}

// Fills a slider option by hand, so the layout can be tested without a live QSlider or QScrollBar.
// The same option type serves CC_ScrollBar and CC_Slider. Ticks, direction and inversion keep Qt's
// defaults until the caller changes them.
QStyleOptionSlider sliderOption(Qt::Orientation orientation, const QRect& rect, int minimum,
                                int maximum, int value, int pageStep = 10)
{
    QStyleOptionSlider option;
    option.rect = rect;
    option.orientation = orientation;
    option.state = QStyle::State_Enabled;
    // The orientation is stored twice, as a field and as a state flag. Both have to agree, or code
    // reading the one would lay the control out differently from code reading the other.
    if (orientation == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    option.minimum = minimum;
    option.maximum = maximum;
    // The position (where the handle is drawn) and the value are set alike, as for a slider that
    // is not being dragged.
    option.sliderPosition = value;
    option.sliderValue = value;
    option.pageStep = pageStep;
    option.singleStep = 1;
    return option;
}

// ---------------------------------------------------------------------------------------
// Pixel metrics at s = 1 and s = 2

struct MetricRow
{
    // Printed when the row fails, since the query itself cannot name the metric.
    const char* what;
    // Deferred rather than stored as a number, so that the metric is asked for after the scale has
    // been set.
    std::function<int()> query;
    int atOne;
    int atTwo;
};

// With the default arguments a metric is asked for without option or widget, a case of its own for
// several metrics: the tab's horizontal space is 24 then, but 6 for an option with empty text.
int pm(QStyle::PixelMetric metric, const QStyleOption* option = nullptr,
       const QWidget* widget = nullptr)
{
    return installed()->pixelMetric(metric, option, widget);
}

// Builds the table of metrics with their expected values at both scales. The test calls it once
// for each scale, so the rows are built twice while the static widgets below are shared.
std::vector<MetricRow> metricRows()
{
    // Function statics are built on the first call. At namespace scope they would be built before
    // main, when no QApplication can exist yet, and creating a QWidget then aborts.
    static QMenu menu;
    static QWidget window;
    // Declared after its parent so that it is destroyed first. In the other order the window's
    // destructor would delete a child that was not allocated with new.
    static QWidget child(&window);
    // Carries both a shape and an explicit icon size. The shape "Other" alone gives 21, but the
    // row expects 24, so the property has to win over the shape; for 20 x 24 the answer is 24, not
    // 20.
    static QWidget* iconSized = [] {
        auto* w = shaped("Other");
        w->setProperty("kestoIconSize", QSize(20, 24));
        return w;
    }();

    // Doubling is not the rule for every row, so do not derive the last column from the one before
    // it. Layout margins stay at 11 and 9, scroll bar extents come out odd (15 and 29), the size
    // grip goes from 16 to 74, and custom metrics 22 and 23 grow fourfold, as 71 to 284.
    return {
        {"ButtonMargin", [] { return pm(QStyle::PM_ButtonMargin); }, 6, 12},
        {"DefaultFrameWidth", [] { return pm(QStyle::PM_DefaultFrameWidth); }, 2, 4},
        {"DefaultFrameWidth QMenu", [] { return pm(QStyle::PM_DefaultFrameWidth, nullptr, &menu); }, 1, 2},
        {"MaximumDragDistance", [] { return pm(QStyle::PM_MaximumDragDistance); }, -1, -1},
        {"ScrollBarExtent", [] { return pm(QStyle::PM_ScrollBarExtent); }, 15, 29},
        {"ScrollBarExtent Midi",
         [] { return pm(QStyle::PM_ScrollBarExtent, nullptr, shaped("ScrollMidi")); }, 11, 21},
        {"ScrollBarExtent Mini",
         [] { return pm(QStyle::PM_ScrollBarExtent, nullptr, shaped("ScrollMini")); }, 7, 13},
        {"ScrollBarSliderMin", [] { return pm(QStyle::PM_ScrollBarSliderMin); }, 19, 37},
        {"SliderControlThickness", [] { return pm(QStyle::PM_SliderControlThickness); }, 6, 12},
        {"SliderThickness", [] { return pm(QStyle::PM_SliderThickness); }, 8, 16},
        {"SliderLength", [] { return pm(QStyle::PM_SliderLength); }, 26, 52},
        {"SliderTickmarkOffset below",
         [] {
             // Not const like the option of the next slider row, because the tick position has to
             // be set on it. The offset of 12 returns in the height of a ticked slider, 8 + 2 * 12
             // = 32.
             auto option = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 20), 0, 10, 0);
             option.tickPosition = QSlider::TicksBelow;
             return pm(QStyle::PM_SliderTickmarkOffset, &option);
         },
         12, 24},
        {"SliderSpaceAvailable 200",
         [] {
             // The space left for the handle to travel is the length minus the handle: 200 - 26 =
             // 174 at scale 1 and 200 - 52 = 148 at scale 2. The rectangle itself is not scaled.
             const auto option = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 20), 0, 10, 0);
             return pm(QStyle::PM_SliderSpaceAvailable, &option);
         },
         174, 148},
        {"TabBarTabVSpace none", [] { return pm(QStyle::PM_TabBarTabVSpace); }, 2, 4},
        {"TabBarTabVSpace rounded",
         [] {
             QStyleOptionTab tab;
             tab.shape = QTabBar::RoundedNorth;
             return pm(QStyle::PM_TabBarTabVSpace, &tab);
         },
         6, 12},
        {"TabBarTabVSpace triangular",
         [] {
             // The triangular shape expects one pixel more than the rounded one at scale 1 and two
             // more at scale 2, so the difference is scaled too.
             QStyleOptionTab tab;
             tab.shape = QTabBar::TriangularNorth;
             return pm(QStyle::PM_TabBarTabVSpace, &tab);
         },
         7, 14},
        {"TabBarTabHSpace empty text",
         [] {
             // A default tab option has no text. That is a different case from passing no option
             // at all, which the next row expects to give 24.
             QStyleOptionTab tab;
             return pm(QStyle::PM_TabBarTabHSpace, &tab);
         },
         6, 12},
        {"TabBarTabHSpace no option", [] { return pm(QStyle::PM_TabBarTabHSpace); }, 24, 48},
        {"TitleBarHeight", [] { return pm(QStyle::PM_TitleBarHeight); }, 30, 60},
        {"IndicatorWidth", [] { return pm(QStyle::PM_IndicatorWidth); }, 12, 24},
        {"SizeGripSize", [] { return pm(QStyle::PM_SizeGripSize); }, 16, 74},
        {"ButtonIconSize", [] { return pm(QStyle::PM_ButtonIconSize); }, 16, 32},
        {"SmallIconSize none", [] { return pm(QStyle::PM_SmallIconSize); }, 16, 32},
        {"SmallIconSize ToolType",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, shaped("ToolType")); }, 29, 58},
        {"SmallIconSize Other",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, shaped("Other")); }, 21, 42},
        {"SmallIconSize None shape",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, shaped("None")); }, 21, 42},
        {"SmallIconSize empty shape",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, shaped("")); }, 16, 32},
        {"SmallIconSize case-sensitive",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, shaped("tooltype")); }, 21, 42},
        {"SmallIconSize kestoIconSize",
         [] { return pm(QStyle::PM_SmallIconSize, nullptr, iconSized); }, 24, 48},
        {"ToolBarFrameWidth", [] { return pm(QStyle::PM_ToolBarFrameWidth); }, 2, 4},
        {"ToolBarFrameWidth TopBar",
         [] { return pm(QStyle::PM_ToolBarFrameWidth, nullptr, shaped("TopBar")); }, 0, 0},
        {"LayoutLeftMargin window",
         [] { return pm(QStyle::PM_LayoutLeftMargin, nullptr, &window); }, 11, 11},
        {"LayoutLeftMargin child",
         [] { return pm(QStyle::PM_LayoutLeftMargin, nullptr, &child); }, 9, 9},
        {"LayoutLeftMargin State_Window",
         [] {
             // The state flag alone is enough for the window margin: the widget passed along is
             // the child, which gets 9 in the row before.
             QStyleOption option;
             option.state = QStyle::State_Window;
             return pm(QStyle::PM_LayoutLeftMargin, &option, &child);
         },
         11, 11},
        {"TabBarBaseOverlap", [] { return pm(QStyle::PM_TabBarBaseOverlap); }, 2, 2},
        {"DockWidgetFrameWidth", [] { return pm(QStyle::PM_DockWidgetFrameWidth); }, 1, 1},
        {"Custom 16", [] { return pm(QStyle::PixelMetric(QStyle::PM_CustomBase + 16)); }, 133, 266},
        {"Custom 22", [] { return pm(QStyle::PixelMetric(QStyle::PM_CustomBase + 22)); }, 71, 284},
        {"Custom 23", [] { return pm(QStyle::PixelMetric(QStyle::PM_CustomBase + 23)); }, 64, 256},
        {"Custom 27", [] { return pm(QStyle::PixelMetric(QStyle::PM_CustomBase + 27)); }, 82, 164},
        {"Custom 28", [] { return pm(QStyle::PixelMetric(QStyle::PM_CustomBase + 28)); }, 0, 0},
        {"Custom 4 flag on",
         [] {
             // FlagOn1 gives its scaled pixel while the flag is set, whereas FlagOff1 in the next
             // row gives 0 for the same option.
             FlagComplexOption option;
             option.flag = 1;
             return pm(CustomMetric::FlagOn1, &option);
         },
         1, 2},
        {"Custom 5 flag on",
         [] {
             FlagComplexOption option;
             option.flag = 1;
             return pm(CustomMetric::FlagOff1, &option);
         },
         0, 0},
        {"Custom 7 flag off",
         [] {
             // The flag keeps its default here, and FlagOff2 then gives the scaled pixel that
             // FlagOff1 withholds when the flag is set.
             FlagComplexOption option;
             return pm(CustomMetric::FlagOff2, &option);
         },
         1, 2},
    };
}

TEST_F(KestoGeometry, PixelMetricsAtBothScales)
{
    for (const double scale : {1.0, 2.0}) {
        // Has to come before the queries. The installed style object stays the same, so this also
        // shows that the metrics follow the current scale instead of values fixed when the style
        // was made.
        KestoStyleTestAccess::setStyleScale(scale);
        for (const MetricRow& row : metricRows()) {
            EXPECT_EQ(row.query(), scale == 1.0 ? row.atOne : row.atTwo)
                << row.what << " at s = " << scale;
        }
    }
}

// The expected values fit 14, 10 and 6 times the scale with the lowest bit set. At 1.5 the
// products 21, 15 and 9 are odd already and stay as they are, while adding 1 would give 22, 16 and
// 10. Scales 1 and 2 cannot tell these two rules apart, because their products are even.
TEST_F(KestoGeometry, ScrollBarExtentKeepsItsLowBitAtOneAndAHalf)
{
    KestoStyleTestAccess::setStyleScale(1.5);
    EXPECT_EQ(pm(QStyle::PM_ScrollBarExtent), 21);
    EXPECT_EQ(pm(QStyle::PM_ScrollBarExtent, nullptr, shaped("ScrollMidi")), 15);
    EXPECT_EQ(pm(QStyle::PM_ScrollBarExtent, nullptr, shaped("ScrollMini")), 9);
}

TEST_F(KestoGeometry, TitleBarHeightFollowsAWidgetsFont)
{
    QWidget widget;
    QFont font = widget.font();
    font.setPixelSize(60);
    widget.setFont(font);
    const int spacing = QFontMetrics(font).lineSpacing();
    // Without a widget the height is 30. Only a line taller than that shows that the answer comes
    // from the widget's font, so the test stops if the font turns out smaller.
    ASSERT_GT(spacing, 30);
    EXPECT_EQ(pm(QStyle::PM_TitleBarHeight, nullptr, &widget), spacing);
}

// The flag metrics need the option type that holds the flag. Given a plain option, a bare complex
// option or none, the style has to leave the answer to QCommonStyle. The bare complex option is
// the telling case: it has no flag field, so treating it as the larger type would read past its
// end.
TEST_F(KestoGeometry, CustomMetricsWithTheWrongOptionAnswerLikeQCommonStyle)
{
    QCommonStyle common;
    QStyleOption plain;
    QStyleOptionComplex complex;
    for (int n = 4; n <= 7; ++n) {
        const auto metric = QStyle::PixelMetric(QStyle::PM_CustomBase + n);
        EXPECT_EQ(pm(metric, &plain), common.pixelMetric(metric, &plain)) << n;
        EXPECT_EQ(pm(metric, &complex), common.pixelMetric(metric, &complex)) << n;
        EXPECT_EQ(pm(metric), common.pixelMetric(metric)) << n;
    }
}

// ---------------------------------------------------------------------------------------
// Hints and spacing

TEST_F(KestoGeometry, StyleHints)
{
    // The hints come back as plain integers, here the values of Qt enums and flags. For example 33
    // is AlignLeft (1) with AlignTop (32), and 5 is TextSelectableByMouse (1) with
    // LinksAccessibleByMouse (4).
    QStyle* style = installed();
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolButton_PopupDelay), 400);
    EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonLayout), 2);
    EXPECT_EQ(style->styleHint(QStyle::SH_MessageBox_TextInteractionFlags), 5);
    EXPECT_EQ(style->styleHint(QStyle::SH_FormLayoutFormAlignment), 33);
    EXPECT_EQ(style->styleHint(QStyle::SH_FormLayoutLabelAlignment), 2);
    EXPECT_EQ(style->styleHint(QStyle::SH_FormLayoutWrapPolicy), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_FormLayoutFieldGrowthPolicy), 1);
    EXPECT_EQ(style->styleHint(QStyle::SH_DitherDisabledText), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_EtchDisabledText), 0);

    // The popup hint depends on the option: 1 for a combo box that cannot be edited and 0 for an
    // editable one. With no option the style cannot know, and the answer is 0 as well.
    QStyleOptionComboBox combo;
    combo.editable = false;
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &combo), 1);
    combo.editable = true;
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &combo), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
}

TEST_F(KestoGeometry, WindowFrameMaskRoundsTheTopCorners)
{
    QStyleOption plain;
    plain.rect = QRect(0, 0, 10, 10);
    QStyleHintReturnMask mask;
    EXPECT_EQ(installed()->styleHint(QStyle::SH_WindowFrame_Mask, &plain, nullptr, &mask), 1);

    // The rectangles of a QRegion do not overlap, so the sum of their areas is the number of
    // pixels in the mask. Of 100 pixels, three are cut at each top corner and one at each bottom
    // corner: 100 - 8 = 92.
    int count = 0;
    for (const QRect& r : mask.region) {
        count += r.width() * r.height();
    }
    EXPECT_EQ(count, 92);
    for (const QPoint& missing : {QPoint(0, 0), QPoint(1, 0), QPoint(8, 0), QPoint(9, 0),
                                  QPoint(0, 1), QPoint(9, 1), QPoint(0, 9), QPoint(9, 9)}) {
        EXPECT_FALSE(mask.region.contains(missing)) << missing.x() << "," << missing.y();
    }
    // These three lie right beside the missing pixels. Together with the count they pin down the
    // exact outline, so a corner cut in another shape of equal area fails.
    EXPECT_TRUE(mask.region.contains(QPoint(2, 0)));
    EXPECT_TRUE(mask.region.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.region.contains(QPoint(1, 9)));

    QStyleOptionTitleBar title;
    title.rect = QRect(0, 0, 10, 10);
    QStyleHintReturnMask titleMask;
    // Filled beforehand so that an empty region afterwards proves that the style cleared it. A
    // region left untouched would still hold these 25 pixels.
    titleMask.region = QRegion(0, 0, 5, 5);
    installed()->styleHint(QStyle::SH_WindowFrame_Mask, &title, nullptr, &titleMask);
    EXPECT_TRUE(titleMask.region.isEmpty());

    // Callers may leave out the return data. The hint still answers 1 and must not write through
    // the null pointer.
    EXPECT_EQ(installed()->styleHint(QStyle::SH_WindowFrame_Mask, &plain), 1);
}

TEST_F(KestoGeometry, LayoutSpacingFirstMatchingRuleWins)
{
    using CT = QSizePolicy;
    struct Row
    {
        // The two controls in layout order, left then right or top then bottom.
        CT::ControlType c1, c2;
        Qt::Orientation o;
        int expected;
    };
    // Several pairs fit more than one rule. A check box beside a label gives 6, whereas two check
    // boxes side by side give 8, so the label has to be looked at first. The orientation matters
    // too: a check box above a radio button gets 2. The last row, a line edit beside a combo box,
    // has none of the special controls and gets 6.
    const Row rows[] = {
        {CT::Label, CT::CheckBox, Qt::Horizontal, 6},
        {CT::CheckBox, CT::Label, Qt::Horizontal, 6},
        {CT::RadioButton, CT::RadioButton, Qt::Vertical, 1},
        {CT::CheckBox, CT::RadioButton, Qt::Vertical, 2},
        {CT::CheckBox, CT::CheckBox, Qt::Horizontal, 8},
        {CT::PushButton, CT::LineEdit, Qt::Horizontal, 10},
        {CT::PushButton, CT::LineEdit, Qt::Vertical, 9},
        {CT::LineEdit, CT::ButtonBox, Qt::Vertical, 11},
        {CT::LineEdit, CT::GroupBox, Qt::Vertical, 11},
        {CT::LineEdit, CT::RadioButton, Qt::Horizontal, 8},
        {CT::LineEdit, CT::ComboBox, Qt::Horizontal, 6},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(installed()->layoutSpacing(row.c1, row.c2, row.o), row.expected)
            << row.c1 << " " << row.c2 << " " << row.o;
    }
}

// ---------------------------------------------------------------------------------------
// Content sizes

QSize sizeOf(QStyle::ContentsType type, const QStyleOption* option, QSize contents,
             const QWidget* widget = nullptr)
{
    // The size may depend on the widget as well as on the option, so a test about shape or button
    // text has to pass the widget.
    return installed()->sizeFromContents(type, option, contents, widget);
}

TEST_F(KestoGeometry, ContentSizesAtBothScales)
{
    QPushButton ok(QStringLiteral("OK"));
    QStyleOptionButton button;
    QStyleOptionComboBox combo;
    QStyleOptionProgressBar bar;
    // Orientation field and state flag are both set, as in sliderOption, so the bar is horizontal
    // whichever of them is read.
    bar.orientation = Qt::Horizontal;
    bar.state |= QStyle::State_Horizontal;
    auto vertical = sliderOption(Qt::Vertical, QRect(0, 0, 15, 100), 0, 10, 0);
    auto ticked = sliderOption(Qt::Horizontal, QRect(0, 0, 100, 10), 0, 10, 0);
    ticked.tickPosition = QSlider::TicksBothSides;

    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        const bool one = scale == 1.0;
        // The contents stay 20 wide at both scales while the result goes from 50 to 100. Margins
        // of 30 that doubled would give 20 + 60 = 80, so 50 is a scaled minimum width that wins
        // over contents plus margins.
        EXPECT_EQ(sizeOf(QStyle::CT_PushButton, &button, QSize(20, 10), &ok),
                  one ? QSize(50, 19) : QSize(100, 37));
        EXPECT_EQ(sizeOf(QStyle::CT_ComboBox, &combo, QSize(40, 10)).height(), one ? 19 : 39);
        EXPECT_EQ(sizeOf(QStyle::CT_ProgressBar, &bar, QSize(40, 10)).height(), one ? 19 : 37);
        // The length leaves room for two buttons and the shortest slider: 2 * 15 + 19 = 49 at
        // scale 1 and 2 * 29 + 37 = 95 at scale 2. The contents size of 1 x 1 plays no part.
        EXPECT_EQ(sizeOf(QStyle::CT_ScrollBar, &vertical, QSize(1, 1)),
                  one ? QSize(15, 49) : QSize(29, 95));
        QStyleOption grip;
        // Width and height grow differently, 15 to 30 but 16 to 37, so the grip is not square at
        // either scale.
        EXPECT_EQ(sizeOf(QStyle::CT_SizeGrip, &grip, QSize(1, 1)),
                  one ? QSize(15, 16) : QSize(30, 37));
        // Slider thickness plus a tick offset on each side: 8 + 2 * 12 = 32, then 16 + 2 * 24 =
        // 64. The contents height of 10 is not what the ticks are added to, as that would give 34.
        EXPECT_EQ(sizeOf(QStyle::CT_Slider, &ticked, QSize(100, 10)).height(), one ? 32 : 64);
        // The splitter is the exception in this test: it ignores both the contents and the scale.
        EXPECT_EQ(sizeOf(QStyle::CT_Splitter, &grip, QSize(9, 9)), QSize(3, 3));
    }
}

TEST_F(KestoGeometry, PushButtonMarginsFollowTheShape)
{
    QPushButton left(QStringLiteral("Go"));
    left.setProperty("kestoShape", QStringLiteral("PushLeft"));
    QStyleOptionButton option;
    // Contents of 60 make the result larger than the minimum width of 50, so the margins show: 21
    // for the PushLeft shape and 20 for the button without shape and text below.
    EXPECT_EQ(sizeOf(QStyle::CT_PushButton, &option, QSize(60, 10), &left).width(), 81);
    QPushButton empty;
    EXPECT_EQ(sizeOf(QStyle::CT_PushButton, &option, QSize(60, 10), &empty).width(), 80);
}

TEST_F(KestoGeometry, ShapedToolButtonsAreSizedByTheirIcon)
{
    QPixmap pixmap(40, 30);
    pixmap.fill(Qt::blue);
    QToolButton button;
    button.setProperty("kestoShape", QStringLiteral("ToolType"));
    button.setIcon(QIcon(pixmap));
    QStyleOptionToolButton option;
    // The 5 x 5 contents are ignored in favour of the icon's 40 x 30 pixels. The option stays at
    // its defaults throughout the test, so icon, popup mode and text can only be read from the
    // widget.
    EXPECT_EQ(sizeOf(QStyle::CT_ToolButton, &option, QSize(5, 5), &button), QSize(40, 30));
    button.setPopupMode(QToolButton::MenuButtonPopup);
    // The menu part adds 12 pixels to the width and nothing to the height.
    EXPECT_EQ(sizeOf(QStyle::CT_ToolButton, &option, QSize(5, 5), &button), QSize(52, 30));

    QToolButton bare;
    bare.setProperty("kestoShape", QStringLiteral("None"));
    bare.setIconSize(QSize(17, 19));
    // Without an icon to measure, the button's icon size setting is used instead.
    EXPECT_EQ(sizeOf(QStyle::CT_ToolButton, &option, QSize(5, 5), &bare), QSize(17, 19));
    // Text ends the special treatment: a button with text is sized by QCommonStyle, although its
    // shape is unchanged.
    bare.setText(QStringLiteral("Text"));
    QCommonStyle common;
    EXPECT_EQ(sizeOf(QStyle::CT_ToolButton, &option, QSize(5, 5), &bare),
              common.sizeFromContents(QStyle::CT_ToolButton, &option, QSize(5, 5), &bare));
    // This button still has its icon and menu popup, so the shape is the only reason for the
    // fallback. Having a shape is not enough; it has to be one that is sized by its icon.
    button.setProperty("kestoShape", QStringLiteral("TopBar"));
    EXPECT_EQ(sizeOf(QStyle::CT_ToolButton, &option, QSize(5, 5), &button),
              common.sizeFromContents(QStyle::CT_ToolButton, &option, QSize(5, 5), &button));
}

TEST_F(KestoGeometry, SpinBoxWidthFitsFourDigits)
{
    QStyleOptionSpinBox spin;
    spin.frame = true;
    spin.rect = QRect(0, 0, 80, 20);
    // Measured with the option's own font metrics, so the expected width holds for whatever font
    // the test machine has.
    const int t = spin.fontMetrics.horizontalAdvance(QStringLiteral("1000"));
    // Edit fields of t + 17 and t + 2 pixels for the two trial widths.
    EXPECT_EQ(sizeOf(QStyle::CT_SpinBox, &spin, QSize(0, 10)), QSize(std::max(21, t + 22), 19));
    // A width that already fits the digits is only given its 21 pixels for frame and buttons: 200
    // + 21 = 221.
    EXPECT_EQ(sizeOf(QStyle::CT_SpinBox, &spin, QSize(200, 10)).width(), 221);
}

TEST_F(KestoGeometry, HeaderSectionsAreSizedWithoutTheirIcons)
{
    QStyleOptionHeader header;
    header.text = QStringLiteral("Name");
    header.rect = QRect(0, 0, 100, 20);
    // Taken before the icon is set on the same option. The icon of 64 x 64 is taller than a line
    // of text at usual font sizes, so counting it would show in the result.
    const QSize without = sizeOf(QStyle::CT_HeaderSection, &header, QSize());
    QPixmap large(64, 64);
    large.fill(Qt::red);
    header.icon = QIcon(large);
    EXPECT_EQ(sizeOf(QStyle::CT_HeaderSection, &header, QSize()), without);
}

TEST_F(KestoGeometry, MenuItemHeightFollowsTheFont)
{
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Open");
    item.font = QApplication::font();
    // With no room reserved for icons, the expected width is just contents and padding: 40 + 14 +
    // 6 = 60.
    item.maxIconWidth = 0;
    const QFontMetrics fm(item.font);
    const QSize size = sizeOf(QStyle::CT_MenuItem, &item, QSize(40, 10));
    EXPECT_EQ(size.height(), fm.height() + 6);
    EXPECT_EQ(size.width(), 40 + 14 + 6);

    item.menuItemType = QStyleOptionMenuItem::Separator;
    // A separator may carry a title. Without text it is only a line, 2 pixels high whatever the
    // font.
    item.text.clear();
    EXPECT_EQ(sizeOf(QStyle::CT_MenuItem, &item, QSize(40, 10)).height(), 2);
}

// ---------------------------------------------------------------------------------------
// Rectangles at s = 1

QRect sub(QStyle::ComplexControl control, const QStyleOptionComplex& option,
          QStyle::SubControl subControl, const QWidget* widget = nullptr)
{
    // Without a widget the style sees no shape, so the plain layout is returned.
    return installed()->subControlRect(control, &option, subControl, widget);
}

TEST_F(KestoGeometry, SpinBoxAndComboRectangles)
{
    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 100, 20);
    spin.frame = true;
    // The two buttons are 19 wide and share the height of 20 equally. The edit field starts after
    // a frame of 1 and ends at x = 80, right before the buttons: 100 - 1 - 19 = 80.
    EXPECT_EQ(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxUp), QRect(81, 0, 19, 10));
    EXPECT_EQ(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxDown), QRect(81, 10, 19, 10));
    EXPECT_EQ(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxEditField), QRect(1, 1, 80, 18));
    spin.buttonSymbols = QAbstractSpinBox::NoButtons;
    EXPECT_TRUE(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxUp).isNull());
    EXPECT_TRUE(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxDown).isNull());
    // With the buttons gone the field takes their place and keeps only the frame: 100 - 2 = 98.
    EXPECT_EQ(sub(QStyle::CC_SpinBox, spin, QStyle::SC_SpinBoxEditField), QRect(1, 1, 98, 18));

    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 120, 22);
    // The edit field stays 2 pixels from the frame and from the arrow, which starts at 101: 101 -
    // 2 - 2 = 97.
    EXPECT_EQ(sub(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxEditField), QRect(2, 2, 97, 18));
    EXPECT_EQ(sub(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxArrow), QRect(101, 0, 19, 22));
    combo.direction = Qt::RightToLeft;
    EXPECT_EQ(sub(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxArrow), QRect(0, 0, 19, 22));
}

// The popup grows with its widest label, which an item's own font (Qt::FontRole) can widen
// past what the combo box's font gives, in both style families.
TEST_F(KestoGeometry, ComboPopupWidensForAnItemsOwnFont)
{
    for (const char* name : {"KestoStyle", "ModernStyle"}) {
        SCOPED_TRACE(name);
        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order, and the window takes the combo box with it.
        const ScopedStyle style(name);
        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->addItems(
            {QStringLiteral("Linear"), QStringLiteral("Bicubic (sharper)"), QStringLiteral("Ease")});
        // Narrower than every label, so that the labels, not the box, size the popup.
        combo->setGeometry(0, 0, 40, 20);
        window.resize(200, 40);
        window.show();
        // Measures the popup by opening it. Events are processed before the width is read so that
        // pending layout is done, and the popup is hidden again so that the next call sizes it
        // afresh.
        const auto popupWidth = [combo] {
            combo->showPopup();
            QApplication::processEvents();
            const int width = combo->view()->window()->width();
            combo->hidePopup();
            return width;
        };
        // Has to be measured before the item gets its own font, because it is the base for the
        // comparison.
        const int plain = popupWidth();

        const QString widest = combo->itemText(1);
        QFont big = combo->font();
        big.setBold(true);
        // A font is sized either in points or in pixels, and pointSizeF() is -1 for one sized in
        // pixels. Doubling that would give a size that QFont rejects, leaving the text hardly
        // wider.
        if (big.pointSizeF() > 0) {
            big.setPointSizeF(2 * big.pointSizeF());
        } else {
            big.setPixelSize(2 * big.pixelSize());
        }
        combo->setItemData(1, big, Qt::FontRole);
        const int grown = QFontMetrics(big).horizontalAdvance(widest)
                        - combo->fontMetrics().horizontalAdvance(widest);
        // Guards against a font that has no larger or bold version. With almost no growth the last
        // check would pass even if the item's font were ignored.
        ASSERT_GT(grown, 20);
        // At least the growth of the label, not exactly that, since margins may grow with the font
        // as well.
        EXPECT_GE(popupWidth() - plain, grown);
    }
}

TEST_F(KestoGeometry, ScrollBarLayout)
{
    auto bar = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), 0, 100, 0);
    struct Row
    {
        QStyle::SubControl control;
        QRect expected;
    };
    // Each button is 15 wide, which leaves a groove of 200 - 30 = 170. The slider has the minimum
    // length of 19, as a share of 170 * 10 / 110 would be only about 15. The two page areas meet
    // under its middle at 15 + 19 / 2 = 24, so they overlap the slider instead of stopping at its
    // ends.
    const Row enabled[] = {
        {QStyle::SC_ScrollBarSubLine, QRect(0, 0, 15, 15)},
        {QStyle::SC_ScrollBarAddLine, QRect(185, 0, 15, 15)},
        {QStyle::SC_ScrollBarSlider, QRect(15, 0, 19, 15)},
        {QStyle::SC_ScrollBarSubPage, QRect(15, 0, 9, 15)},
        {QStyle::SC_ScrollBarAddPage, QRect(24, 0, 161, 15)},
        {QStyle::SC_ScrollBarGroove, QRect(15, 0, 170, 15)},
    };
    for (const Row& row : enabled) {
        EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, row.control), row.expected) << row.control;
    }

    // A disabled bar has no slider, and the page areas then split the groove evenly: 170 / 2 = 85
    // each, meeting at x = 100.
    bar.state &= ~QStyle::State_Enabled;
    EXPECT_TRUE(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSlider).isNull());
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSubPage), QRect(15, 0, 85, 15));
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarAddPage), QRect(100, 0, 85, 15));

    bar.state |= QStyle::State_Enabled;
    // With this shape the add-line button takes one more pixel at its left edge, and the add-page
    // area gives it up: 24 + 160 = 184, where the button now starts.
    QWidget* over = shaped("ScrollOver");
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarAddLine, over),
              QRect(184, 0, 16, 15));
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarAddPage, over),
              QRect(24, 0, 160, 15));

    // Unlike the slider in SliderLayout, the scroll bar is mirrored here, so the sub-line button
    // moves to the right end at 200 - 15 = 185.
    bar.direction = Qt::RightToLeft;
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSubLine), QRect(185, 0, 15, 15));
}

TEST_F(KestoGeometry, ScrollBarHitTestFindsTheSliderOverThePageAreas)
{
    auto bar = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), 0, 100, 0);
    QStyle* style = installed();
    // (20, 7) lies in the slider and in the sub-page area under it.
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(20, 7)),
              QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(100, 7)),
              QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(5, 7)),
              QStyle::SC_ScrollBarSubLine);

    // The first point lies in the handle and in the groove that runs beneath it, so the handle has
    // to win. The second is past the handle, which ends at x = 25.
    auto slider = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 8), 0, 100, 0);
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_Slider, &slider, QPoint(10, 4)),
              QStyle::SC_SliderHandle);
    EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_Slider, &slider, QPoint(100, 4)),
              QStyle::SC_SliderGroove);
}

TEST_F(KestoGeometry, SliderLayout)
{
    auto slider = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 8), 0, 100, 0);
    // The groove spans the full length and is centred in the height: (8 - 6) / 2 = 1. At the
    // maximum the handle's left edge is at 200 - 26 = 174.
    EXPECT_EQ(sub(QStyle::CC_Slider, slider, QStyle::SC_SliderGroove), QRect(0, 1, 200, 6));
    EXPECT_EQ(sub(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle), QRect(0, 0, 26, 8));
    slider.sliderPosition = 100;
    EXPECT_EQ(sub(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle), QRect(174, 0, 26, 8));
    // Not mirrored: the direction is already in the slider position.
    slider.direction = Qt::RightToLeft;
    EXPECT_EQ(sub(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle), QRect(174, 0, 26, 8));

    auto ticked = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 32), 0, 100, 0);
    ticked.tickPosition = QSlider::TicksBothSides;
    // With ticks on both sides the height of 32 gives the same positions as the unticked 30 below.
    // Plain centring would put the handle at (32 - 8) / 2 = 12 and the groove at 13, so both sit
    // one pixel higher.
    EXPECT_EQ(sub(QStyle::CC_Slider, ticked, QStyle::SC_SliderGroove), QRect(0, 12, 200, 6));
    EXPECT_EQ(sub(QStyle::CC_Slider, ticked, QStyle::SC_SliderHandle), QRect(0, 11, 26, 8));

    auto tall = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 30), 0, 100, 0);
    EXPECT_EQ(sub(QStyle::CC_Slider, tall, QStyle::SC_SliderGroove), QRect(0, 12, 200, 6));
    EXPECT_EQ(sub(QStyle::CC_Slider, tall, QStyle::SC_SliderHandle), QRect(0, 11, 26, 8));
}

TEST_F(KestoGeometry, ColorControlRectanglesUseTheApplicationScale)
{
    QStyleOptionComplex complex;
    complex.rect = QRect(100, 100, 10, 10); // ignored
    QStyleOption plain;
    // Turns a number into a custom sub-element, counted from Qt's base for custom values.
    const auto se = [](int n) { return QStyle::SubElement(QStyle::SE_CustomBase + n); };

    EXPECT_EQ(installed()->subElementRect(se(1), &complex), QRect(2, 3, 39, 39));
    EXPECT_EQ(installed()->subElementRect(se(10), &complex), QRect(24, 0, 14, 14));
    // These elements need a complex option. A plain one or none gives a null rectangle for all ten
    // of them.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(installed()->subElementRect(se(n), &plain).isNull()) << n;
        EXPECT_TRUE(installed()->subElementRect(se(n), nullptr).isNull()) << n;
    }

    KestoStyleTestAccess::setStyleScale(2.0);
    EXPECT_EQ(installed()->subElementRect(se(1), &complex), QRect(4, 6, 78, 78));
    EXPECT_EQ(installed()->subElementRect(se(5), &complex), QRect(84, 2, 25, 22));
    // The pair option is accepted as well, not only a bare complex option. Its rectangle has sides
    // of 14 even at scale 2.
    ColorPairOption pair;
    EXPECT_EQ(installed()->subElementRect(CustomElement::SmallAux, &pair), QRect(48, 0, 14, 14));

    // Another style object than the application's: p stays the application style's.
    KestoStyle other;
    EXPECT_EQ(other.subElementRect(se(1), &complex), QRect(4, 6, 78, 78));
}

TEST_F(KestoGeometry, TabWidgetContentsWithoutAFrameLineIsThePane)
{
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(0, 0, 200, 100);
    frame.tabBarSize = QSize(60, 20);
    frame.lineWidth = 0;
    // The pane is QCommonStyle's, which depends on the style's own metrics.
    QRect pane = installed()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame);
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame), pane);
    // The pane is asked for again after this change because it may depend on the line width; the
    // old rectangle could be the wrong base for the insets.
    frame.lineWidth = 1;
    pane = installed()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame);
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame),
              pane.adjusted(2, 2, -2, -2));
    // For this shape only the top edge moves, by one pixel, instead of two pixels on every side.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame,
                                          shaped("ScrollOver")),
              pane.adjusted(0, 1, 0, 0));
}

TEST_F(KestoGeometry, TabTextLeavesRoomForTheSideButtons)
{
    QStyleOptionTab tab;
    tab.shape = QTabBar::RoundedNorth;
    tab.rect = QRect(0, 0, 120, 24);
    tab.text = QStringLiteral("Tab");
    // hpad = 24 / 2 = 12 beats the padding of 4 on both ends.
    const QRect text = installed()->subElementRect(QStyle::SE_TabBarTabText, &tab);
    EXPECT_EQ(text.left(), 12);
    // QRect::right() is the last pixel inside, 119 for a width of 120, so the same padding of 12
    // ends the text at 107.
    EXPECT_EQ(text.right(), 119 - 12);

    tab.leftButtonSize = QSize(16, 16);
    const QRect withButton = installed()->subElementRect(QStyle::SE_TabBarTabText, &tab);
    // The text starts after the button with a padding of 4 on each side of it: 4 + 16 + 4 = 24,
    // which exceeds the 12 used without a button.
    EXPECT_EQ(withButton.left(), 16 + 2 * 4);
    const QRect button = installed()->subElementRect(QStyle::SE_TabBarTabLeftButton, &tab);
    EXPECT_EQ(button.left(), 4);
    EXPECT_EQ(button.size(), QSize(16, 16));

    KestoStyleTestAccess::setStyleScale(2.0);
    // The padding scales but the button does not, as its size comes from the option in pixels.
    EXPECT_EQ(installed()->subElementRect(QStyle::SE_TabBarTabLeftButton, &tab).left(), 8);
}

TEST_F(KestoGeometry, GroupBoxLabelFollowsTheBoldFont)
{
    QWidget widget;
    QStyleOptionGroupBox group;
    group.rect = QRect(0, 0, 200, 100);
    group.text = QStringLiteral("Settings");
    group.textAlignment = Qt::AlignLeft;
    group.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    QFont bold = widget.font();
    bold.setWeight(75);
    const QFontMetrics fm(bold);
    // The label is measured with a trailing space, which leaves a gap between the text and the
    // frame line, and without the mnemonic's ampersand, which is not drawn.
    const int tw = fm.size(Qt::TextShowMnemonic, group.text + QLatin1Char(' ')).width();
    EXPECT_EQ(sub(QStyle::CC_GroupBox, group, QStyle::SC_GroupBoxLabel, &widget),
              QRect(8, 0, tw, fm.height()));

    group.subControls |= QStyle::SC_GroupBoxCheckBox;
    // The spacing is asked of the style instead of written as a number. With a spacing of 6, for
    // example, d would be 6 + 12 - 1 = 17 and the label would start at 8 + 17 - 2 = 23.
    const int d = installed()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 12 - 1;
    EXPECT_EQ(sub(QStyle::CC_GroupBox, group, QStyle::SC_GroupBoxCheckBox, &widget),
              QRect(8, (fm.height() - 12) / 2, 12, 12));
    // Both ends are shifted by the same d - 2, so the label keeps its width tw and only makes room
    // for the check box.
    EXPECT_EQ(sub(QStyle::CC_GroupBox, group, QStyle::SC_GroupBoxLabel, &widget),
              QRect(QPoint(8 + d - 2, 0), QPoint(8 + tw + d - 1 - 2, fm.height() - 1)));
}

// ---------------------------------------------------------------------------------------
// Extremes: these run clean under the sanitizer build

TEST_F(KestoGeometry, ScrollBarOverTheWholeIntRange)
{
    // The range from INT_MIN to INT_MAX spans 2^32 - 1 steps, which no int can hold. The layout
    // has to compute in a wider type, or the subtraction overflows. The checks ask only for what
    // must hold at any position: a slider of minimum length or more, inside the groove.
    const int sliderMin = pm(QStyle::PM_ScrollBarSliderMin);
    for (const int value : {INT_MIN, 0, INT_MAX}) {
        auto bar = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), INT_MIN, INT_MAX, value, 1);
        const QRect slider = sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSlider);
        const QRect groove = sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarGroove);
        EXPECT_GE(slider.width(), sliderMin) << value;
        EXPECT_TRUE(groove.contains(slider)) << value;
    }
    // The page step is added to the range in the slider's proportion, and with INT_MAX the sum
    // exceeds even 32 unsigned bits.
    auto bar = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), INT_MIN, INT_MAX, 0, INT_MAX);
    const QRect slider = sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarSlider);
    EXPECT_TRUE(sub(QStyle::CC_ScrollBar, bar, QStyle::SC_ScrollBarGroove).contains(slider));
}

TEST_F(KestoGeometry, ScrollBarWithDegeneratePagesOrLength)
{
    // A page step of 0 gives the minimum slider; minus the range is laid out like an
    // empty range, the slider filling the groove.
    auto zero = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), 0, 100, 50, 0);
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, zero, QStyle::SC_ScrollBarSlider).width(), 19);
    // Range plus page step is 100 - 100 = 0 here, which would be the divisor when the slider's
    // share is worked out.
    auto negative = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), 0, 100, 50, -100);
    EXPECT_EQ(sub(QStyle::CC_ScrollBar, negative, QStyle::SC_ScrollBarSlider),
              QRect(15, 0, 170, 15));
    auto wide = sliderOption(Qt::Horizontal, QRect(0, 0, 200, 15), INT_MIN, INT_MAX, 0, INT_MIN);
    // The rectangle is not looked at. The call is there so that the sanitizer sees the arithmetic
    // with the most negative page step.
    EXPECT_NO_FATAL_FAILURE(sub(QStyle::CC_ScrollBar, wide, QStyle::SC_ScrollBarSlider));

    // Narrower than its two buttons: nothing sensible to show, but nothing breaks.
    auto narrow = sliderOption(Qt::Horizontal, QRect(0, 0, 20, 15), INT_MIN, INT_MAX, 7, 3);
    for (const auto control : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarSubPage,
                               QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarGroove}) {
        EXPECT_FALSE(sub(QStyle::CC_ScrollBar, narrow, control).isValid()) << control;
    }
    // Takes the same extremes through a real scroll bar, painting included, at a width below even
    // one button. Nothing is compared; it only has to finish.
    QScrollBar real(Qt::Horizontal);
    real.setRange(INT_MIN, INT_MAX);
    real.setPageStep(0);
    real.resize(10, 15);
    QImage image(10, 15, QImage::Format_ARGB32_Premultiplied);
    real.render(&image);
}

// ---------------------------------------------------------------------------------------
// Icons and text

QImage imageOf(const QIcon& icon, int side = 32)
{
    // QImage comparison also looks at the format, so both sides are brought to the same size and
    // format and differ only where their pixels do.
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(KestoGeometry, StandardIconsComeFromTheStyleFolder)
{
    QPushButton button;
    const QIcon warning = installed()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &button);
    ASSERT_FALSE(warning.isNull());
    // The expected icon is loaded by its name, so the test compares what is drawn, not the icon
    // objects, which may differ while showing the same.
    EXPECT_EQ(imageOf(warning), imageOf(iconByName(QStringLiteral("std/MessageBoxWarning"),
                                                   QSize(-1, -1))));
    EXPECT_EQ(button.property("kestoIcon").toString(), QStringLiteral("std/MessageBoxWarning"));

    QCommonStyle common;
    // An icon that the style has no name for comes from QCommonStyle and has to leave the property
    // from the first call as it was.
    EXPECT_EQ(imageOf(installed()->standardIcon(QStyle::SP_DesktopIcon, nullptr, &button)),
              imageOf(common.standardIcon(QStyle::SP_DesktopIcon)));
    // Only a named icon is written back.
    EXPECT_EQ(button.property("kestoIcon").toString(), QStringLiteral("std/MessageBoxWarning"));

    QWidget plain;
    EXPECT_FALSE(installed()->standardIcon(QStyle::SP_ArrowBack, nullptr, &plain).isNull());
    // A property that was never set reads as an invalid QVariant, so this tells nothing written
    // apart from an empty name written.
    EXPECT_FALSE(plain.property("kestoIcon").isValid());
}

TEST_F(KestoGeometry, DisabledIconsAreGreyedOnlyWhenTheTextIs)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(200, 30, 30));
    QStyleOption option;
    // The two groups get the same text colour first, which means that disabled text does not look
    // different; the icon then has to stay unchanged too.
    option.palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    option.palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    const QPixmap same = installed()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    EXPECT_EQ(same.toImage(), pixmap.toImage());

    option.palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    const QPixmap greyed = installed()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    // Both sides are converted because images of different formats compare as unequal. Without
    // that the check could pass although no pixel was greyed.
    EXPECT_NE(greyed.toImage().convertToFormat(QImage::Format_ARGB32),
              pixmap.toImage().convertToFormat(QImage::Format_ARGB32));
}

// Gives a fresh white image each time. It serves as drawing surface and also as the picture of
// nothing drawn.
QImage canvas()
{
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST_F(KestoGeometry, ItemTextIsDrawnOnePixelHigher)
{
    const QRect rect(10, 10, 100, 20);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));

    QImage styled = canvas();
    {
        QPainter p(&styled);
        installed()->drawItemText(&p, rect, Qt::AlignLeft | Qt::AlignVCenter, palette, true,
                                  QStringLiteral("Text"), QPalette::WindowText);
    }
    QImage plain = canvas();
    {
        // The painter lives in its own block so that it has finished before the image is compared.
        QPainter p(&plain);
        p.setPen(QColor(200, 0, 0));
        // Only the top edge moves up, so the rectangle becomes 21 high. Centred text moves by half
        // of that before rounding, top-aligned text by the full pixel.
        p.drawText(rect.adjusted(0, -1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Text"));
    }
    EXPECT_EQ(styled, plain);
    // Two blank images would be equal as well, for instance if no font could be loaded, so the
    // text must have left a mark.
    EXPECT_NE(styled, canvas());

    QImage empty = canvas();
    {
        QPainter p(&empty);
        // An empty text has to leave the image untouched.
        installed()->drawItemText(&p, rect, Qt::AlignLeft, palette, true, QString(),
                                  QPalette::WindowText);
    }
    EXPECT_EQ(empty, canvas());
}

// A member of the family that asks for etched disabled text.
class EtchingStyle : public KestoStyle
{
public:
    // Changes a single hint and passes the others on. It takes effect only because the drawing
    // code asks through the virtual styleHint; testing a constant there would bypass it.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override
    {
        return hint == SH_EtchDisabledText ? 1
                                           : KestoStyle::styleHint(hint, option, widget, returnData);
    }
};

TEST_F(KestoGeometry, DisabledItemTextIsEtchedOnlyForStylesThatAskForIt)
{
    const QRect rect(10, 10, 100, 20);
    QPalette palette = QApplication::palette();
    // A decoy colour: if the style took the text colour from the palette although no role is
    // given, the result would differ from the expected images.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(20, 20, 20));
    palette.setColor(QPalette::Light, QColor(0, 0, 250));
    const auto drawn = [&](const QStyle& style) {
        QImage image = canvas();
        QPainter p(&image);
        p.setPen(QColor(0, 160, 0));
        // Drawn as disabled and without a text role, so the pen set above decides the colour of
        // the text itself.
        style.drawItemText(&p, rect, Qt::AlignLeft, palette, false, QStringLiteral("Text"));
        return image;
    };
    QImage etched = canvas();
    {
        QPainter p(&etched);
        // The etching is a copy in the palette's Light colour, one pixel right and down. It has to
        // be drawn first, since the real text must cover it where they overlap.
        p.setPen(QColor(0, 0, 250));
        p.drawText(QRectF(rect.adjusted(0, -1, 0, 0)).translated(1, 1), Qt::AlignLeft,
                   QStringLiteral("Text"));
        p.setPen(QColor(0, 160, 0));
        p.drawText(rect.adjusted(0, -1, 0, 0), Qt::AlignLeft, QStringLiteral("Text"));
    }
    EtchingStyle etching;
    EXPECT_EQ(drawn(etching), etched);

    // The base style answers 0 to the etching hint, so the same call leaves just the text in the
    // pen's colour.
    KestoStyle plain;
    QImage expected = canvas();
    {
        QPainter p(&expected);
        p.setPen(QColor(0, 160, 0));
        p.drawText(rect.adjusted(0, -1, 0, 0), Qt::AlignLeft, QStringLiteral("Text"));
    }
    EXPECT_EQ(drawn(plain), expected);
}

} // namespace
