/*
 * Covers the way from screen size and DPI to a scale, the scaling of widgets and layouts, the
 * installing of a style with its scale, and the fake disabled state. Scaling keeps unscaled values
 * in dynamic properties of each object and computes from those, so repeated changes of scale do
 * not add up rounding errors. The installed style and its scale belong to the whole process, so
 * tests that depend on them install their own first.
 */
#include "KestoStyleTestAccess.h"
#include "TestApplication.h"

#include "style/FakeDisabled.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace Kesto::Style;

namespace {

struct StepCase
{
    int width, height;
    double step;
};

// Both sides count: at a height of 900, a width of 1440 gives 1.5 but 1600 gives 1.75. An empty
// size gives 1.0, and 3840x2160 gets no more than 2560x1440 does.
TEST(ScreenStep, FollowsTheSmallerSide)
{
    const StepCase cases[] = {
        {1920, 1080, 2.0}, {1366, 768, 1.5}, {800, 600, 1.0}, {1920, 1200, 2.0},
        {2560, 1440, 3.0}, {3840, 2160, 3.0}, {640, 480, 1.0}, {0, 0, 1.0},
        {1440, 900, 1.5},  {1600, 900, 1.75}, {2300, 1300, 2.5},
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(screenStep(QSize(c.width, c.height)), c.step) << c.width << "x" << c.height;
    }
}

struct AutoCase
{
    int width, height;
    double dpi;
    double scale;
};

// The result is the smaller of the screen step and DPI / 72, taken to the nearest quarter and
// never below 1. For 1366x768 at 96 DPI the step is 1.5 and the DPI allows 1.33, which gives 1.25;
// 1920x1200 at 120 DPI allows 1.67, which gives 1.75. At 60 DPI the quotient of 0.83 is lifted to
// 1.
TEST(AutomaticScale, DpiCapsTheScreenStep)
{
    const AutoCase cases[] = {
        {1920, 1080, 72, 1.0},   {1920, 1080, 144, 2.0},   {1366, 768, 96, 1.25},
        {1920, 1200, 120, 1.75}, {800, 600, 72, 1.0},      {800, 600, 300, 1.0},
        {2560, 1440, 216, 3.0},  {1920, 1080, 143.741, 2.0}, {1920, 1080, 60, 1.0},
    };
    for (const AutoCase& c : cases) {
        // A negative cap means that none has been set yet. Each row starts afresh, since a cap
        // carried over from one row would limit the next.
        double cap = -1.0;
        EXPECT_EQ(autoUiScale(screenStep(QSize(c.width, c.height)), c.dpi, cap), c.scale)
            << c.width << "x" << c.height << " @" << c.dpi;
    }
}

TEST(AutomaticScale, DpiIsTruncatedBeforeTheDivision)
{
    double cap = -1.0;
    EXPECT_EQ(autoUiScale(2.0, 143.741, cap), 2.0);
    // Only the cap reveals the truncation: 143 / 72 and 143.741 / 72 both round to a scale of 2.0.
    EXPECT_DOUBLE_EQ(cap, 143.0 / 72.0);
}

TEST(AutomaticScale, CapIsTheUnquantisedValueAndNeverRises)
{
    double cap = -1.0;
    EXPECT_EQ(autoUiScale(screenStep(QSize(1366, 768)), 96, cap), 1.25);
    EXPECT_DOUBLE_EQ(cap, 96.0 / 72.0);
    // A larger screen and a higher DPI later in the process do not raise it.
    EXPECT_EQ(autoUiScale(screenStep(QSize(2560, 1440)), 216, cap), 1.25);
    // The small screen's step of 1.0 becomes the new cap, so the large screen, which gave 1.25 a
    // moment ago, now gives 1.0.
    EXPECT_EQ(autoUiScale(screenStep(QSize(800, 600)), 216, cap), 1.0);
    EXPECT_EQ(autoUiScale(screenStep(QSize(2560, 1440)), 216, cap), 1.0);
}

TEST(AutomaticScale, OffscreenScreenGivesOne)
{
    testApplication();
    // Asked twice, because the answer must not depend on whether it was asked before.
    EXPECT_EQ(automaticUiScale(), 1.0);
    EXPECT_EQ(automaticUiScale(), 1.0);
}

// Qt aborts when a QWidget is made before the application exists, so the fixture creates it first.
class Rescaling : public ::testing::Test
{
protected:
    void SetUp() override { testApplication(); }
};

// The first scaling stores 100x50 as the base. Returning to 1.0 restores that size but keeps the
// property, from which 1.25 then gives 125 and 62.5, truncated to 62.
TEST_F(Rescaling, MinimumSizeReturnsToItsBase)
{
    QWidget widget;
    widget.setMinimumSize(100, 50);
    scaleWidget(&widget, true, 1.5);
    EXPECT_EQ(widget.minimumSize(), QSize(150, 75));
    scaleWidget(&widget, true, 1.0);
    EXPECT_EQ(widget.minimumSize(), QSize(100, 50));
    EXPECT_EQ(widget.property("MinSizeScaled").toSize(), QSize(100, 50));
    scaleWidget(&widget, true, 1.25);
    EXPECT_EQ(widget.minimumSize(), QSize(125, 62));
}

// QWIDGETSIZE_MAX, 16777215, is Qt's way of saying that there is no maximum. Such a size is
// neither scaled nor stored, and a scaled side that would pass it is cut back to it.
TEST_F(Rescaling, MaximumSizeIsLimited)
{
    QWidget unlimited;
    scaleWidget(&unlimited, true, 2.0);
    EXPECT_FALSE(unlimited.property("MaxSizeScaled").isValid());
    EXPECT_EQ(unlimited.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    QWidget stored;
    // A stored base beyond the limit is cut even at scale 1, each side on its own.
    stored.setProperty("MaxSizeScaled", QSize(20000000, 10));
    scaleWidget(&stored, true, 1.0);
    EXPECT_EQ(stored.maximumSize(), QSize(QWIDGETSIZE_MAX, 10));

    QWidget wide;
    wide.setMaximumSize(10000000, 40);
    // 10000000 * 2 exceeds the limit. The property still holds the uncut base, so a later, smaller
    // scale can return to it.
    scaleWidget(&wide, true, 2.0);
    EXPECT_EQ(wide.maximumSize(), QSize(QWIDGETSIZE_MAX, 80));
    EXPECT_EQ(wide.property("MaxSizeScaled").toSize(), QSize(10000000, 40));
}

// At scale 1 there is nothing to come back from, so neither the widget nor its layout gets a
// property.
TEST_F(Rescaling, FirstSightAtOneStoresNothing)
{
    QWidget widget;
    widget.setMinimumSize(100, 50);
    auto* layout = new QHBoxLayout(&widget);
    layout->setContentsMargins(1, 2, 3, 4);
    scaleWidget(&widget, true, 1.0);
    EXPECT_FALSE(widget.property("MinSizeScaled").isValid());
    EXPECT_FALSE(layout->property("MarginsScaled").isValid());
    EXPECT_EQ(layout->contentsMargins(), QMargins(1, 2, 3, 4));
}

TEST_F(Rescaling, IgnoreScaleSkipsOnlyTheObjectItself)
{
    QWidget parent;
    parent.setMinimumSize(10, 10);
    parent.setProperty("IgnoreScale", false); // any valid value counts
    auto* child = new QWidget(&parent);
    child->setMinimumSize(10, 10);
    scaleWidget(&parent, true, 2.0);
    EXPECT_EQ(parent.minimumSize(), QSize(10, 10));
    EXPECT_EQ(child->minimumSize(), QSize(20, 20));

    QWidget shallow;
    auto* inner = new QWidget(&shallow);
    inner->setMinimumSize(10, 10);
    // The second argument says whether child widgets are visited. Without it the child keeps its
    // 10x10.
    scaleWidget(&shallow, false, 2.0);
    EXPECT_EQ(inner->minimumSize(), QSize(10, 10));

    // The same on a layout: its own margins and spacing stay, its child layout's scale.
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->setSpacing(5);
    outer->setProperty("IgnoreScale", 1);
    auto* nested = new QHBoxLayout;
    outer->addLayout(nested);
    nested->setSpacing(5);
    scaleWidget(&window, true, 2.0);
    EXPECT_EQ(outer->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(outer->spacing(), 5);
    EXPECT_EQ(nested->spacing(), 10);
}

// With this constraint the layout itself sets the widget's minimum size. Storing that size as a
// base would make scaling compete with the layout.
TEST_F(Rescaling, LayoutConstraintOwnsTheSize)
{
    QWidget widget;
    widget.setMinimumSize(10, 10);
    auto* layout = new QVBoxLayout(&widget);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    scaleWidget(&widget, true, 2.0);
    EXPECT_FALSE(widget.property("MinSizeScaled").isValid());
}

// The rectangle is only a container for four numbers: left, top, right and bottom margin sit in x,
// y, width and height.
TEST_F(Rescaling, MarginsAreStoredAsARect)
{
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    layout->setContentsMargins(1, 2, 3, 4);
    scaleWidget(&widget, false, 2.0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(2, 4, 6, 8));
    EXPECT_EQ(layout->property("MarginsScaled").toRect(), QRect(1, 2, 3, 4));
    // Computed from the stored 1, 2, 3, 4 as 1.5, 3, 4.5 and 6, then truncated. Starting from the
    // doubled margins would give 3, 6, 9 and 12.
    scaleLayout(layout, 1.5);
    EXPECT_EQ(layout->contentsMargins(), QMargins(1, 3, 4, 6));

    layout->setProperty("MarginsScaled", QStringLiteral("not a rectangle"));
    scaleLayout(layout, 2.0); // must not crash; the value converts to an empty rectangle
    scaleLayout(nullptr, 2.0);
}

// A box layout's zero spacing is zero at every scale and needs no base, whereas grid and form
// layouts record a zero too. The spacing of 5 at 1.5 is 7.5, truncated to 7.
TEST_F(Rescaling, BoxSpacingZeroStoresNothingGridSpacingZeroIsStored)
{
    QWidget box;
    auto* boxLayout = new QHBoxLayout(&box);
    boxLayout->setSpacing(0);
    scaleWidget(&box, true, 2.0);
    EXPECT_FALSE(boxLayout->property("SpacingScaled").isValid());
    EXPECT_EQ(boxLayout->spacing(), 0);

    QWidget spaced;
    auto* spacedLayout = new QHBoxLayout(&spaced);
    spacedLayout->setSpacing(5);
    scaleWidget(&spaced, true, 1.5);
    EXPECT_EQ(spacedLayout->spacing(), 7);
    EXPECT_EQ(spacedLayout->property("SpacingScaled").toInt(), 5);

    QWidget grid;
    auto* gridLayout = new QGridLayout(&grid);
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(3);
    scaleWidget(&grid, true, 2.0);
    EXPECT_EQ(gridLayout->property("HSpacingScaled").toInt(), 0);
    // toInt() also returns 0 for a property that is not there, so this check is what proves that
    // the zero was stored.
    EXPECT_TRUE(gridLayout->property("HSpacingScaled").isValid());
    EXPECT_EQ(gridLayout->verticalSpacing(), 6);

    QWidget form;
    auto* formLayout = new QFormLayout(&form);
    formLayout->setHorizontalSpacing(4);
    formLayout->setVerticalSpacing(0);
    scaleWidget(&form, true, 2.0);
    EXPECT_EQ(formLayout->horizontalSpacing(), 8);
    EXPECT_TRUE(formLayout->property("VSpacingScaled").isValid());
}

// Scales the window of a grid or form layout whose horizontal spacing is 4 and vertical 6 to
// 2, back to 1 and then to 1.5: each spacing comes back from its own unscaled value. The
// layout was seen once at scale 1 before its owner set those spacings, which takes nothing
// from it: its unscaled values are the ones it has when first scaled by another factor.
template<typename Layout>
void expectSpacingsFromTheirOwnBase()
{
    QWidget window;
    auto* layout = new Layout(&window);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(5);
    // Had this visit stored 3 and 5, the first step below would give 6 and 10 instead of 8 and 12.
    scaleWidget(&window, true, 1.0);
    EXPECT_EQ(layout->horizontalSpacing(), 3);
    EXPECT_EQ(layout->verticalSpacing(), 5);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(6);
    // The two spacings differ so that a mix-up of their bases shows: at 1.5 swapped bases would
    // give 9 and 6.
    const struct
    {
        double scale;
        int horizontal;
        int vertical;
    } steps[] = {{2.0, 8, 12}, {1.0, 4, 6}, {1.5, 6, 9}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.scale);
        scaleWidget(&window, true, step.scale);
        EXPECT_EQ(layout->horizontalSpacing(), step.horizontal);
        EXPECT_EQ(layout->verticalSpacing(), step.vertical);
    }
}

TEST_F(Rescaling, GridAndFormSpacingsReturnToTheirOwnBase)
{
    {
        SCOPED_TRACE("grid");
        expectSpacingsFromTheirOwnBase<QGridLayout>();
    }
    {
        SCOPED_TRACE("form");
        expectSpacingsFromTheirOwnBase<QFormLayout>();
    }
}

// The bases of all rows, or of all columns, are one comma-separated string with an entry for each,
// zeros included, so that position in the list matches the index in the grid.
TEST_F(Rescaling, GridRowsAndColumnsKeepTheirTextForm)
{
    QWidget widget;
    auto* grid = new QGridLayout(&widget);
    // Widgets at (0, 0) and (1, 1) give the grid its two rows and two columns.
    grid->addWidget(new QWidget, 0, 0);
    grid->addWidget(new QWidget, 1, 1);
    grid->setRowMinimumHeight(0, 10);
    grid->setRowMinimumHeight(1, 0);
    grid->setColumnMinimumWidth(1, 7);
    scaleWidget(&widget, true, 2.0);
    EXPECT_EQ(grid->property("MinRowScaled").toString(), QLatin1String("10,0"));
    EXPECT_EQ(grid->property("MinColumnScaled").toString(), QLatin1String("0,7"));
    EXPECT_EQ(grid->rowMinimumHeight(0), 20);
    EXPECT_EQ(grid->columnMinimumWidth(1), 14);

    // A stored list that does not fit the grid any more leaves the rows alone.
    grid->setProperty("MinRowScaled", QStringLiteral("10,0,5"));
    // Three entries do not match two rows, so the rows stay at 20. The column list is judged
    // separately and still takes its column back to 7.
    scaleWidget(&widget, true, 1.0);
    EXPECT_EQ(grid->rowMinimumHeight(0), 20);
    EXPECT_EQ(grid->columnMinimumWidth(1), 7);
}

// The flag that leaves out child widgets does not leave out nested layouts: they belong to the
// same widget and are scaled with it.
TEST_F(Rescaling, ChildLayoutsAreVisited)
{
    QWidget widget;
    auto* outer = new QVBoxLayout(&widget);
    auto* inner = new QHBoxLayout;
    outer->addLayout(inner);
    inner->setContentsMargins(2, 2, 2, 2);
    scaleWidget(&widget, false, 2.0);
    EXPECT_EQ(inner->contentsMargins(), QMargins(4, 4, 4, 4));
}

// Installing a style also rescales windows that already exist, even one that was never shown. The
// window comes back to 100x50 through its stored base, not by dividing 150x75.
TEST_F(Rescaling, ApplyStyleReturnsAPreScaledWindowToItsBase)
{
    QWidget window;
    window.setMinimumSize(100, 50);
    scaleWidget(&window, true, 1.5);
    ASSERT_EQ(window.minimumSize(), QSize(150, 75));
    // The offscreen screen allows no more than 1.0, and 0 means automatic.
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 0);
    EXPECT_EQ(window.minimumSize(), QSize(100, 50));
    EXPECT_EQ(currentStyleScale(), 1.0);
}

TEST_F(Rescaling, ScaleForCurrentStyleUsesTheInstalledScale)
{
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0);
    // Sets the scale directly, because the offscreen screen would not let applyStyle() go above 1.
    KestoStyleTestAccess::setStyleScale(2.0);
    QWidget widget;
    widget.setMinimumSize(10, 10);
    scaleWidgetForCurrentStyle(&widget, false);
    EXPECT_EQ(widget.minimumSize(), QSize(20, 20));

    // A style that is not one of the program's own has no scale, so the 2.0 set above no longer
    // counts and the new widget keeps its size.
    QApplication::setStyle(QStringLiteral("Fusion"));
    EXPECT_EQ(currentStyleScale(), 1.0);
    QWidget other;
    other.setMinimumSize(10, 10);
    scaleWidgetForCurrentStyle(&other, false);
    EXPECT_EQ(other.minimumSize(), QSize(10, 10));
}

// Only the first of these three styles counts as modern. The object name must be the name the
// style was created by.
TEST(StyleQueries, ModernFamilyAndForeignStyles)
{
    testApplication();
    applyStyle(createStyle(QStringLiteral("ModernLightShadow")), 1.0);
    EXPECT_TRUE(isModernStyleActive());
    applyStyle(createStyle(QStringLiteral("MidStyle")), 1.0);
    EXPECT_FALSE(isModernStyleActive());
    applyStyle(createStyle(QStringLiteral("KestoOldStyle")), 1.0);
    EXPECT_FALSE(isModernStyleActive());
    EXPECT_EQ(currentStyleScale(), 1.0);
    EXPECT_EQ(QApplication::style()->objectName(), QLatin1String("KestoOldStyle"));
}

TEST(ApplyStyle, PlainApplicationGetsNoNotification)
{
    testApplication();
    // The handler is a lambda turned into a plain function pointer and cannot capture, so the list
    // has to be static. It is cleared because it would otherwise keep entries when the test is
    // repeated in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                warnings.append(message);
            }
        });
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 0.75);
    // Put back before the checks, so that neither they nor later tests run with the recording
    // handler.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(currentStyleScale(), 0.75);
}

// The font is 12 pixels at scale 1, so 0.5 gives 6. Scales below 1 are taken as given when asked
// for explicitly.
TEST(ApplyStyle, InstallsPaletteFontAndScaleBelowOne)
{
    testApplication();
    applyStyle(createStyle(QStringLiteral("DarkStyle")), 0.5);
    EXPECT_EQ(currentStyleScale(), 0.5);
    EXPECT_EQ(QApplication::font().pixelSize(), 6);
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(45, 45, 45));

    // Each of these falls back to the automatic scale, which is 1 here. NaN needs its own case
    // since every ordered comparison with it is false, so a plain range check can let it through.
    for (const double unusable : {-1.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), 0.0}) {
        applyStyle(createStyle(QStringLiteral("KestoStyle")), unusable);
        EXPECT_EQ(currentStyleScale(), 1.0) << unusable;
        EXPECT_EQ(QApplication::font().pixelSize(), 12) << unusable;
    }
    // Passing no style must simply return; nothing is checked afterwards.
    applyStyle(nullptr, 1.0);
}

// Builds window, container, child and grandchild, each the parent of the next. Only the container
// is disabled explicitly; the two buttons are disabled because it is, and that difference decides
// the results below.
class FakeDisabledTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0);
        window = new QWidget;
        container = new QWidget(window);
        child = new QPushButton(container);
        grandchild = new QPushButton(child);
        container->setEnabled(false);
    }
    // The window owns the whole tree, including widgets that a test adds to it, so nothing else is
    // deleted.
    void TearDown() override { delete window; }

    QWidget* window = nullptr;
    QWidget* container = nullptr;
    QPushButton* child = nullptr;
    QPushButton* grandchild = nullptr;
};

// The state is looked up through the parents. The child is disabled only through its container and
// shares the container's state, while the grandchild was disabled in its own right and does not.
// The window lies above the property and is not affected by it.
TEST_F(FakeDisabledTree, ContainerStateCoversChildrenButNotExplicitlyDisabledOnes)
{
    container->setProperty("FakeDisabled", 1);
    grandchild->setEnabled(false);
    EXPECT_TRUE(isFakeDisabled(container));
    EXPECT_TRUE(isFakeDisabled(child));
    EXPECT_FALSE(isFakeDisabled(grandchild));
    EXPECT_FALSE(isFakeDisabled(window));
    EXPECT_FALSE(isFakeDisabled(nullptr));
}

TEST_F(FakeDisabledTree, SearchStopsAtTheWindow)
{
    container->setEnabled(true);
    window->setProperty("FakeDisabled", 1);
    // A dialog is a window of its own although it has a parent. The search therefore ends at it,
    // unless the second argument lets it go on to the parent.
    auto* dialog = new QWidget(container, Qt::Dialog);
    EXPECT_TRUE(isFakeDisabled(child));
    EXPECT_FALSE(isFakeDisabled(dialog));
    EXPECT_TRUE(isFakeDisabled(dialog, true));
}

// Mode 1 gives the container a palette whose disabled text has the colour of active text, so it
// looks enabled while it stays disabled. WA_SetPalette shows that the palette was set on the
// widget rather than inherited.
TEST_F(FakeDisabledTree, PaletteFollowsTheMode)
{
    setFakeDisabled(container, 1, true);
    EXPECT_TRUE(container->property("FakeDisabled").isValid());
    const QPalette palette = container->palette();
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::ButtonText),
              palette.color(QPalette::Active, QPalette::ButtonText));
    EXPECT_TRUE(container->testAttribute(Qt::WA_SetPalette));
    // The container had been disabled explicitly, but it carries the state itself.
    EXPECT_TRUE(isFakeDisabled(child));

    // An unknown mode is ignored and leaves the present state in place.
    setFakeDisabled(container, 7, true); // no such mode
    EXPECT_TRUE(container->property("FakeDisabled").isValid());

    // Mode -1 removes both properties and the widget's own palette, so disabled text differs from
    // active text again.
    setFakeDisabled(container, -1, true);
    EXPECT_FALSE(container->property("FakeDisabled").isValid());
    EXPECT_FALSE(container->property("FakePalette").isValid());
    EXPECT_FALSE(container->testAttribute(Qt::WA_SetPalette));
    EXPECT_NE(container->palette().color(QPalette::Disabled, QPalette::ButtonText),
              container->palette().color(QPalette::Active, QPalette::ButtonText));
}

// Children inherit the container's palette, which would make the grandchild look enabled too.
// Being disabled explicitly, it gets a palette of its own, noted in FakePalette, while the child
// just inherits. The grandchild is disabled before the call, which is when the tree is examined.
TEST_F(FakeDisabledTree, ExplicitlyDisabledChildGetsThePlainPalette)
{
    grandchild->setEnabled(false);
    setFakeDisabled(container, 1, true);
    EXPECT_TRUE(grandchild->property("FakePalette").isValid());
    EXPECT_NE(grandchild->palette().color(QPalette::Disabled, QPalette::ButtonText),
              grandchild->palette().color(QPalette::Active, QPalette::ButtonText));
    EXPECT_FALSE(child->property("FakePalette").isValid());
}

// Switching styles ends the state wherever it was set, on the disabled container as well as on an
// enabled widget, and whichever third argument was used.
TEST_F(FakeDisabledTree, ApplyStyleClearsEveryFakeState)
{
    setFakeDisabled(container, 1, true);
    auto* other = new QWidget(window);
    setFakeDisabled(other, 1, false);
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0);
    EXPECT_FALSE(container->property("FakeDisabled").isValid());
    EXPECT_FALSE(other->property("FakeDisabled").isValid());
    EXPECT_FALSE(other->property("FakePalette").isValid());
}

} // namespace
