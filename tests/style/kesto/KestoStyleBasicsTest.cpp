/*
 * Checks how the installed style finds, scales and caches skins, draws the empty pattern, animates
 * busy progress bars, polishes widgets and turns Ctrl drags on spin boxes into value steps. Each
 * test first puts a style on the application through install(), then drives it with real widgets
 * and events, and reads its inner state through KestoStyleTestAccess. The application style, the
 * style scale, the pixmap cache and the slider mode's state are shared by the whole process. Tests
 * that change the scale therefore set it back to 1.0, and the SliderMode fixture resets the mouse
 * state before and after each test.
 */
#include "KestoStyleTestAccess.h"
#include "MessageCapture.h"
#include "TestApplication.h"
#include "TestResources.h"

#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Kesto::Style;

namespace {

// The application has to exist before a style is applied. The returned pointer is null if the
// named style is not a KestoStyle, and it is borrowed: the application deletes its style when
// another replaces it, so a test must not keep the pointer past the next install().
KestoStyle* install(const char* name)
{
    testApplication();
    registerTestResources();
    applyStyle(createStyle(QLatin1String(name)), 1.0);
    return qobject_cast<KestoStyle*>(QApplication::style());
}

TEST(SkinPixmap, OwnFolderThenFallbackCachedUnderTheOwnKey)
{
    KestoStyle* style = install("DarkStyle");
    QPixmap skin;
    ASSERT_TRUE(style->skinPixmap("skin/test-only.png", skin));
    EXPECT_EQ(skin.size(), QSize(5, 7));
    QPixmap cached;
    // The key names the style's own folder, also for a skin that came from a fallback folder.
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral(":/Styles/DarkStyle/skin/test-only.png"), &cached));
    // Equal cache keys show that the cache holds the very pixmap that was handed out, not a second
    // copy.
    EXPECT_EQ(cached.cacheKey(), skin.cacheKey());

    // Filled beforehand, so that the null check proves a failed lookup clears it.
    skin = QPixmap(3, 3);
    EXPECT_FALSE(style->skinPixmap("skin/nowhere.svg", skin));
    EXPECT_TRUE(skin.isNull());

    // The folder's own skin, at the scale of the application style.
    ASSERT_TRUE(style->skinPixmap("skin/checkbox-normal.svg", skin));
    EXPECT_EQ(skin.size(), QSize(12, 12));
    // The same skin was just looked up at 1.0. The next lookup has to give 12 x 1.5 = 18 pixels,
    // so the pixmap of the old scale must not be served again.
    KestoStyleTestAccess::setStyleScale(1.5);
    ASSERT_TRUE(style->skinPixmap("skin/checkbox-normal.svg", skin));
    EXPECT_EQ(skin.size(), QSize(18, 18));
    QPixmap grip;
    ASSERT_TRUE(style->skinPixmap("skin/statusbar-resizeico.png", grip));
    EXPECT_EQ(grip.height(), 31); // trunc(21 x 1.5), the width following the aspect ratio
    // The tolerance admits 22 and 23, as the exact width falls between two pixels.
    EXPECT_NEAR(grip.width(), 22.5, 1.0);
    // The scale outlives this test, so it is put back for the ones that follow.
    KestoStyleTestAccess::setStyleScale(1.0);
}

TEST(SkinPixmap, FallbackFolderDependsOnTheApplicationStyle)
{
    // A style object that is not the application style still follows the application
    // style's name for the fallback: MidStyle tries DarkStyle before KestoStyle. The
    // ModernGray folder holds no skins of its own.
    install("MidStyle");
    DarkStyle probe;
    // A folder without skins forces the lookup into the fallback folders, which is the part under
    // test.
    probe.setProperty("ResourcePath", QStringLiteral(":/Styles/ModernGray/"));
    QPixmap skin;
    ASSERT_TRUE(probe.skinPixmap("skin/checkbox-normal.svg", skin));
    QPixmap dark;
    // The expected image is loaded straight from its file. Images are compared rather than cache
    // keys, since the two pixmaps are loaded separately.
    ASSERT_TRUE(svgToPixmap(dark, QStringLiteral(":/Styles/DarkStyle/skin/checkbox-normal.svg")));
    EXPECT_EQ(skin.toImage(), dark.toImage());

    // The probe and the skin name stay the same and only the application style changes. A result
    // remembered from the first lookup must not come back here, or the dark skin would be returned
    // for KestoStyle.
    install("KestoStyle");
    ASSERT_TRUE(probe.skinPixmap("skin/checkbox-normal.svg", skin));
    QPixmap classic;
    ASSERT_TRUE(svgToPixmap(classic, QStringLiteral(":/Styles/KestoStyle/skin/checkbox-normal.svg")));
    EXPECT_EQ(skin.toImage(), classic.toImage());
}

// The pattern is a checkerboard of two by two cells: white on the main diagonal, light grey on the
// other. An argument of 0 or less selects a cell of 3 pixels times the style scale, while a
// positive argument is the cell size itself.
TEST(EmptyPattern, CellsAndScale)
{
    KestoStyle* style = install("KestoStyle");
    const QImage pattern = style->emptyPatternPixmap(0).toImage();
    ASSERT_EQ(pattern.size(), QSize(6, 6));
    EXPECT_EQ(pattern.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pattern.pixel(3, 0), 0xFFCCCCCCu);
    EXPECT_EQ(pattern.pixel(0, 3), 0xFFCCCCCCu);
    EXPECT_EQ(pattern.pixel(3, 3), 0xFFFFFFFFu);
    // The last pixel of the first cell, which fixes the cell's size at 3.
    EXPECT_EQ(pattern.pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(style->emptyPatternPixmap(-3).size(), QSize(6, 6));
    QPixmap cached;
    // The key carries the argument as passed, -3, and not the cell size it led to.
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral(":/Styles/KestoStyle/emptyPattern_-3"), &cached));

    // A cell size given by the caller is not scaled: 5 gives 10x10 at every scale.
    for (const double scale : {1.0, 2.0, 0.5}) {
        KestoStyleTestAccess::setStyleScale(scale);
        EXPECT_EQ(style->emptyPatternPixmap(5).size(), QSize(10, 10)) << scale;
    }
    KestoStyleTestAccess::setStyleScale(2.0);
    // The default cell follows the scale: 3 x 2.0 = 6, so two cells make 12.
    EXPECT_EQ(style->emptyPatternPixmap(0).size(), QSize(12, 12));

    // Below a scale of 1/6 the rounded cell would be 0.
    KestoStyleTestAccess::setStyleScale(0.01);
    const QImage tiny = style->emptyPatternPixmap(0).toImage();
    // 3 x 0.01 = 0.03 would round to 0. The cell is held at 1 pixel, so the pattern is never
    // empty.
    ASSERT_EQ(tiny.size(), QSize(2, 2));
    EXPECT_EQ(tiny.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(tiny.pixel(1, 0), 0xFFCCCCCCu);
    KestoStyleTestAccess::setStyleScale(1.0);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returns false so that the paint event still reaches the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// QProgressBar takes the range 0 to 0 as busy. The bar is returned hidden, because the style
// starts to watch it only at its Show event.
std::unique_ptr<QProgressBar> makeBar(bool busy)
{
    auto bar = std::make_unique<QProgressBar>();
    bar->setRange(0, busy ? 0 : 100);
    bar->resize(100, 20);
    return bar;
}

// The first shown bar starts the timer, later ones share it, and it stops only when the last one
// is hidden.
TEST(BusyAnimation, OneTimerWhileBarsAreShown)
{
    KestoStyle* style = install("KestoStyle");
    auto first = makeBar(true);
    auto second = makeBar(true);
    first->show();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 1);
    const int timer = KestoStyleTestAccess::animationTimerId(style);
    EXPECT_NE(timer, 0);
    second->show();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 2);
    // The same id means that the second bar did not restart the timer.
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), timer);
    first->hide();
    EXPECT_NE(KestoStyleTestAccess::animationTimerId(style), 0);
    second->hide();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), 0);
}

// Entries are added per Show event without a check for duplicates, so a bar can be listed twice.
// One Hide has to drop both entries, or the count would never reach 0 and the timer would run on.
TEST(BusyAnimation, ShowTwiceHideOnceRemovesBothEntries)
{
    KestoStyle* style = install("KestoStyle");
    auto bar = makeBar(true);
    bar->show();
    QShowEvent again;
    // Sent by hand, since show() on a visible widget sends no second event.
    QCoreApplication::sendEvent(bar.get(), &again);
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 2);
    bar->hide();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), 0);
}

// Bars with a real range are watched too, but a tick must leave them alone: repainting them would
// cost time and change nothing.
TEST(BusyAnimation, TimerRepaintsOnlyBusyBars)
{
    KestoStyle* style = install("KestoStyle");
    auto busy = makeBar(true);
    auto determinate = makeBar(false);
    PaintCounter busyPaints;
    PaintCounter determinatePaints;
    busy->installEventFilter(&busyPaints);
    determinate->installEventFilter(&determinatePaints);
    busy->show();
    determinate->show();
    // Lets the first paints after show() happen before the counters are set to 0.
    QCoreApplication::processEvents();
    busyPaints.paints = 0;
    determinatePaints.paints = 0;

    for (int i = 0; i < 3; ++i) {
        KestoStyleTestAccess::tick(style);
        QCoreApplication::processEvents();
    }
    // Several update requests may be merged into one paint, so three ticks promise at least one
    // paint, not three.
    EXPECT_GE(busyPaints.paints, 1);
    EXPECT_EQ(determinatePaints.paints, 0);
    EXPECT_GE(KestoStyleTestAccess::animationStep(style), 0);
    busy->removeEventFilter(&busyPaints);
    determinate->removeEventFilter(&determinatePaints);
}

// The step follows from elapsed time, not from the number of ticks: after 130 ms a single tick
// gives 130 / 40 = 3 whole steps. A busy machine may wait longer, hence the lower bound only.
TEST(BusyAnimation, StepCountsFortyMillisecondSteps)
{
    KestoStyle* style = install("KestoStyle");
    auto bar = makeBar(true);
    bar->show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 130) {
        QThread::msleep(10);
    }
    KestoStyleTestAccess::tick(style);
    EXPECT_GE(KestoStyleTestAccess::animationStep(style), 3);
}

TEST(BusyAnimation, DeletedOrRestyledBarsLeaveNothingBehind)
{
    KestoStyle* style = install("KestoStyle");
    {
        auto bar = makeBar(true);
        bar->show();
        EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 1);
    }
    // Called by hand so that an entry left for the deleted bar would be used at once.
    KestoStyleTestAccess::tick(style);
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), 0);

    // Restyled while shown: the bar gets no Hide through this style any more.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    auto restyled = makeBar(true);
    restyled->show();
    auto other = makeBar(true);
    other->show();
    // QWidget::setStyle() does not take ownership, so fusion is declared before the bar and
    // outlives it. The change unpolishes the bar in the old style, which drops its entry and
    // leaves only the other bar's.
    restyled->setStyle(fusion.get());
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 1);
    restyled.reset();
    other.reset();
    KestoStyleTestAccess::tick(style);
    KestoStyleTestAccess::tick(style);
    QCoreApplication::processEvents();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), 0);
}

TEST(Polish, TopBarGetsItsPaletteAndNoMargins)
{
    install("KestoStyle");
    QFrame bar;
    // Frame and margins start out set, so the checks show that polishing removes them.
    bar.setFrameStyle(QFrame::Box | QFrame::Sunken);
    bar.setContentsMargins(4, 4, 4, 4);
    bar.setProperty("kestoShape", QStringLiteral("TopBar"));
    // Polishes the bar without showing it. The shape property has to be set before, because the
    // style reads it while polishing.
    bar.ensurePolished();
    EXPECT_EQ(bar.contentsMargins(), QMargins());
    // 16 is QFrame::NoFrame combined with QFrame::Plain, 0 | 0x10.
    EXPECT_EQ(bar.frameStyle(), 16);
    // All three groups are equal, so the bar looks the same in an inactive window or when
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(bar.palette().color(group, QPalette::Window), QColor(106, 106, 106)) << group;
        EXPECT_EQ(bar.palette().color(group, QPalette::WindowText), QColor(Qt::white)) << group;
    }
    // Without this flag a plain child widget would not fill itself with its Window colour.
    EXPECT_TRUE(bar.autoFillBackground());

    // Case matters, and the shape of other widgets leaves them alone.
    QFrame other;
    other.setProperty("kestoShape", QStringLiteral("topbar"));
    other.setFrameStyle(QFrame::Box);
    other.ensurePolished();
    EXPECT_EQ(other.frameStyle(), int(QFrame::Box));
    EXPECT_FALSE(other.autoFillBackground());
}

TEST(Polish, IconButtons)
{
    install("KestoStyle");
    QToolButton plain;
    // Read before any polishing, as the reference for buttons whose size must stay untouched.
    const QSize defaultIconSize = plain.iconSize();

    QToolButton noShape;
    noShape.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    noShape.ensurePolished();
    EXPECT_FALSE(noShape.icon().isNull());
    // An icon name alone sets the icon. The icon size changes only if a shape is given as well.
    EXPECT_EQ(noShape.iconSize(), defaultIconSize);

    QToolButton shaped;
    shaped.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    shaped.setProperty("kestoShape", QStringLiteral("ToolButton"));
    shaped.setProperty("kestoIconSize", QSize(20, 20));
    shaped.ensurePolished();
    EXPECT_EQ(shaped.iconSize(), QSize(20, 20));

    // Without a size the icon's own size is taken.
    QToolButton natural;
    natural.setProperty("kestoIcon", QStringLiteral("std/MessageBoxQuestion"));
    natural.setProperty("kestoShape", QStringLiteral("None"));
    // A string does not convert to a QSize, so it counts as no size. The shape "None" still counts
    // as a shape, which is why the size is set at all.
    natural.setProperty("kestoIconSize", QStringLiteral("not a size"));
    natural.ensurePolished();
    EXPECT_FALSE(natural.icon().isNull());
    EXPECT_EQ(natural.iconSize(), QSize(32, 32));

    // An icon that is already there stays.
    QPushButton own;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    own.setIcon(QIcon(red));
    // The cache key identifies the icon's content, so an equal key later means that it was not
    // replaced.
    const qint64 ownKey = own.icon().cacheKey();
    own.setProperty("kestoIcon", QStringLiteral("std/new_doc"));
    own.ensurePolished();
    EXPECT_EQ(own.icon().cacheKey(), ownKey);

    MessageCapture capture;
    QToolButton missing;
    missing.setProperty("kestoIcon", QStringLiteral("std/no_such_icon"));
    missing.setProperty("kestoShape", QStringLiteral("ToolButton"));
    missing.ensurePolished();
    EXPECT_TRUE(missing.icon().isNull());
    // The shape alone does not change the size either: without an icon there is nothing to take it
    // from.
    EXPECT_EQ(missing.iconSize(), defaultIconSize);
}

// Polishing turns hover tracking on for both kinds of button and not for a plain frame.
// Unpolishing turns it off for the push button only, while the tool button keeps it.
TEST(Polish, HoverBackgroundRoleAndUnpolish)
{
    KestoStyle* style = install("KestoStyle");
    QPushButton push;
    QToolButton tool;
    QFrame frame;
    push.ensurePolished();
    tool.ensurePolished();
    frame.ensurePolished();
    EXPECT_TRUE(push.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(tool.testAttribute(Qt::WA_Hover));
    EXPECT_FALSE(frame.testAttribute(Qt::WA_Hover));

    style->unpolish(&push);
    style->unpolish(&tool);
    EXPECT_FALSE(push.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(tool.testAttribute(Qt::WA_Hover));

    QProgressBar bar;
    bar.ensurePolished();
    bar.show();
    // The bar has the default range and is not busy, yet it is watched like a busy one.
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 1);
    style->unpolish(&bar);
    // Unpolishing has to clear the entry itself, as the bar is still visible and no Hide event
    // comes. It was the last entry, so the timer stops too.
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    EXPECT_EQ(KestoStyleTestAccess::animationTimerId(style), 0);
    // No longer filtered: showing it again adds nothing.
    bar.hide();
    bar.show();
    EXPECT_EQ(KestoStyleTestAccess::watchedBars(style), 0);
    style->polish(&bar);
}

// Counts the mouse moves that reach the edit field past the style's filter.
class MoveCounter : public QObject
{
public:
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a mouse move and 0 for any other event.
        moves += event->type() == QEvent::MouseMove;
        return false;
    }
};

// Base of fixtures whose widget members need the application before they are built.
struct ApplicationFirst
{
    // Base classes are built before members, so the application exists by the time the fixture's
    // spin box is constructed. SetUp() would be too late for that.
    ApplicationFirst() { testApplication(); }
};

// The slider mode watches a spin box and its edit field once the style filters them.
class SliderMode : public ::testing::Test, private ApplicationFirst
{
protected:
    void SetUp() override
    {
        style = install("KestoStyle");
        spin.setRange(0, 100);
        spin.setValue(10);
        spin.resize(120, 30);
        edit = spin.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        spin.installEventFilter(style);
        // Filters run latest first: the counter sees what the style lets through.
        edit->installEventFilter(&passed);
        // Qt moves a filter that is already installed to the front, so the style runs before the
        // counter even if polishing had installed it earlier.
        edit->installEventFilter(style);
        spin.show();
        release(); // the state is process-wide: start unarmed, not pressed
        move(QPoint(5, 5), Qt::NoModifier);
    }

    // Releases the button and then moves without Ctrl, so that no drag or armed state reaches the
    // next test. This happens while the spin box still exists.
    void TearDown() override
    {
        release();
        move(QPoint(5, 5), Qt::NoModifier);
    }

    void send(QObject* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        // For a move, button is Qt::NoButton and the held buttons are in buttons. For a release,
        // buttons no longer contains the released one.
        QMouseEvent event(type, QPointF(pos), edit->mapToGlobal(pos), button, buttons, modifiers);
        QCoreApplication::sendEvent(target, &event);
    }
    // True when the style consumed the move.
    bool move(QPoint pos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The counter sits behind the style's filter, so an unchanged count means that the style
        // kept the event.
        const int before = passed.moves;
        send(edit, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
        return passed.moves == before;
    }
    void press(QPoint pos, Qt::KeyboardModifiers modifiers)
    {
        send(edit, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void release()
    {
        send(edit, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    }

    KestoStyle* style = nullptr;
    // Declared before the spin box and so destroyed after it: the filter outlives the field it
    // watches.
    MoveCounter passed;
    QSpinBox spin;
    // Owned by the spin box.
    QLineEdit* edit = nullptr;
};

// The value moves by one for each pixel moved sideways since the last event. From 10, the move
// from x = 10 to 17 adds 7, and the move back to 14 takes 3 away. Vertical movement adds nothing,
// but the move is still consumed while the drag lasts.
TEST_F(SliderMode, CtrlDragStepsByThePixelsMoved)
{
    // A Ctrl move without a pressed button only arms the mode: the cursor changes and the event
    // passes on.
    EXPECT_FALSE(move(QPoint(10, 5), Qt::ControlModifier));
    // QCursor reports this shape for a cursor made from a pixmap.
    EXPECT_EQ(edit->cursor().shape(), Qt::BitmapCursor);
    press(QPoint(10, 5), Qt::ControlModifier);
    EXPECT_TRUE(move(QPoint(17, 5), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 17);
    EXPECT_TRUE(move(QPoint(14, 8), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 14);
    EXPECT_TRUE(move(QPoint(14, 2), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 14);
    release();
    // Ctrl and the button flag are not enough: without a new press the move passes through.
    EXPECT_FALSE(move(QPoint(30, 5), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 14);
}

// Each row goes through the full drag sequence with one condition unmet, either Ctrl or the
// enabling property. The moves must then reach the edit field as usual, so that text can still be
// selected with the mouse.
TEST_F(SliderMode, ValueStaysWithoutCtrlOrWhenDisabled)
{
    struct Row
    {
        const char* name;
        bool disabled;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {{"no ctrl", false, Qt::NoModifier}, {"disabled", true, Qt::ControlModifier}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        spin.setValue(10);
        spin.setProperty("GlobalSliderModeDisable", row.disabled);
        move(QPoint(10, 5), row.modifiers);
        press(QPoint(10, 5), row.modifiers);
        EXPECT_FALSE(move(QPoint(17, 5), row.modifiers, Qt::LeftButton));
        EXPECT_EQ(spin.value(), 10);
        release();
    }
    spin.setProperty("GlobalSliderModeDisable", false);
}

TEST_F(SliderMode, CtrlKeyOverTheEditFieldArmsIt)
{
    // A key event carries no position, so the style has to go by the real mouse cursor, which is
    // placed over the field first.
    QCursor::setPos(edit->mapToGlobal(edit->rect().center()));
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(&spin, &ctrl);
    EXPECT_EQ(edit->cursor().shape(), Qt::BitmapCursor);
    // A press without a Ctrl move before it drags, as the key armed the mode.
    press(QPoint(20, 5), Qt::ControlModifier);
    // The press at x = 20 sets the starting point, so moving to 23 gives 10 + 3 = 13.
    EXPECT_TRUE(move(QPoint(23, 5), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 13);
    release();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&spin, &up);
    // Letting go of Ctrl brings back the text cursor of the edit field.
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);

    // Outside the edit field the key does nothing.
    QCursor::setPos(spin.mapToGlobal(QPoint(-50, -50)));
    QCoreApplication::sendEvent(&spin, &ctrl);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

// A line edit that does not belong to a spin box has no value to step. The whole sequence of
// arming, pressing, dragging and releasing has to pass it by without effect.
TEST_F(SliderMode, IgnoresLoneLineEditsAndStrayReleases)
{
    QLineEdit lone;
    lone.installEventFilter(style);
    QMouseEvent ctrlMove(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::ControlModifier);
    QCoreApplication::sendEvent(&lone, &ctrlMove);
    QMouseEvent lonePress(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
    QCoreApplication::sendEvent(&lone, &lonePress);
    QMouseEvent drag(QEvent::MouseMove, QPointF(25, 5), QPointF(25, 5), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    // The filter is called directly, since no counter watches this field. The result false means
    // that the event goes on to the widget.
    EXPECT_FALSE(style->eventFilter(&lone, &drag));
    QMouseEvent loneRelease(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&lone, &loneRelease);

    // A release without a press, then a plain move: nothing is stepped.
    release();
    EXPECT_FALSE(move(QPoint(40, 5), Qt::NoModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 10);
}

// The pressed state outlives the widget it began on, so the style must not reach for the spin box
// after its deletion, nor carry the drag over to another one.
TEST_F(SliderMode, SpinBoxDeletedDuringADrag)
{
    auto doomed = std::make_unique<QSpinBox>();
    QLineEdit* doomedEdit = doomed->findChild<QLineEdit*>();
    // This box is never shown, so the style's filters are installed by hand.
    doomed->installEventFilter(style);
    doomedEdit->installEventFilter(style);
    QMouseEvent arm(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(doomedEdit, &arm);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::ControlModifier);
    // From here on the doomed box is the target of a drag that never gets its release.
    QCoreApplication::sendEvent(doomedEdit, &down);
    doomed.reset();
    // The drag target is gone: a move on another spin box's field steps nothing.
    EXPECT_FALSE(move(QPoint(30, 5), Qt::ControlModifier, Qt::LeftButton));
    EXPECT_EQ(spin.value(), 10);
}

} // namespace
