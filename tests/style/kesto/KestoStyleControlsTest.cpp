// Control elements of the installed KestoStyle, checked on the pixels they leave behind:
// real widgets grabbed offscreen where a widget draws the element, options built by hand
// where a case needs exact geometry or input a widget never produces.

#include "KestoStyleTestSupport.h"

#include "style/StyleFactory.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace Kesto::Style;

namespace {

// Animations are held at their first step so pixels do not depend on timing.
class KestoControls : public KestoStyleFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function that contains it. The macro turns one raised
        // in the base SetUp into a return from here as well, so the step below is not set on a
        // style whose installation failed.
        ASSERT_NO_FATAL_FAILURE(KestoStyleFixture::SetUp());
        // Tests that need another phase set their own step. This call is what lets them assume a
        // start at 0.
        KestoStyleTestAccess::setAnimationStep(kesto(), 0);
    }
};

// The element drawn with its option's rectangle on a transparent image that reaches to the
// rectangle's far corner plus a margin.
QImage drawControl(QStyle::ControlElement element, const QStyleOption& option,
                   const QWidget* widget = nullptr, int margin = 0)
{
    // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1. A
    // rectangle at (10, 10) of 104 x 19 with margin 20 gives 113 + 1 + 20 = 134 by 28 + 1 + 20 =
    // 49. The image starts at (0, 0), so image coordinates equal option coordinates, and the strip
    // above and left of the rectangle can be checked too.
    const QSize size(option.rect.right() + 1 + margin, option.rect.bottom() + 1 + margin);
    // A rectangle without width or height would ask for an empty image. At least one pixel is kept
    // so that there is something to paint on and to inspect.
    return draw(size.expandedTo(QSize(1, 1)),
                [&](QPainter* p) { installed()->drawControl(element, &option, p, widget); });
}

// Drops the colour's alpha so the result can be compared with pixels of a solid fill. Where a
// colour's own transparency matters, compare with rgba() instead, as the splitter test does.
QRgb opaque(const QColor& color)
{
    return color.rgb() | 0xFF000000u;
}

// Extended colours of the installed style, so expectations follow the palette file.
QColor ext(int role)
{
    return kesto()->extendedPalette()->color(role, QColor());
}

// Reads the application palette at the time of the call. The group defaults to Active; the
// separator test asks for Disabled, because that line is mixed from disabled colours even for an
// enabled item.
QColor standard(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return QApplication::palette().color(group, role);
}

// Counts pixels of exactly this colour in the columns [x0, x1).
int countColor(const QImage& image, QRgb color, int x0, int x1)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The column range is clipped to the image, so callers may pass limits beyond it, and an
        // empty range counts 0. Equality includes alpha: softened glyph edges do not count, only
        // pixels that carry the full text colour.
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) {
            count += image.pixel(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Progress bars

struct BarPixel
{
    // Column to probe. The row is fixed at 9, the middle of a bar 19 pixels high, where groove,
    // fill and blocks all show.
    int x;
    int level;
};

TEST_F(KestoControls, DeterminateBarFillsHalfTheTrackWithBlocks)
{
    // Computed the way the style computes them, from the installed palettes.
    const int groove
        = grey(opaque(mixColors(standard(QPalette::Midlight), standard(QPalette::Window), 75)));
    const int fill = grey(opaque(ext(ProgressBarBackground)));
    const int block = grey(opaque(ext(ProgressBarItem)));
    // Later tests use 151, 200 and 106 as plain numbers. Pinning them here makes a palette change
    // show up as one clear failure, and the three differ enough for a probe to tell groove, fill
    // and block apart.
    ASSERT_EQ(groove, 151);
    ASSERT_EQ(fill, 200);
    ASSERT_EQ(block, 106);

    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(50);
    bar.setTextVisible(false);
    bar.resize(104, 19);

    // The 104-pixel bar loses 2 pixels at each end, which leaves a track at x 2..101. Half of its
    // 100 columns are filled, x 2..51. Blocks are 15 wide with a 1-pixel gap: 2..16, gap 17,
    // 18..32, 34..48, and a last block from 50 that is cut off after 51.
    const BarPixel leftToRight[]
        = {{0, groove}, {1, fill}, {2, block}, {17, fill}, {51, block}, {52, fill}, {103, groove}};
    QImage image = grab(bar);
    for (const BarPixel& expected : leftToRight) {
        EXPECT_EQ(grey(image, expected.x, 9), expected.level) << "x " << expected.x;
    }

    // Filled from the right; the gap after the first block is mirrored too.
    bar.setLayoutDirection(Qt::RightToLeft);
    // The same layout counted from the right end: the first block covers 87..101, the gap is 86,
    // and the filled half is 52..101. The last block is cut at 52, so 51 already shows the empty
    // track.
    const BarPixel rightToLeft[] = {{101, block}, {86, fill}, {52, block}, {51, fill}, {2, fill}};
    image = grab(bar);
    for (const BarPixel& expected : rightToLeft) {
        EXPECT_EQ(grey(image, expected.x, 9), expected.level) << "x " << expected.x;
    }

    // An inverted right-to-left bar fills from the left again.
    bar.setInvertedAppearance(true);
    // Two reversals cancel each other, so column 2 carries a block and column 52 is empty, as in
    // the first picture.
    image = grab(bar);
    EXPECT_EQ(grey(image, 2, 9), block);
    EXPECT_EQ(grey(image, 52, 9), fill);
}

// The horizontal case turned upright: the track is rows 2..101 and half of it is rows 52..101.
// Without inversion the blocks start at the bottom, so row 52 is the last filled one and row 51 is
// empty. Inverted, they start at row 2 and the bottom row is left empty.
TEST_F(KestoControls, VerticalBarFillsUpwardUnlessInverted)
{
    QProgressBar bar;
    bar.setOrientation(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setValue(50);
    bar.setTextVisible(false);
    bar.resize(19, 104);
    const int block = grey(opaque(ext(ProgressBarItem)));
    const int fill = grey(opaque(ext(ProgressBarBackground)));

    QImage image = grab(bar);
    EXPECT_EQ(grey(image, 9, 101), block);
    EXPECT_EQ(grey(image, 9, 52), block);
    EXPECT_EQ(grey(image, 9, 51), fill);

    bar.setInvertedAppearance(true);
    image = grab(bar);
    EXPECT_EQ(grey(image, 9, 2), block);
    EXPECT_EQ(grey(image, 9, 101), fill);
}

TEST_F(KestoControls, BusyBarSlidesItsBlockOverTheGrooveBorderAndRepeats)
{
    QProgressBar bar;
    bar.setRange(0, 0);
    bar.setTextVisible(false);
    bar.resize(200, 19);
    bar.show();
    // Set again after show(), so that the first picture belongs to step 0 whatever showing the bar
    // has done to the step.
    KestoStyleTestAccess::setAnimationStep(kesto(), 0);

    // At step 0 the 82-pixel block ends one pixel before the track: only the groove's
    // border and padding columns are covered, and only across the block's height.
    const QImage first = grab(bar);
    // The track begins at x 2, so a block ending just before it covers columns 0 and 1 and hides
    // the groove's border there. Row 0 lies above the block, and the border's 151 is still
    // visible.
    EXPECT_EQ(grey(first, 0, 9), 106);
    EXPECT_EQ(grey(first, 1, 9), 106);
    EXPECT_EQ(grey(first, 2, 9), 200);
    EXPECT_EQ(grey(first, 0, 0), 151);

    // Track 196 + block 82: the slide repeats every 278 steps.
    for (const int k : {0, 40, 150, 277}) {
        KestoStyleTestAccess::setAnimationStep(kesto(), k);
        const QImage a = grab(bar);
        KestoStyleTestAccess::setAnimationStep(kesto(), k + 278);
        EXPECT_EQ(a, grab(bar)) << "step " << k;
    }
    KestoStyleTestAccess::setAnimationStep(kesto(), 100);
    // The repeat check above would also pass for a block that never moves. This comparison rules
    // that out.
    EXPECT_NE(grab(bar), first);

    // The style's own timer moves the block while events are processed.
    KestoStyleTestAccess::setAnimationStep(kesto(), 0);
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    // Waits for at most ten seconds but stops at the first picture that differs, so a slow machine
    // gets time and a fast one does not waste it. During the first second && stops before the
    // grab, so events are processed but nothing is compared.
    while (!moved && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        moved = clock.elapsed() >= 1000 && grab(bar) != first;
    }
    EXPECT_TRUE(moved);
    bar.hide();
}

// The bar is 240 wide, its track x 2..237, and half of those 236 columns end at 2 + 118 = 120.
// That is where the label changes colour: BrightText over the fill, Text over the empty part. The
// text is wide enough to have glyphs on both sides of the split.
TEST_F(KestoControls, LabelIsSplitBetweenBrightTextAndTextWhereTheFillEnds)
{
    const QRgb bright = opaque(standard(QPalette::BrightText));
    const QRgb text = opaque(standard(QPalette::Text));
    // The split can only be seen if the two colours differ, so both levels are pinned before any
    // pixels are counted.
    ASSERT_EQ(grey(bright), 255);
    ASSERT_EQ(grey(text), 10);

    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(50);
    bar.setFormat(QStringLiteral("MMMMMMMMMMMM"));
    bar.setAlignment(Qt::AlignCenter);
    bar.resize(240, 19);

    struct Case
    {
        bool inverted;
        QRgb left;
        QRgb right;
    };
    // Inverting the bar moves the fill to the right half, so the two colours trade sides while the
    // split stays at 120. The zero counts matter as much as the others: they show that neither
    // colour leaks across.
    for (const Case& c : {Case {false, bright, text}, Case {true, text, bright}}) {
        bar.setInvertedAppearance(c.inverted);
        const QImage image = grab(bar);
        // Text pixels of each colour lie only on their side of x = 120.
        EXPECT_GT(countColor(image, c.left, 0, 120), 0) << c.inverted;
        EXPECT_EQ(countColor(image, c.right, 0, 120), 0) << c.inverted;
        EXPECT_GT(countColor(image, c.right, 120, 240), 0) << c.inverted;
        EXPECT_EQ(countColor(image, c.left, 120, 240), 0) << c.inverted;
    }

    // Outside the range the text is drawn once, in one colour.
    auto option = optionOf<QStyleOptionProgressBar>(QRect(0, 0, 240, 19));
    option.minimum = 0;
    option.maximum = 100;
    option.text = QStringLiteral("MMMMMMMMMMMM");
    // 150 of 100 counts as a full bar, so the whole label lies over fill and is BrightText. The
    // -20 further down counts as an empty bar and gives Text throughout.
    option.progress = 150;
    QImage image = drawControl(QStyle::CE_ProgressBarLabel, option);
    EXPECT_GT(countColor(image, bright, 0, 240), 0);
    EXPECT_EQ(countColor(image, text, 0, 240), 0);
    option.progress = -20;
    image = drawControl(QStyle::CE_ProgressBarLabel, option);
    EXPECT_EQ(countColor(image, bright, 0, 240), 0);
    EXPECT_GT(countColor(image, text, 0, 240), 0);

    // A busy bar has no label.
    option.maximum = 0;
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ProgressBarLabel, option)));
}

TEST_F(KestoControls, DegenerateBarsDrawOnlyWhatFitsAndFinish)
{
    // minimum == maximum but not busy: the groove only, and no division by zero.
    QProgressBar flat;
    // Equal limits other than 0 and 0 are a range of length zero, not a busy bar. A share computed
    // as (value - minimum) / (maximum - minimum) would divide by zero here.
    flat.setRange(5, 5);
    flat.setValue(5);
    flat.setTextVisible(false);
    flat.resize(104, 19);
    QImage image = grab(flat);
    EXPECT_EQ(grey(image, 0, 9), 151);
    EXPECT_EQ(countColor(image, opaque(ext(ProgressBarItem)), 0, 104), 0);

    // A bar too thin for a block (a zero step would never end).
    QProgressBar thin;
    thin.setRange(0, 100);
    thin.setValue(50);
    thin.setTextVisible(false);
    // The track loses 2 rows at the top and 2 at the bottom, so a height of 3 leaves 3 - 4 = -1
    // rows. A block takes its width from the track's height, which therefore gives no usable step
    // for the loop over the blocks.
    thin.setFixedSize(104, 3);
    image = grab(thin);
    EXPECT_EQ(countColor(image, opaque(ext(ProgressBarItem)), 0, 104), 0);

    // A reset bar (progress -1) shows its groove only.
    auto option = optionOf<QStyleOptionProgressBar>(QRect(0, 0, 104, 19));
    option.minimum = 0;
    option.maximum = 100;
    option.progress = -1;
    // The contents are an element of their own and must leave the image alone. The full
    // CE_ProgressBar below adds the groove, so its border appears while no block does.
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ProgressBarContents, option)));
    image = drawControl(QStyle::CE_ProgressBar, option);
    EXPECT_EQ(grey(image, 0, 9), 151);
    EXPECT_EQ(countColor(image, opaque(ext(ProgressBarItem)), 0, 104), 0);

    // Nothing at all for a bar without width.
    option.rect = QRect(0, 0, 0, 19);
    option.progress = 50;
    // Painted on a fixed 10 x 19 image. drawControl() would size its image from the empty
    // rectangle, which gives a single column, and strokes further to the right would go unnoticed.
    const QImage none = draw(QSize(10, 19), [&](QPainter* p) {
        installed()->drawControl(QStyle::CE_ProgressBar, &option, p, nullptr);
    });
    EXPECT_TRUE(untouched(none));
}

// The rectangle starts at (10, 10) and the image gets a margin of 20, which leaves room on all
// four sides to see anything painted outside the track.
TEST_F(KestoControls, HandBuiltProgressOutsideTheRangeStaysInTheTrack)
{
    const QRgb block = opaque(ext(ProgressBarItem));
    auto option = optionOf<QStyleOptionProgressBar>(QRect(10, 10, 104, 19));
    option.minimum = 0;
    option.maximum = 100;

    option.progress = 150;
    QImage image = drawControl(QStyle::CE_ProgressBarContents, option, nullptr, 20);
    // The track is x 12..111 and y 12..26 of the bar at (10, 10).
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inTrack = x >= 12 && x <= 111 && y >= 12 && y <= 26;
            if (!inTrack) {
                // A fatal assertion ends the test at the first stray pixel, rather than reporting
                // thousands of them one by one.
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // A full track of 100 columns repeats every 16 pixels from x 12. The seventh block starts at
    // 12 + 6 * 16 = 108 and is cut off after 111, so the last track column is painted.
    EXPECT_EQ(image.pixel(111, 19), block);

    option.progress = -50;
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ProgressBarContents, option, nullptr, 20)));

    // Extreme ranges do not overflow.
    option.minimum = std::numeric_limits<int>::min();
    option.maximum = std::numeric_limits<int>::max();
    option.progress = std::numeric_limits<int>::max();
    image = drawControl(QStyle::CE_ProgressBarContents, option, nullptr, 20);
    EXPECT_EQ(image.pixel(111, 19), block);
    EXPECT_EQ(qAlpha(image.pixel(112, 19)), 0);
}

// At such a scale, sizes can round to zero, and the narrow widths leave no track once the 2-pixel
// insets are taken off. Both could turn a loop step or the length of the animation cycle into
// zero. The test passes when each of the twenty draws returns; no pixels are compared.
TEST_F(KestoControls, BusyBarAtATinyScaleDoesNotFail)
{
    KestoStyleTestAccess::setStyleScale(0.01);
    auto option = optionOf<QStyleOptionProgressBar>(QRect(0, 0, 200, 19));
    option.minimum = 0;
    option.maximum = 0;
    for (const int width : {0, 1, 2, 3, 200}) {
        option.rect = QRect(0, 0, width, 19);
        for (const int step : {0, 1, 7, 1000}) {
            KestoStyleTestAccess::setAnimationStep(kesto(), step);
            draw(QSize(210, 19), [&](QPainter* p) {
                installed()->drawControl(QStyle::CE_ProgressBar, &option, p, nullptr);
            });
        }
    }
    // There is nothing to compare, so this states openly that getting here is the expected result.
    SUCCEED();
}

// The insets are 3 rather than twice 2, so the track is 108 - 6 = 102 wide and 37 - 6 = 31 high,
// and the block width follows that height. The gap doubles from 1 to 2, which gives blocks at
// 3..33, 36..66 and so on.
TEST_F(KestoControls, BlocksAndGapsFollowTheScale)
{
    KestoStyleTestAccess::setStyleScale(2.0);
    auto option = optionOf<QStyleOptionProgressBar>(QRect(0, 0, 108, 37));
    option.minimum = 0;
    option.maximum = 100;
    option.progress = 100;
    const QImage image = drawControl(QStyle::CE_ProgressBarContents, option);
    // i = 2: the track starts at x 3 and rows 3..33; blocks of 31 with 2-pixel gaps.
    const QRgb block = opaque(ext(ProgressBarItem));
    // Just the contents are painted, without the groove beneath them. A gap therefore stays
    // transparent here, where a complete bar would show the groove's fill colour.
    EXPECT_EQ(qAlpha(image.pixel(2, 18)), 0);
    EXPECT_EQ(image.pixel(3, 18), block);
    EXPECT_EQ(image.pixel(33, 18), block);
    EXPECT_EQ(qAlpha(image.pixel(34, 18)), 0);
    EXPECT_EQ(qAlpha(image.pixel(35, 18)), 0);
    EXPECT_EQ(image.pixel(36, 18), block);
    EXPECT_EQ(qAlpha(image.pixel(10, 2)), 0);
    EXPECT_EQ(image.pixel(10, 3), block);
}

// ---------------------------------------------------------------------------------------
// Menus

QStyleOptionMenuItem menuItem(const QString& text, QStyle::State state,
                              QRect rect = QRect(0, 0, 200, 24))
{
    // The state is taken as given: leaving out State_Enabled makes a disabled item. Several tests
    // rely on this to get one that is selected but disabled.
    auto option = optionOf<QStyleOptionMenuItem>(rect, state);
    option.text = text;
    option.font = QApplication::font();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = 0;
    // Width reserved at the right for shortcuts. With a 200-pixel item it puts the border between
    // name and shortcut at x 145, the column that the text tests split at.
    option.tabWidth = 40;
    return option;
}

TEST_F(KestoControls, SelectedMenuItemShowsItsShortcutInHighlightedText)
{
    const QRgb highlight = opaque(ext(MenuItemHighlight));
    // The highlight must be dark and known, because the counts below look for HighlightedText
    // pixels on top of it.
    ASSERT_EQ(highlight, qRgb(81, 81, 91));
    const QRgb white = opaque(standard(QPalette::HighlightedText));

    const auto option
        = menuItem(QStringLiteral("Open\tCtrl+O"), QStyle::State_Enabled | QStyle::State_Selected);
    const QImage image = drawControl(QStyle::CE_MenuItem, option);
    EXPECT_EQ(image.pixel(1, 1), highlight);
    EXPECT_EQ(image.pixel(198, 22), highlight);
    // The text rectangle ends at 200 - 1 - 40 - 15 + 1 = 145; the shortcut starts there.
    EXPECT_GT(countColor(image, white, 0, 145), 0);
    EXPECT_GT(countColor(image, white, 146, 200), 0);

    // Unselected items are drawn in ButtonText on the lighter window colour.
    const auto plain = menuItem(QStringLiteral("Open\tCtrl+O"), QStyle::State_Enabled);
    const QImage unselected = drawControl(QStyle::CE_MenuItem, plain);
    EXPECT_EQ(unselected.pixel(1, 1), opaque(standard(QPalette::Window).lighter(103)));
    // HighlightedText must be absent altogether from an unselected item. This also shows that the
    // background contains none of it, so the counts for the selected item come from text alone.
    EXPECT_EQ(countColor(unselected, white, 0, 200), 0);
    EXPECT_GT(countColor(unselected, opaque(standard(QPalette::ButtonText)), 146, 200), 0);

    // A selected but disabled item keeps the normal fill.
    const auto disabled = menuItem(QStringLiteral("Open"), QStyle::State_Selected);
    EXPECT_EQ(drawControl(QStyle::CE_MenuItem, disabled).pixel(1, 1),
              opaque(standard(QPalette::Window).lighter(103)));
}

TEST_F(KestoControls, MenuItemTextsWithTabsDrawWhereTheyBelong)
{
    const QRgb white = opaque(standard(QPalette::HighlightedText));
    const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;
    struct Case
    {
        const char* text;
        bool left;
        bool right;
    };
    // The tab separates name and shortcut, and either part may be empty. An empty part must not
    // paint anything or push the other one into its place: "\tCtrl+O" still appears on the right,
    // with nothing on the left.
    const Case cases[] = {
        {"", false, false},
        {"Open\t", true, false},
        {"\tCtrl+O", false, true},
        {"\t", false, false},
    };
    for (const Case& c : cases) {
        const QImage image
            = drawControl(QStyle::CE_MenuItem, menuItem(QString::fromLatin1(c.text), selected));
        EXPECT_EQ(countColor(image, white, 0, 145) > 0, c.left) << c.text;
        EXPECT_EQ(countColor(image, white, 146, 200) > 0, c.right) << c.text;
    }
}

// In a row 9 pixels high the line sits at the middle row, 4. It keeps 5 pixels free at each end,
// so it runs from x 5 to x 94 in an item 100 wide, and column 4 shows the plain menu background.
TEST_F(KestoControls, MenuSeparatorIsALineInTheDisabledMix)
{
    const QColor line = mixColors(standard(QPalette::Window, QPalette::Disabled),
                                  standard(QPalette::WindowText, QPalette::Disabled), 50);
    ASSERT_EQ(grey(opaque(line)), 179);
    auto option = menuItem(QString(), QStyle::State_Enabled, QRect(0, 0, 100, 9));
    option.menuItemType = QStyleOptionMenuItem::Separator;
    const QImage image = drawControl(QStyle::CE_MenuItem, option);
    EXPECT_EQ(grey(image, 50, 4), 179);
    EXPECT_EQ(grey(image, 5, 4), 179);
    EXPECT_EQ(grey(image, 94, 4), 179);
    EXPECT_EQ(image.pixel(4, 4), opaque(standard(QPalette::Window).lighter(103)));
    EXPECT_EQ(image.pixel(50, 1), opaque(standard(QPalette::Window).lighter(103)));

    // A titled separator starts its line after the title.
    option.text = QStringLiteral("Group");
    // Measured with the font of the option, so the expected start of the line moves with the
    // system's font instead of being tied to one text width.
    const int tw = QFontMetrics(option.font).horizontalAdvance(option.text);
    const QImage titled = drawControl(QStyle::CE_MenuItem, option);
    // The last column of the title's width must not be part of the line yet; the one after it, 5 +
    // tw, must be. Together they fix the start to the exact pixel, while the far end stays at 94.
    EXPECT_NE(grey(titled, 5 + tw - 1, 4), 179);
    EXPECT_EQ(grey(titled, 5 + tw, 4), 179);
    EXPECT_EQ(grey(titled, 94, 4), 179);
}

TEST_F(KestoControls, CheckedMenuItemsShowTheirMarkAndSubMenusTheirArrow)
{
    auto option = menuItem(QStringLiteral("Wrap"), QStyle::State_Enabled);
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    const QImage checked = drawControl(QStyle::CE_MenuItem, option);
    const QRgb text = opaque(standard(QPalette::Text));
    // The tick lies in its box left of the text, which starts at x 17.
    EXPECT_GT(countColor(checked, text, 0, 16), 0);
    option.checked = false;
    // The same item without its mark has no Text pixels in those columns, so the count above came
    // from the tick and not from the label or the background.
    EXPECT_EQ(countColor(drawControl(QStyle::CE_MenuItem, option), text, 0, 16), 0);

    auto sub = menuItem(QStringLiteral("More"), QStyle::State_Enabled);
    sub.menuItemType = QStyleOptionMenuItem::SubMenu;
    const QImage arrow = drawControl(QStyle::CE_MenuItem, sub);
    // The arrow is looked for in the last 20 of the 200 columns, where neither the short label nor
    // a shortcut is drawn.
    EXPECT_GT(countColor(arrow, opaque(ext(IndicatorArrowBase)), 180, 200), 0);
}

TEST_F(KestoControls, MenuBarItemIsBevelledOnlyWhenSelectedAndEnabled)
{
    const QRgb window = opaque(standard(QPalette::Window));
    auto option = menuItem(QStringLiteral("File"), QStyle::State_Selected, QRect(0, 0, 40, 20));
    const QImage disabled = drawControl(QStyle::CE_MenuBarItem, option);
    // Probes lie on the outer line, on the inner bevel and halfway down both sides, away from the
    // label in the middle. With a bevel present at least some of them would differ from the window
    // colour.
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 1), QPoint(39, 19), QPoint(38, 18),
                            QPoint(0, 10), QPoint(39, 10)}) {
        EXPECT_EQ(disabled.pixel(p), window) << p.x() << "," << p.y();
    }
    option.text.clear();
    const QImage empty = drawControl(QStyle::CE_MenuBarItem, option);
    // Without a label the whole item can be compared: all 800 pixels have to be window colour.
    EXPECT_EQ(countColor(empty, window, 0, 40), 40 * 20);

    option.state |= QStyle::State_Enabled;
    const QImage selected = drawControl(QStyle::CE_MenuBarItem, option);
    // From the outside in: a dark outline at (0, 0), a light inner edge at (1, 1), a darker one at
    // the opposite corner (38, 18), and the unchanged window colour in the middle.
    EXPECT_EQ(selected.pixel(0, 0), opaque(standard(QPalette::Window).darker(178)));
    EXPECT_EQ(selected.pixel(1, 1), opaque(standard(QPalette::Button).lighter(104)));
    // The darkening has to be applied in two calls. Together the factors make 107.1 percent, and
    // darker() takes whole numbers, so a single call could not give the same colour.
    EXPECT_EQ(selected.pixel(38, 18), opaque(standard(QPalette::Button).darker(105).darker(102)));
    EXPECT_EQ(selected.pixel(10, 10), window);
}

// ---------------------------------------------------------------------------------------
// Grips, frames and scroll-bar parts

TEST_F(KestoControls, SizeGripSkinFollowsTheStateAndDisabledWins)
{
    struct Case
    {
        QStyle::State state;
        const char* skin;
    };
    const Case cases[] = {
        {QStyle::State_MouseOver, "skin/statusbar-resizeico-disabled.png"},
        {QStyle::State_MouseOver | QStyle::State_Sunken, "skin/statusbar-resizeico-disabled.png"},
        {QStyle::State_Enabled | QStyle::State_MouseOver, "skin/statusbar-resizeico-hover.png"},
        {QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken,
         "skin/statusbar-resizeico-clicked.png"},
        {QStyle::State_Enabled, "skin/statusbar-resizeico.png"},
    };
    const QRect r(3, 8, 15, 16);
    QList<QImage> seen;
    for (const Case& c : cases) {
        QPixmap skin;
        // Without this check a skin that cannot be loaded would make the expected picture blank,
        // and the comparison below would then pass for an element that draws nothing.
        ASSERT_TRUE(kesto()->skinPixmap(c.skin, skin)) << c.skin;
        // The skin is expected 5 rows above the top of the rectangle, which starts at y 8, while
        // its left edge matches the rectangle's x of 3. Position and content are compared in one
        // go over the full 20 x 25 image.
        const QImage expected
            = draw(QSize(20, 25), [&](QPainter* p) { p->drawPixmap(3, 3, skin); });
        const QImage drawn = draw(QSize(20, 25), [&](QPainter* p) {
            const auto option = optionOf<QStyleOptionSizeGrip>(r, c.state);
            installed()->drawControl(QStyle::CE_SizeGrip, &option, p, nullptr);
        });
        EXPECT_EQ(drawn, expected) << c.skin;
        if (!seen.contains(expected)) {
            seen.append(expected);
        }
    }
    // The four skins differ, so the comparison above tells them apart.
    EXPECT_EQ(seen.size(), 4);
}

TEST_F(KestoControls, ShapedFrameLineWidthFollowsTheScaleUnlessIgnored)
{
    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(1);
    frame.resize(40, 30);

    QImage image = grab(frame);
    EXPECT_EQ(grey(image, 0, 0), 125);
    EXPECT_EQ(grey(image, 1, 1), 230);

    KestoStyleTestAccess::setStyleScale(2.0);
    struct Case
    {
        QVariant ignoreScale;
        // Expected grey at (1, 1), the second pixel inward. It is 125 when the 1-pixel line has
        // been widened to 2 and 230, the frame's background, when it has not.
        int inner;
    };
    // Read as a bool: present but false still scales.
    const Case cases[] = {{QVariant(), 125}, {QVariant(true), 230}, {QVariant(false), 125}};
    for (const Case& c : cases) {
        // Setting an invalid QVariant removes a dynamic property, so the first case covers a frame
        // that does not have the property at all.
        frame.setProperty("IgnoreScale", c.ignoreScale);
        image = grab(frame);
        EXPECT_EQ(grey(image, 0, 0), 125) << c.ignoreScale.toString().toStdString();
        EXPECT_EQ(grey(image, 1, 1), c.inner) << c.ignoreScale.toString().toStdString();
        // Two pixels is the widest the line may become at this scale, whichever case applies.
        EXPECT_EQ(grey(image, 2, 2), 230);
    }
}

TEST_F(KestoControls, ShapedFrameLinesAndShapes)
{
    // Sixteen draws, two shapes by four rectangles by two shadows, that merely have to return.
    // Three of the rectangles have no width, no height or neither, which leaves a line nothing to
    // run along.
    for (const QFrame::Shape shape : {QFrame::HLine, QFrame::VLine}) {
        for (const QRect& r :
             {QRect(0, 0, 30, 0), QRect(0, 0, 0, 30), QRect(0, 0, 0, 0), QRect(0, 0, 30, 30)}) {
            for (const QStyle::State shadow : {QStyle::State_None, QStyle::State_Sunken}) {
                auto option = optionOf<QStyleOptionFrame>(r, QStyle::State_Enabled | shadow);
                option.frameShape = shape;
                option.lineWidth = 1;
                draw(QSize(40, 40), [&](QPainter* p) {
                    installed()->drawControl(QStyle::CE_ShapedFrame, &option, p);
                });
            }
        }
    }
    auto option = optionOf<QStyleOptionFrame>(QRect(0, 0, 30, 30));
    option.frameShape = QFrame::HLine;
    option.lineWidth = 1;
    // A horizontal line is drawn through the middle of its rectangle: row 15 of 30 is painted and
    // row 14 stays transparent, so it is one pixel thick and not blurred over two rows.
    QImage image = drawControl(QStyle::CE_ShapedFrame, option);
    EXPECT_EQ(grey(image, 10, 15), 125);
    EXPECT_EQ(qAlpha(image.pixel(10, 14)), 0);

    option.frameShape = QFrame::NoFrame;
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ShapedFrame, option)));
    option.frameShape = QFrame::Panel;
    // The image starts transparent, so column 0 is the whole left line and column 1 shows that a
    // panel's interior is not filled.
    image = drawControl(QStyle::CE_ShapedFrame, option);
    EXPECT_EQ(grey(image, 0, 10), 125);
    EXPECT_EQ(qAlpha(image.pixel(1, 10)), 0);
}

QStyleOptionSlider scrollBar(Qt::Orientation orientation, QRect rect,
                             Qt::LayoutDirection direction = Qt::LeftToRight)
{
    auto option = optionOf<QStyleOptionSlider>(rect);
    option.orientation = orientation;
    if (orientation == Qt::Horizontal) {
        // The state flag and the orientation field have to agree, as they do in options filled by
        // a real QScrollBar. Code that reads either of them then sees the same bar.
        option.state |= QStyle::State_Horizontal;
    }
    option.direction = direction;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 10;
    option.singleStep = 1;
    // At position 0 the slider touches the decrement button, so in a 200 x 15 bar it begins at x
    // 15.
    option.sliderPosition = 0;
    option.sliderValue = 0;
    return option;
}

// Paints one part of a scroll bar into an image as large as the whole bar, so probes use the bar's
// own coordinates. The option is taken by value because its rectangle is replaced.
QImage drawScrollPart(QStyle::ControlElement element, QStyle::SubControl part,
                      QStyleOptionSlider option)
{
    // The size has to be read first: the next line overwrites the bar's rectangle with that of the
    // part, which is the form in which a control element expects it.
    const QSize size = option.rect.size();
    option.rect = installed()->subControlRect(QStyle::CC_ScrollBar, &option, part, nullptr);
    return draw(size, [&](QPainter* p) { installed()->drawControl(element, &option, p, nullptr); });
}

TEST_F(KestoControls, ScrollBarButtonsAndSliderShareTheGroove)
{
    const int arrow = grey(opaque(ext(SliderArrow)));
    ASSERT_EQ(arrow, 100);
    const auto bar = scrollBar(Qt::Horizontal, QRect(0, 0, 200, 15));

    const QImage sub
        = drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine, bar);
    EXPECT_EQ(grey(sub, 0, 7), 125);
    // The arrow has its tip at x 5 and widens to rows 4..10 at x 8, symmetric about the middle row
    // 7. Column 9 shows the button's face again, so the arrow ends there.
    EXPECT_EQ(grey(sub, 5, 7), arrow);
    EXPECT_EQ(grey(sub, 8, 4), arrow);
    EXPECT_EQ(grey(sub, 8, 10), arrow);
    EXPECT_EQ(grey(sub, 9, 7), 230);
    EXPECT_EQ(grey(sub, 7, 0), 125);
    EXPECT_EQ(grey(sub, 7, 14), 125);
    // The edge toward the page is left open.
    EXPECT_EQ(grey(sub, 14, 7), 230);

    const QImage slider
        = drawScrollPart(QStyle::CE_ScrollBarSlider, QStyle::SC_ScrollBarSlider, bar);
    // The slider starts with an edge at 100 and has a face of 185. Three grip lines of 125 stand
    // at x 22, 24 and 26, with the face visible between them.
    EXPECT_EQ(grey(slider, 15, 7), 100);
    EXPECT_EQ(grey(slider, 20, 7), 185);
    EXPECT_EQ(grey(slider, 22, 7), 125);
    EXPECT_EQ(grey(slider, 24, 7), 125);
    EXPECT_EQ(grey(slider, 26, 7), 125);
    EXPECT_EQ(grey(slider, 23, 7), 185);

    // Pages show only the lines along the bar.
    const QImage page
        = drawScrollPart(QStyle::CE_ScrollBarAddPage, QStyle::SC_ScrollBarAddPage, bar);
    EXPECT_EQ(grey(page, 100, 0), 125);
    EXPECT_EQ(grey(page, 100, 14), 125);
    EXPECT_EQ(grey(page, 100, 7), 230);
    // The increment button takes the last 15 pixels and starts at 185. Column 184 is thus the end
    // of the page, and it must not have a line across the bar.
    EXPECT_EQ(grey(page, 184, 7), 230);

    // The end button points right and closes the bar's far end.
    const QImage add
        = drawScrollPart(QStyle::CE_ScrollBarAddLine, QStyle::SC_ScrollBarAddLine, bar);
    // These are the probes of the first button mirrored in a bar 200 wide, x becoming 199 - x: the
    // closed end 0 becomes 199, the tip 5 becomes 194, the arrow's base 8 becomes 191, and the
    // open edge 14 becomes 185.
    EXPECT_EQ(grey(add, 199, 7), 125);
    EXPECT_EQ(grey(add, 194, 7), arrow);
    EXPECT_EQ(grey(add, 191, 4), arrow);
    EXPECT_EQ(grey(add, 185, 7), 230);

    auto hovered = bar;
    hovered.state |= QStyle::State_MouseOver;
    EXPECT_EQ(drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine, hovered)
                  .pixel(5, 7),
              opaque(ext(SliderArrow).lighter(110)));
    // The mouse-over flag stays set, so the second comparison also shows that pressed takes
    // precedence over hovered: 120 percent instead of 110.
    hovered.state |= QStyle::State_Sunken;
    EXPECT_EQ(drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine, hovered)
                  .pixel(5, 7),
              opaque(ext(SliderArrow).lighter(120)));
}

TEST_F(KestoControls, ScrollBarButtonsPointAlongTheBarInEitherDirection)
{
    // A right-to-left horizontal bar has its decrement button at the right, pointing right.
    const auto rtl = scrollBar(Qt::Horizontal, QRect(0, 0, 200, 15), Qt::RightToLeft);
    const QImage sub
        = drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine, rtl);
    const QImage ltrAdd = drawScrollPart(QStyle::CE_ScrollBarAddLine, QStyle::SC_ScrollBarAddLine,
                                         scrollBar(Qt::Horizontal, QRect(0, 0, 200, 15)));
    // Comparing whole images covers the button's place, its closed end and the direction of its
    // arrow at once.
    EXPECT_EQ(sub, ltrAdd);

    // A vertical bar is not mirrored: its top button points up in both directions.
    const auto down = scrollBar(Qt::Vertical, QRect(0, 0, 15, 200));
    const QImage up
        = drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine, down);
    // The probes of the horizontal button with x and y exchanged: the tip (5, 7) becomes (7, 5),
    // and the base point (8, 4) becomes (4, 8).
    EXPECT_EQ(grey(up, 7, 5), 100);
    EXPECT_EQ(grey(up, 4, 8), 100);
    EXPECT_EQ(up,
              drawScrollPart(QStyle::CE_ScrollBarSubLine, QStyle::SC_ScrollBarSubLine,
                             scrollBar(Qt::Vertical, QRect(0, 0, 15, 200), Qt::RightToLeft)));
}

// ---------------------------------------------------------------------------------------
// Tabs

QStyleOptionTab tabOption(QTabBar::Shape shape, QStyle::State state)
{
    auto option = optionOf<QStyleOptionTab>(QRect(0, 0, 80, 25), state);
    option.shape = shape;
    // Middle means a neighbour on both sides, so the tab is not treated as the first, last or
    // single one of its bar.
    option.position = QStyleOptionTab::Middle;
    return option;
}

TEST_F(KestoControls, TriangularNorthTabsFillAndOutline)
{
    QTabBar bar;
    bar.setShape(QTabBar::TriangularNorth);
    // A red that is found nowhere else in the tab, so a probe can tell the property's colour from
    // the fallback.
    bar.setProperty("ActiveTabColor", QColor(200, 0, 0));
    const int highlight = grey(opaque(ext(TabLineHighlight)));
    ASSERT_EQ(highlight, 85);

    const auto selected
        = tabOption(QTabBar::TriangularNorth, QStyle::State_Enabled | QStyle::State_Selected);
    QImage image = drawControl(QStyle::CE_TabBarTabShape, selected, &bar);
    EXPECT_EQ(image.pixel(40, 10), qRgb(200, 0, 0));
    EXPECT_EQ(grey(image, 0, 10), highlight);
    EXPECT_EQ(grey(image, 79, 10), highlight);
    EXPECT_EQ(grey(image, 40, 0), highlight);
    // Open toward the pane; the last row belongs to the pane's border.
    EXPECT_EQ(image.pixel(40, 23), qRgb(200, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(40, 24)), 0);

    // Without the property the selected tab takes the window colour.
    EXPECT_EQ(grey(drawControl(QStyle::CE_TabBarTabShape, selected, nullptr), 40, 10), 230);

    const auto plain = tabOption(QTabBar::TriangularNorth, QStyle::State_Enabled);
    image = drawControl(QStyle::CE_TabBarTabShape, plain, &bar);
    // An unselected tab has the darker fill, a softer outline of 161, and a line in the highlight
    // colour at row 23 that closes it off from the pane. On the selected tab that row showed the
    // fill instead.
    EXPECT_EQ(grey(image, 40, 10), grey(opaque(ext(TabShadow))));
    EXPECT_EQ(grey(image, 40, 10), 199);
    EXPECT_EQ(grey(image, 0, 10), 161);
    EXPECT_EQ(grey(image, 40, 0), 161);
    EXPECT_EQ(grey(image, 40, 23), highlight);
    EXPECT_EQ(qAlpha(image.pixel(40, 24)), 0);

    // Rounded tabs draw no shape here, and an old tab option draws nothing at all.
    EXPECT_TRUE(untouched(drawControl(
        QStyle::CE_TabBarTabShape, tabOption(QTabBar::RoundedNorth, QStyle::State_Enabled), &bar)));
    auto old = selected;
    // qstyleoption_cast compares the version as well as the type. An option with a lower number
    // than the struct requires is turned into a null pointer, even though its data is complete.
    old.version = 2;
    for (const auto element :
         {QStyle::CE_TabBarTab, QStyle::CE_TabBarTabShape, QStyle::CE_TabBarTabLabel}) {
        EXPECT_TRUE(untouched(drawControl(element, old, &bar))) << element;
    }
}

TEST_F(KestoControls, TriangularTabsOpenTowardThePaneOnEverySide)
{
    struct Case
    {
        QTabBar::Shape shape;
        // A point on the edge that touches the pane. A selected tab shows its fill of 230 there
        // and an unselected one a closing line of 85. Unlike a north tab, which leaves its last
        // row to the pane, these paint right up to that edge.
        QPoint paneSide;
        // The opposite edge, where a selected tab has its highlight outline.
        QPoint farSide;
    };
    const Case cases[] = {
        {QTabBar::TriangularSouth, QPoint(40, 0), QPoint(40, 24)},
        {QTabBar::TriangularWest, QPoint(79, 12), QPoint(0, 12)},
        {QTabBar::TriangularEast, QPoint(0, 12), QPoint(79, 12)},
    };
    for (const Case& c : cases) {
        const auto option = tabOption(c.shape, QStyle::State_Enabled | QStyle::State_Selected);
        const QImage image = drawControl(QStyle::CE_TabBarTabShape, option, nullptr);
        EXPECT_EQ(grey(image, c.paneSide.x(), c.paneSide.y()), 230) << c.shape;
        EXPECT_EQ(grey(image, c.farSide.x(), c.farSide.y()), 85) << c.shape;
        const QImage plain
            = drawControl(QStyle::CE_TabBarTabShape, tabOption(c.shape, QStyle::State_Enabled));
        EXPECT_EQ(grey(plain, c.paneSide.x(), c.paneSide.y()), 85) << c.shape;
    }
}

TEST_F(KestoControls, TabLabelsAreDrawnUprightOrRotated)
{
    const QRgb text = opaque(standard(QPalette::WindowText));
    auto option = tabOption(QTabBar::TriangularNorth, QStyle::State_Enabled);
    option.text = QStringLiteral("WWWW");
    QImage image = drawControl(QStyle::CE_TabBarTabLabel, option);
    EXPECT_GT(countColor(image, text, 0, 80), 0);

    // West and East labels land inside a tall tab.
    for (const auto shape : {QTabBar::TriangularWest, QTabBar::TriangularEast}) {
        option.shape = shape;
        // Taller than wide, like a tab at the side of a pane. Rotating the text about the wrong
        // point would carry it out of this rectangle; the offset of 5 and the margin of 10 leave
        // room to see that happen on each side.
        option.rect = QRect(5, 5, 25, 80);
        image = drawControl(QStyle::CE_TabBarTabLabel, option, nullptr, 10);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    ASSERT_TRUE(option.rect.contains(x, y)) << shape << " " << x << "," << y;
                    ++inside;
                }
            }
        }
        // If no text were drawn, the loop above would have nothing to object to. This count makes
        // sure that there was a label to check.
        EXPECT_GT(inside, 0) << shape;
    }
}

// ---------------------------------------------------------------------------------------
// Tool bars, headers, tool boxes and splitters

TEST_F(KestoControls, ToolBarSeparatorLinesByAreaAndPosition)
{
    const QRgb dark
        = opaque(mixColors(standard(QPalette::Window), standard(QPalette::Window).darker(178), 50));
    const QRgb light = opaque(standard(QPalette::Window).lighter(104));
    struct Case
    {
        Qt::ToolBarArea area;
        // The position decides how many lines the edge toward the window gets. A top bar with
        // further lines below it ends in one dark line at row 19; a single one ends in a dark line
        // at 18 and a light one at 19.
        QStyleOptionToolBar::ToolBarPosition position;
        QPoint at;
        // Expected pixel value. 0 is fully transparent, meaning that nothing was drawn there, as
        // at the outer edge of a left bar in the Beginning position.
        QRgb color;
    };
    // 60 x 20 bar: x2 = 59, y2 = 19.
    const Case cases[] = {
        {Qt::TopToolBarArea, QStyleOptionToolBar::Beginning, {30, 19}, dark},
        {Qt::TopToolBarArea, QStyleOptionToolBar::OnlyOne, {30, 19}, light},
        {Qt::TopToolBarArea, QStyleOptionToolBar::OnlyOne, {30, 18}, dark},
        {Qt::TopToolBarArea, QStyleOptionToolBar::Middle, {30, 0}, light},
        {Qt::BottomToolBarArea, QStyleOptionToolBar::End, {30, 0}, dark},
        {Qt::BottomToolBarArea, QStyleOptionToolBar::End, {30, 1}, light},
        {Qt::BottomToolBarArea, QStyleOptionToolBar::Beginning, {30, 18}, dark},
        {Qt::BottomToolBarArea, QStyleOptionToolBar::Beginning, {30, 19}, light},
        {Qt::BottomToolBarArea, QStyleOptionToolBar::Middle, {30, 0}, light},
        {Qt::RightToolBarArea, QStyleOptionToolBar::Middle, {59, 10}, dark},
        {Qt::RightToolBarArea, QStyleOptionToolBar::Middle, {0, 10}, light},
        {Qt::RightToolBarArea, QStyleOptionToolBar::OnlyOne, {0, 10}, dark},
        {Qt::RightToolBarArea, QStyleOptionToolBar::OnlyOne, {1, 10}, light},
        {Qt::LeftToolBarArea, QStyleOptionToolBar::End, {58, 10}, dark},
        {Qt::LeftToolBarArea, QStyleOptionToolBar::End, {59, 10}, light},
        {Qt::LeftToolBarArea, QStyleOptionToolBar::Beginning, {59, 10}, dark},
        {Qt::LeftToolBarArea, QStyleOptionToolBar::Beginning, {0, 10}, 0},
    };
    for (const Case& c : cases) {
        auto option = optionOf<QStyleOptionToolBar>(QRect(0, 0, 60, 20));
        option.toolBarArea = c.area;
        option.positionOfLine = c.position;
        option.lineWidth = 2;
        const QImage image = drawControl(QStyle::CE_ToolBar, option);
        EXPECT_EQ(image.pixel(c.at), c.color)
            << c.area << " " << c.position << " at " << c.at.x() << "," << c.at.y();
    }

    // No lines for a top bar or a bar without a frame; a framed tool bar gets a frame.
    auto option = optionOf<QStyleOptionToolBar>(QRect(0, 0, 60, 20));
    option.toolBarArea = Qt::TopToolBarArea;
    option.lineWidth = 0;
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ToolBar, option)));
    option.lineWidth = 2;
    QToolBar topBar;
    // The line width is still 2 here, so the missing lines are the effect of the property alone.
    topBar.setProperty("kestoShape", QStringLiteral("TopBar"));
    EXPECT_TRUE(untouched(drawControl(QStyle::CE_ToolBar, option, &topBar)));
    QToolBar framed;
    framed.setProperty("kestoShape", QStringLiteral("ToolBar"));
    const QImage frame = drawControl(QStyle::CE_ToolBar, option, &framed);
    // Dark lines at the left and the bottom, a light column just inside the left one, and a light
    // top row without a dark line above it.
    EXPECT_EQ(grey(frame, 0, 10), 85);
    EXPECT_EQ(grey(frame, 1, 10), 245);
    EXPECT_EQ(grey(frame, 30, 19), 85);
    EXPECT_EQ(grey(frame, 30, 0), 245);
}

// A section with a neighbour before it paints its left border at x 9, one pixel outside its own
// rectangle and on top of the neighbour's last column. Two sections then show one line between
// them instead of two. The rectangle starts at 10 so that this pixel is inside the image.
TEST_F(KestoControls, HeaderSectionsShareTheirBorderWithTheNeighbour)
{
    const QRgb border = opaque(standard(QPalette::Window).darker(178));
    const QRgb face = opaque(standard(QPalette::Button).lighter(104));
    auto option = optionOf<QStyleOptionHeader>(QRect(10, 0, 50, 20));
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Middle;
    QImage image = drawControl(QStyle::CE_HeaderSection, option);
    EXPECT_EQ(image.pixel(9, 10), border);
    EXPECT_EQ(image.pixel(10, 10), face);
    EXPECT_EQ(image.pixel(59, 10), border);
    EXPECT_EQ(image.pixel(30, 19), border);
    EXPECT_EQ(image.pixel(30, 0), border);
    EXPECT_EQ(image.pixel(30, 10), face);

    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Sunken;
    image = drawControl(QStyle::CE_HeaderSection, option);
    // A single section has no neighbour to share with, so its left border moves into its own first
    // column and x 9 stays untouched.
    EXPECT_EQ(qAlpha(image.pixel(9, 10)), 0);
    EXPECT_EQ(image.pixel(10, 10), border);
    EXPECT_EQ(image.pixel(11, 10), opaque(standard(QPalette::Window).darker(114)));
    EXPECT_EQ(image.pixel(30, 10), opaque(standard(QPalette::Window).darker(110)));
}

TEST_F(KestoControls, SplitterHandleShowsDotsAndLightsUpUnderTheMouse)
{
    // State_Horizontal describes the splitter, not the handle: widgets side by side are separated
    // by a handle that is narrow and tall.
    auto option = optionOf<QStyleOption>(QRect(0, 0, 5, 60),
                                         QStyle::State_Enabled | QStyle::State_Horizontal);
    QImage image = drawControl(QStyle::CE_Splitter, option);
    // A third of the height, centred: rows 20..39, dots every 5 rows in columns 1..3.
    int dots = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                ASSERT_TRUE(x >= 1 && x <= 3 && y >= 20 && y < 40) << x << "," << y;
                ++dots;
            }
        }
    }
    EXPECT_GT(dots, 0);

    option.state |= QStyle::State_MouseOver;
    image = drawControl(QStyle::CE_Splitter, option);
    // Compared with its alpha through rgba(), because the fill is painted on a transparent image
    // and its own transparency would be part of the result.
    EXPECT_EQ(image.pixel(0, 0), ext(Splitter1).rgba());
}

TEST_F(KestoControls, ToolBoxTabIsADoubleLineWithASlope)
{
    auto option = optionOf<QStyleOptionToolBox>(QRect(0, 0, 100, 20));
    const QImage image = drawControl(QStyle::CE_ToolBoxTabShape, option);
    const QRgb border = opaque(standard(QPalette::Window).darker(178));
    const QRgb base = opaque(standard(QPalette::Base));
    // The pair of lines, border above and base below, runs at rows 0 and 1 on the left and has
    // come down to rows 17 and 18 at x 95. Nothing may be left of the upper level on that side,
    // which the probe at (95, 5) checks.
    EXPECT_EQ(image.pixel(10, 0), border);
    EXPECT_EQ(image.pixel(10, 1), base);
    EXPECT_EQ(image.pixel(95, 17), border);
    EXPECT_EQ(image.pixel(95, 18), base);
    EXPECT_EQ(qAlpha(image.pixel(95, 5)), 0);

    option.direction = Qt::RightToLeft;
    const QImage mirrored = drawControl(QStyle::CE_ToolBoxTabShape, option);
    // Flipping the left-to-right picture horizontally is the whole expectation, so the two
    // directions cannot differ in even one pixel.
    EXPECT_EQ(mirrored, image.mirrored(true, false));
}

// ---------------------------------------------------------------------------------------
// Button labels, combo labels and item views

// Rows of the image that hold at least one pixel of the colour.
QList<int> rowsWith(const QImage& image, QRgb color)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color) {
                // The break adds a row once however many pixels match. Rows come in ascending
                // order, so first() and last() are the top and the bottom of the text.
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(KestoControls, WrappingPushButtonBreaksItsLabelIntoLines)
{
    const QRgb text = opaque(standard(QPalette::ButtonText));
    QPushButton button(QStringLiteral("Apply the changes now"));
    button.resize(90, 44);
    const QList<int> single = rowsWith(grab(button), text);
    ASSERT_FALSE(single.isEmpty());
    // 16 is taken as more than the height of one line of text and less than the span of two. The
    // plain button has to stay below it although its label is wider than the button.
    EXPECT_LT(single.last() - single.first(), 16);

    button.setProperty("kestoShape", QStringLiteral("PushWrapText"));
    const QList<int> wrapped = rowsWith(grab(button), text);
    ASSERT_FALSE(wrapped.isEmpty());
    // Two lines: the text spans more than one line height and has an empty row between.
    EXPECT_GT(wrapped.last() - wrapped.first(), 16);
    // A block of rows without holes has exactly last - first + 1 entries. Two lines at rows 8..17
    // and 22..31, for example, give 20 entries over a span of 24, so a smaller count proves there
    // is space between them.
    EXPECT_LT(wrapped.size(), wrapped.last() - wrapped.first() + 1);
}

TEST_F(KestoControls, WrappingPushButtonPutsItsIconBeforeTheText)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPushButton button(QIcon(red), QStringLiteral("Go"));
    button.setProperty("kestoShape", QStringLiteral("PushWrapText"));
    button.setIconSize(QSize(16, 16));
    button.resize(100, 30);
    const QImage image = grab(button);
    // The image width is one past the last column and serves as "not found". The assertions after
    // the loop check for it before the positions are compared.
    int redLeft = image.width();
    int textLeft = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                redLeft = std::min(redLeft, x);
            } else if (image.pixel(x, y) == opaque(standard(QPalette::ButtonText))) {
                textLeft = std::min(textLeft, x);
            }
        }
    }
    ASSERT_LT(redLeft, image.width());
    ASSERT_LT(textLeft, image.width());
    // The icon is 16 wide and ends at redLeft + 15. Requiring the text to start beyond redLeft +
    // 16 leaves at least one free column between them.
    EXPECT_LT(redLeft + 16, textLeft);
}

TEST_F(KestoControls, ComboLabelShowsTheCurrentTextInTheEditField)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("Alpha"));
    combo.resize(120, 19);
    const QImage image = grab(combo);
    // The arrow takes the last 19 pixels; the text lies left of it.
    EXPECT_GT(countColor(image, opaque(standard(QPalette::Text)), 0, 120 - 19), 0);
}

TEST_F(KestoControls, SelectedItemViewIconsAreNotTinted)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    auto option = optionOf<QStyleOptionViewItem>(QRect(0, 0, 100, 20),
                                                 QStyle::State_Enabled | QStyle::State_Selected
                                                     | QStyle::State_Active);
    // Without this flag the item has no icon, and the style reserves no rectangle for one.
    option.features = QStyleOptionViewItem::HasDecoration;
    option.icon = QIcon(red);
    option.decorationSize = QSize(16, 16);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.showDecorationSelected = true;
    // The style is asked where it puts the icon, so the probe follows the layout rather than a
    // fixed position.
    const QRect icon
        = installed()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, nullptr);
    ASSERT_TRUE(icon.isValid());
    const QImage image = drawControl(QStyle::CE_ItemViewItem, option);
    // Qt's usual way to draw the icon of a selected item blends it with the highlight colour. Pure
    // red in the centre shows that this did not happen.
    EXPECT_EQ(image.pixel(icon.center()), qRgb(255, 0, 0));
    // The row itself is highlighted.
    EXPECT_EQ(image.pixel(90, 10), opaque(standard(QPalette::Highlight)));
}

// ---------------------------------------------------------------------------------------
// Custom elements of the family's widgets

TEST_F(KestoControls, ToolBarPanelFillsAndShowsItsGripOnRequest)
{
    ToolBarPanelOption option;
    option.rect = QRect(0, 0, 60, 30);
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.palette = QApplication::palette();
    QImage image = drawControl(CustomControl::ToolBarPanel, option);
    EXPECT_EQ(countColor(image, opaque(standard(QPalette::Window)), 0, 60), 60 * 30);

    option.hasHandle = true;
    image = drawControl(CustomControl::ToolBarPanel, option);
    // The grip is confined to the first 9 columns: some pixels there are no longer window colour,
    // while the remaining 51 columns still are without exception.
    EXPECT_LT(countColor(image, opaque(standard(QPalette::Window)), 0, 9), 9 * 30);
    EXPECT_EQ(countColor(image, opaque(standard(QPalette::Window)), 9, 60), 51 * 30);

    // Any option gets the fill.
    const auto plain = optionOf<QStyleOption>(QRect(0, 0, 10, 10));
    EXPECT_EQ(countColor(drawControl(CustomControl::ToolBarPanel, plain),
                         opaque(standard(QPalette::Window)), 0, 10),
              100);
}

TEST_F(KestoControls, NewsPanelFramesTheWholeWidget)
{
    QWidget widget;
    widget.resize(50, 30);
    auto option = optionOf<QStyleOptionFrame>(QRect(0, 0, 50, 30));
    const QImage image = drawControl(CustomControl::NewsPanel, option, &widget);
    EXPECT_EQ(grey(image, 25, 15), grey(opaque(ext(WindowBase))));
    EXPECT_EQ(grey(image, 25, 15), 224);
    // The palette has no frame colour for it; the invalid fallback strokes black.
    EXPECT_EQ(image.pixel(0, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(49, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(25, 29), qRgb(0, 0, 0));

    // The same option without a widget leaves the image untouched.
    EXPECT_TRUE(untouched(drawControl(CustomControl::NewsPanel, option, nullptr)));
}

TEST_F(KestoControls, ColorButtonDrawsItsSwatchWithRings)
{
    QWidget widget;
    ColorButtonOption option;
    option.rect = QRect(0, 0, 30, 30);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.swatchRect = QRect(0, 0, 30, 30);
    option.hasColor = true;
    option.color = QColor(0, 128, 255);

    QImage image = drawControl(CustomControl::ColorButton, option, &widget);
    // Two rings, each one pixel wide, lie around the swatch: 199 on the outside and 125 within it.
    // The colour therefore begins at (2, 2) and the right inner ring is at x 28 of 30.
    EXPECT_EQ(grey(image, 0, 15), 199);
    EXPECT_EQ(grey(image, 15, 0), 199);
    EXPECT_EQ(grey(image, 1, 15), 125);
    EXPECT_EQ(grey(image, 28, 15), 125);
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 128, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 128, 255));

    // No colour: the checkerboard.
    option.hasColor = false;
    image = drawControl(CustomControl::ColorButton, option, &widget);
    int white = 0;
    int light = 0;
    for (int y = 2; y < 28; ++y) {
        for (int x = 2; x < 28; ++x) {
            white += grey(image, x, y) == 255 ? 1 : 0;
            light += grey(image, x, y) == 204 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(light, 0);
    // Inside the rings the area is 26 x 26. White and 204 together must account for all 676
    // pixels, so no trace of the earlier colour or of a third shade is left.
    EXPECT_EQ(white + light, 26 * 26);

    // A focused rounded button shows the colour and the focus ring.
    option.hasColor = true;
    option.rounded = true;
    option.hasFocus = true;
    option.focusPen = QPen(QColor(0, 255, 0));
    image = drawControl(CustomControl::ColorButton, option, &widget);
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 128, 255));
    // Here the ring at row 2 has the colour of the option's focus pen, in a place where the plain
    // square button showed its swatch.
    EXPECT_EQ(image.pixel(15, 2), qRgb(0, 255, 0));

    EXPECT_TRUE(untouched(drawControl(CustomControl::ColorButton, option, nullptr)));
}

TEST_F(KestoControls, HeaderTabOutlinesTheSelectedTab)
{
    QWidget widget;
    HeaderTabOption option;
    option.rect = QRect(0, 0, 60, 20);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.selected = true;

    QImage image = drawControl(CustomControl::HeaderTab, option, &widget);
    EXPECT_EQ(grey(image, 1, 10), 85);
    EXPECT_EQ(grey(image, 30, 0), 85);
    EXPECT_EQ(grey(image, 58, 10), 85);
    // The bottom row is a base line that runs on beside the selected tab, here at x 0, and is
    // interrupted beneath it, where x 30 shows the background. An unselected tab has the line
    // under it but no outline, so a row of tabs seems to join the page at the selected one.
    EXPECT_EQ(grey(image, 0, 19), 85);
    EXPECT_EQ(grey(image, 30, 19), 230);
    EXPECT_EQ(grey(image, 30, 10), 230);

    option.selected = false;
    image = drawControl(CustomControl::HeaderTab, option, &widget);
    EXPECT_EQ(grey(image, 30, 19), 85);
    EXPECT_EQ(grey(image, 1, 10), 230);
    EXPECT_EQ(grey(image, 30, 0), 230);

    option.text = QStringLiteral("Layers");
    image = drawControl(CustomControl::HeaderTab, option, &widget);
    EXPECT_GT(countColor(image, opaque(standard(QPalette::ButtonText)), 0, 60), 0);

    EXPECT_TRUE(untouched(drawControl(CustomControl::HeaderTab, option, nullptr)));
}

TEST_F(KestoControls, ColorBoxShowsTheColourOrItsGrey)
{
    ColorBoxOption option;
    option.rect = QRect(0, 0, 20, 20);
    option.palette = QApplication::palette();
    option.color = QColor(255, 0, 0);
    option.useColor = false;

    for (const int alpha : {255, 128}) {
        option.color.setAlpha(alpha);
        const QImage image = draw(QSize(20, 20), [&](QPainter* p) {
            // Source mode writes the colour with its alpha instead of blending it, so the alpha of
            // the pixel can be compared with the one that was set.
            p->setCompositionMode(QPainter::CompositionMode_Source);
            installed()->drawControl(CustomControl::ColorBox, &option, p, nullptr);
        });
        const QRgb pixel = image.pixel(10, 10);
        EXPECT_EQ(qAlpha(pixel), alpha);
        // Qt's grey of pure red is 255 * 11 / 32 = 87. The tolerance allows for premultiplied
        // storage: at alpha 128 the value is kept as about 44 and read back as 87 or 88.
        EXPECT_NEAR(qRed(pixel), 87, 1);
        EXPECT_EQ(qRed(pixel), qGreen(pixel));
        EXPECT_EQ(qRed(pixel), qBlue(pixel));
    }

    // Transparent colours show the checkerboard.
    option.color.setAlpha(0);
    QImage image = drawControl(CustomControl::ColorBox, option);
    // White at x 0 and grey at x 3 in the same row show that a square of the pattern is at most 3
    // pixels wide.
    EXPECT_EQ(grey(image, 0, 0), 255);
    EXPECT_EQ(grey(image, 3, 0), 204);

    // A square border around the colour.
    option.useColor = true;
    option.color = QColor(0, 0, 255);
    option.borderColor = QColor(0, 200, 0);
    option.borderWidth = 2;
    image = drawControl(CustomControl::ColorBox, option);
    EXPECT_EQ(image.pixel(0, 10), qRgb(0, 200, 0));
    EXPECT_EQ(image.pixel(1, 10), qRgb(0, 200, 0));
    EXPECT_EQ(image.pixel(2, 10), qRgb(0, 0, 255));
    option.innerFrame = true;
    image = drawControl(CustomControl::ColorBox, option);
    // The inner frame takes one pixel inside the 2-pixel border, so the colour starts at 3 instead
    // of 2.
    EXPECT_EQ(grey(image, 2, 10), 230);
    EXPECT_EQ(image.pixel(3, 10), qRgb(0, 0, 255));

    // Rounded and embossed variants keep the colour in the middle.
    for (const bool embossed : {false, true}) {
        for (const bool inner : {false, true}) {
            option.embossed = embossed;
            option.innerFrame = inner;
            option.radius = 4;
            image = drawControl(CustomControl::ColorBox, option);
            EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 255)) << embossed << inner;
        }
    }
    // Corners beyond half the height still give an ordered gradient.
    option.radius = 30;
    image = drawControl(CustomControl::ColorBox, option);
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 255));
}

TEST_F(KestoControls, RoundedOutlineIsARingInTheSelectionColour)
{
    RoundedOutlineOption option;
    option.rect = QRect(0, 0, 40, 30);
    option.palette = QApplication::palette();
    option.penWidth = 1;
    option.radius = 3;
    const QImage image = drawControl(CustomControl::RoundedOutline, option);
    const QRgb ring = opaque(ext(ColorWidget2Pen));
    ASSERT_EQ(ring, qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(0, 15), ring);
    EXPECT_EQ(image.pixel(39, 15), ring);
    // The ring touches the left and right edges of the rectangle but keeps one row free at the
    // top: row 1 is painted and row 0 is not.
    EXPECT_EQ(image.pixel(20, 1), ring);
    EXPECT_EQ(qAlpha(image.pixel(20, 15)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 0)), 0);
}

TEST_F(KestoControls, ElementsDrawNothingForAnotherOptionType)
{
    // The custom elements that need a widget get one here. Otherwise some of them would stay blank
    // because the widget is missing, and the type of the option would not be tested.
    QWidget widget;
    const auto wrong = optionOf<QStyleOption>(QRect(0, 0, 30, 20));
    const QStyle::ControlElement elements[] = {
        QStyle::CE_PushButtonBevel,     QStyle::CE_PushButtonLabel,  QStyle::CE_TabBarTab,
        QStyle::CE_TabBarTabShape,      QStyle::CE_TabBarTabLabel,   QStyle::CE_ProgressBarGroove,
        QStyle::CE_ProgressBarContents, QStyle::CE_ProgressBarLabel, QStyle::CE_MenuItem,
        QStyle::CE_HeaderSection,       QStyle::CE_ScrollBarAddLine, QStyle::CE_ScrollBarSubLine,
        QStyle::CE_ScrollBarAddPage,    QStyle::CE_ScrollBarSubPage, QStyle::CE_ScrollBarSlider,
        QStyle::CE_ComboBoxLabel,       QStyle::CE_ToolBar,          QStyle::CE_ToolBoxTabShape,
        QStyle::CE_ItemViewItem,        QStyle::CE_ShapedFrame,      CustomControl::NewsPanel,
        CustomControl::ColorButton,     CustomControl::HeaderTab,    CustomControl::ColorBox,
        CustomControl::RoundedOutline,
    };
    for (const auto element : elements) {
        // The element is printed in hexadecimal, the form in which Qt writes its CE_ and custom
        // base values, which makes a failing one easier to find.
        EXPECT_TRUE(untouched(drawControl(element, wrong, &widget))) << std::hex << element;
    }
    // The tool-button kinds are not mistaken for each other or for the arrow button.
    ArrowToolButtonOption arrow;
    arrow.rect = QRect(0, 0, 30, 20);
    // The widget and the rectangle are valid, so it must be the type of the option that makes the
    // element refuse it.
    EXPECT_TRUE(untouched(drawControl(CustomControl::ColorButton, arrow, &widget)));
    EXPECT_TRUE(untouched(drawControl(CustomControl::HeaderTab, arrow, &widget)));
    HeaderTabOption header;
    header.rect = QRect(0, 0, 30, 20);
    EXPECT_TRUE(untouched(drawControl(CustomControl::ColorButton, header, &widget)));
    EXPECT_EQ(qstyleoption_cast<const ArrowToolButtonOption*>(&header), nullptr);
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionToolButton*>(&header), nullptr);
}

TEST_F(KestoControls, FakeDisabledMenuIsDrawnEnabledAndTheOptionIsRestored)
{
    QWidget container;
    container.setProperty("FakeDisabled", true);
    // The property sits on the parent while the child is passed to the style, so it has to be
    // found by walking up from the widget.
    auto* child = new QWidget(&container);
    container.setEnabled(false);

    auto option = menuItem(QStringLiteral("Open"), QStyle::State_Selected);
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    // The option lacks State_Enabled and has the disabled colour group, yet the item must show the
    // highlight that is otherwise kept for enabled ones.
    const QImage image = drawControl(QStyle::CE_MenuItem, option, child);
    EXPECT_EQ(image.pixel(1, 1), opaque(ext(MenuItemHighlight)));
    // Drawing as enabled needs a different state and palette group for the time of the call. The
    // caller's option must come back as it was, since the caller may go on using it.
    EXPECT_FALSE(option.state & QStyle::State_Enabled);
    EXPECT_EQ(option.palette.currentColorGroup(), QPalette::Disabled);
}

// ---------------------------------------------------------------------------------------
// Whole widgets

// A dialog with most controls the style draws. Its picture is written to the folder named
// by VYRO_STYLE_GRAB_DIR when that is set, for a look by eye.
TEST_F(KestoControls, DialogWithEveryControlGrabs)
{
    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        // Created anew for each scale, after the scale is set, so that its widgets are measured
        // and laid out with the new sizes.
        QMainWindow window;
        auto* menuBar = window.menuBar();
        auto* file = menuBar->addMenu(QStringLiteral("&File"));
        file->addAction(
            QStringLiteral("Open"), [] {}, QKeySequence(QStringLiteral("Ctrl+O")));
        auto* wrapLines = file->addAction(QStringLiteral("Wrap lines"));
        wrapLines->setCheckable(true);
        wrapLines->setChecked(true);
        file->addSeparator();
        file->addMenu(QStringLiteral("Recent"))->addAction(QStringLiteral("One"));
        file->addAction(QStringLiteral("Close"))->setEnabled(false);
        menuBar->addMenu(QStringLiteral("&Edit"));
        auto* toolBar = window.addToolBar(QStringLiteral("Tools"));
        toolBar->addAction(QStringLiteral("Run"));

        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* tabs = new QTabWidget;
        tabs->setTabShape(QTabWidget::Triangular);
        tabs->addTab(new QLabel(QStringLiteral("First page")), QStringLiteral("General"));
        tabs->addTab(new QLabel(QStringLiteral("Second page")), QStringLiteral("Advanced options"));
        layout->addWidget(tabs);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new QPushButton(QStringLiteral("OK")));
        auto* wrap = new QPushButton(QStringLiteral("A long label that wraps"));
        wrap->setProperty("kestoShape", QStringLiteral("PushWrapText"));
        wrap->setFixedWidth(90 * scale);
        wrap->setFixedHeight(40 * scale);
        buttons->addWidget(wrap);
        auto* flat = new QPushButton(QStringLiteral("Flat"));
        flat->setFlat(true);
        buttons->addWidget(flat);
        layout->addLayout(buttons);

        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(40);
        layout->addWidget(bar);
        auto* busy = new QProgressBar;
        busy->setRange(0, 0);
        layout->addWidget(busy);

        auto* side = new QHBoxLayout;
        auto* vertical = new QProgressBar;
        vertical->setOrientation(Qt::Vertical);
        vertical->setRange(0, 100);
        vertical->setValue(70);
        side->addWidget(vertical);
        for (const auto position : {QTabWidget::West, QTabWidget::East, QTabWidget::South}) {
            auto* sideTabs = new QTabWidget;
            sideTabs->setTabShape(QTabWidget::Triangular);
            sideTabs->setTabPosition(position);
            sideTabs->addTab(new QLabel(QStringLiteral("Page")), QStringLiteral("One"));
            sideTabs->addTab(new QLabel(QStringLiteral("Page")), QStringLiteral("Two"));
            side->addWidget(sideTabs);
        }
        layout->addLayout(side);

        auto* splitter = new QSplitter;
        auto* table = new QTableWidget(4, 3);
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Kind")});
        splitter->addWidget(table);
        // The many line breaks make the text taller than its view, which brings a scroll bar into
        // the picture.
        splitter->addWidget(new QTextEdit(QStringLiteral("Text\n\n\n\n\n\n\n\n\n\n\n\n\nEnd")));
        layout->addWidget(splitter);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        layout->addWidget(line);
        // The window takes ownership of the central widget, and with it of all that was added to
        // its layouts. It is destroyed at the end of each pass, also when the assertion below ends
        // the test early.
        window.setCentralWidget(central);
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.statusBar()->setSizeGripEnabled(true);
        window.resize(int(420 * scale), int(520 * scale));
        window.show();
        // Lets pending layout and paint events run first. The step is set after that, so events
        // handled here cannot move the busy bars away from it.
        QCoreApplication::processEvents();
        KestoStyleTestAccess::setAnimationStep(kesto(), 30);

        const QImage image = grab(window);
        ASSERT_FALSE(image.isNull());
        // The determinate bar shows its blocks somewhere in the window.
        EXPECT_GT(countColor(image, opaque(ext(ProgressBarItem)), 0, image.width()), 0);

        // An unset variable and an empty one both read as an empty array, and in either case no
        // file is written.
        const QByteArray folder = qgetenv("VYRO_STYLE_GRAB_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            // The scale is part of the name, as in controls-1x.png and controls-2x.png, so the
            // second pass does not overwrite the first.
            image.save(QString::fromLocal8Bit(folder)
                       + QStringLiteral("/controls-%1x.png").arg(scale));
            QMenu* open = file;
            // popup() returns at once, where exec() would wait for a choice that nobody makes
            // here.
            open->popup(QPoint(0, 0));
            QCoreApplication::processEvents();
            // Makes the first entry active so that the saved picture shows a highlighted item.
            // value(0) gives a null action rather than failing if the menu is empty.
            open->setActiveAction(open->actions().value(0));
            grab(*open).save(QString::fromLocal8Bit(folder)
                             + QStringLiteral("/menu-%1x.png").arg(scale));
            open->hide();
        }
        window.hide();
    }
}

} // namespace
