// Slots of the dock classes: scrolling a line to a group, fitting a floating dock to the
// screen, following the main window's state, the tabs of a panel group and its blink.

#include "TestApplication.h"

#include "gui/docking/DockList.h"
#include "gui/docking/DockPanel.h"
#include "gui/docking/DockPanelGroup.h"
#include "gui/docking/DockPanelGroupLayout.h"
#include "gui/docking/FloatingDock.h"
#include "gui/docking/LineDock.h"
#include "gui/docking/LineDockLayout.h"
#include "gui/docking/TabWidget.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kesto::GUI;

namespace {

// Drives the docking layouts without an event loop or real input: signals are emitted by hand and
// slots are called by name through the meta-object, so they run at once and the checks can follow
// directly. The line and floating dock tests build their widgets in place with fixed geometries or
// size hints. The panel tests start from a common fixture that wires a group, its layout and a tab
// bar together and shows every panel. There the layout and the bar each hold an order and a
// current index, and most checks are that the two still agree after a change.
class HintWidget : public QWidget
{
public:
    explicit HintWidget(QSize hint, QWidget* parent = nullptr) : QWidget(parent), hint(hint) {}
    QSize sizeHint() const override { return hint; }

private:
    QSize hint;
};

class DockSlots : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, because Qt allows no QWidget before the
    // application object exists.
    static void SetUpTestSuite() { testApplication(); }
};

// ---------------------------------------------------------------------------------------
// LineDockLayout

TEST_F(DockSlots, ScrollingBringsAGroupIntoThePage)
{
    // The expected values follow two rules. A group that fits is moved by the least distance that
    // shows it whole: 150 + 20 ends 70 past the page of 100, so 200 becomes 270. A group taller
    // than the page is aligned by its top instead, so top 50 gives 250 although its end stays out
    // of view.
    struct Case
    {
        const char* name;
        int top;    // relative to the scroll bar's top
        int height;
        int value;  // expected scroll value, from 200 with a page of 100
    };
    const Case cases[] = {
        {"inside the page", 10, 20, 200},
        {"filling the page", 0, 100, 200},
        {"above the page", -30, 20, 170},
        {"below the page", 150, 20, 270},
        {"reaching past the page end", 90, 20, 210},
        {"taller than the page", 50, 300, 250},
        {"taller and starting above", -40, 300, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDock line;
        auto* layout = new LineDockLayout(&line);
        auto* bar = new QScrollBar(Qt::Vertical, &line);
        // The bar starts at y = 50 rather than 0, so a layout that measured groups from the line's
        // top instead of the bar's would be off by 50 in each case.
        bar->setGeometry(0, 50, 10, 100);
        bar->setRange(0, 1000);
        bar->setPageStep(100);
        // Set before the layout gets the bar, so the layout sees no change to 200. That is why the
        // offset below is still expected to be 0 where the scroll leaves the value alone, and
        // minus the new value where it moves.
        bar->setValue(200);
        layout->setScrollBar(bar);
        QWidget group(&line);
        group.setGeometry(20, 50 + c.top, 80, c.height);

        emit layout->scrollToWidget(&group);
        EXPECT_EQ(bar->value(), c.value);
        EXPECT_EQ(layout->scrollOffset(), c.value == 200 ? 0 : -c.value);
    }
}

TEST_F(DockSlots, LineFollowsItsGroups)
{
    LineDock line;
    line.resize(120, 100);
    auto* layout = new LineDockLayout(&line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QScrollBar(Qt::Vertical, &line);
    bar->setGeometry(0, 0, 10, 100);
    bar->setRange(0, 1000);
    bar->setPageStep(100);
    layout->setScrollBar(bar);
    auto* first = new DockPanelGroup;
    auto* second = new DockPanelGroup;
    // With the bar at value 0 and a page of 100, the first group lies inside the page and the
    // second one 200 below its end.
    first->setGeometry(20, 0, 80, 40);
    second->setGeometry(20, 300, 80, 40);
    layout->addWidget(first);
    layout->addWidget(second);
    // The signals carry an index or nothing at all, never the group, so the slots have to find out
    // from the connection which group is calling. Two groups are connected to show that the right
    // one is picked.
    for (DockPanelGroup* group : {first, second}) {
        QObject::connect(group, SIGNAL(currentChanged(int)), layout,
                         SLOT(onChildGroupTabChanged(int)));
        QObject::connect(group, SIGNAL(scrollGroup()), layout, SLOT(onScrollGroup()));
    }

    // A group whose tab changed is scrolled into view.
    emit second->currentChanged(0);
    // The second group ends at 300 + 40 = 340, and putting that at the end of the page of 100
    // takes a value of 240.
    EXPECT_EQ(bar->value(), 340 - 100);

    // Only while the bar shows does a group that asks get the scroll-to mark.
    emit second->scrollGroup();
    EXPECT_FALSE(layout->scrollMark(1));
    // Showing the line also makes its child bar visible, which was the missing condition for the
    // mark.
    line.show();
    ASSERT_TRUE(bar->isVisible());
    emit second->scrollGroup();
    EXPECT_FALSE(layout->scrollMark(0));
    EXPECT_TRUE(layout->scrollMark(1));

    // A direct call has no group behind it.
    QMetaObject::invokeMethod(layout, "onScrollGroup");
    QMetaObject::invokeMethod(layout, "onChildGroupTabChanged", Q_ARG(int, 0));
    EXPECT_FALSE(layout->scrollMark(0));
}

// ---------------------------------------------------------------------------------------
// FloatingDock

TEST_F(DockSlots, FloatingDockHeightIsCappedAtNineTenthsOfItsScreen)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // Integer division drops the fraction. A screen 600 high gives 5400 / 10 = 540, the value
    // expected on the offscreen platform.
    const int cap = 9 * primary->geometry().height() / 10;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_EQ(cap, 540);
    }

    struct Case
    {
        const char* name;
        QPoint position;
        int wanted;
        int height;
    };
    const Case cases[] = {
        {"short", QPoint(10, 10), 300, 300},
        {"tall", QPoint(10, 10), 1000, cap},
        {"tall, off every screen", QPoint(-20000, -20000), 1000, cap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is declared before the dock, so it is destroyed after it and the pointer the
        // dock was given stays valid throughout the dock's life.
        DockList list;
        FloatingDock dock(nullptr, &list);
        auto* layout = new LineDockLayout(&dock);
        layout->setContentsMargins(0, 0, 0, 0);
        // The hint's width of 100 differs from the dock's 200 on purpose: fitting may change the
        // height only, so the width must still be 200 afterwards.
        layout->addWidget(new HintWidget(QSize(100, c.wanted)));
        dock.move(c.position);
        dock.resize(200, 50);

        // Not shown: left alone.
        dock.adjustSize();
        EXPECT_EQ(dock.size(), QSize(200, 50));

        dock.show();
        // Showing a top-level window may place or size it anew, so both are set again to give the
        // fit a known start.
        dock.move(c.position);
        dock.resize(200, 50);
        // A negative x marks the case off every screen. The assertion makes sure that no screen is
        // found at that point, as otherwise the fallback to the primary screen's cap would go
        // untested.
        if (c.position.x() < 0) {
            ASSERT_EQ(QGuiApplication::screenAt(dock.pos()), nullptr);
        }
        dock.adjustSize();
        EXPECT_EQ(dock.size(), QSize(200, c.height));
    }
}

TEST_F(DockSlots, FloatingDockFollowsTheMainWindowState)
{
    DockList list;
    FloatingDock dock(nullptr, &list);
    auto* layout = new LineDockLayout(&dock);
    auto* group = new QWidget;
    layout->addWidget(group);

    dock.onParentStateChanged(Qt::WindowNoState);
    EXPECT_TRUE(dock.isVisible());
    // The state is a set of flags, and a minimized window can keep its maximized flag. The
    // minimized flag has to win, so a comparison with a single state would not do.
    dock.onParentStateChanged(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_FALSE(dock.isVisible());
    dock.onParentStateChanged(Qt::WindowMaximized);
    EXPECT_TRUE(dock.isVisible());

    // Nothing to show in the line: it stays hidden.
    group->hide();
    dock.onParentStateChanged(Qt::WindowNoState);
    EXPECT_FALSE(dock.isVisible());
}

// ---------------------------------------------------------------------------------------
// DockPanelGroupLayout and DockPanel

// A group of panels "0", "1", ... all shown, with the first one current.
struct PanelGroup
{
    explicit PanelGroup(int count)
    {
        // The layout needs the bar before the first panel is shown, because showing a panel adds
        // its tab.
        layout->setTabBar(bar);
        for (int i = 0; i < count; ++i) {
            panels.push_back(std::make_unique<DockPanel>(&group, new QWidget(&group),
                                                         QString::number(i)));
            panels.back()->show();
        }
    }

    // The visible panels by their titles, in tab order.
    QString visibleOrder() const
    {
        QString order;
        for (DockPanel* panel : layout->visiblePanels()) {
            order += panel->toggleAction()->text();
        }
        return order;
    }

    DockPanel* panel(int i) const { return panels[size_t(i)].get(); }

    // Members are built in this order and destroyed in reverse: the panels go while the group they
    // point to still exists, and the group then deletes the layout and the bar as its children.
    DockPanelGroup group;
    DockPanelGroupLayout* layout = new DockPanelGroupLayout(&group);
    QTabBar* bar = new QTabBar(&group);
    std::vector<std::unique_ptr<DockPanel>> panels;
};

TEST_F(DockSlots, ShownPanelsBecomeTabsInGroupOrder)
{
    PanelGroup g(3);
    EXPECT_EQ(g.visibleOrder(), "012");
    EXPECT_EQ(g.bar->count(), 3);
    EXPECT_EQ(g.layout->currentIndex(), 0);
    EXPECT_TRUE(g.group.isVisible());
    EXPECT_FALSE(g.bar->isHidden());

    // Hiding the current panel moves to the tab the bar picks, and back to group order.
    g.panel(0)->hide();
    EXPECT_EQ(g.visibleOrder(), "12");
    EXPECT_EQ(g.layout->currentPanel(), g.panel(1));
    EXPECT_EQ(g.layout->currentIndex(), g.bar->currentIndex());
    EXPECT_TRUE(g.panel(0)->widget()->isHidden());
    g.panel(0)->show();
    EXPECT_EQ(g.visibleOrder(), "012");
    // Panel 1 stays current although its index goes from 0 to 1, as panel 0 is inserted in front
    // of it.
    EXPECT_EQ(g.layout->currentPanel(), g.panel(1));
    EXPECT_EQ(g.layout->currentIndex(), g.bar->currentIndex());

    // One tab: the strip hides and takes no clicks; none: the group hides.
    g.panel(0)->hide();
    g.panel(2)->hide();
    EXPECT_TRUE(g.bar->isHidden());
    EXPECT_TRUE(g.bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(g.group.isVisible());
    g.panel(1)->hide();
    EXPECT_FALSE(g.group.isVisible());
    EXPECT_EQ(g.layout->currentIndex(), -1);
}

TEST_F(DockSlots, MovingTabsKeepsTheCurrentPanel)
{
    // The order is that of the panels after the move. In the fourth case "012" becomes "120", so
    // current panel 1 goes from index 1 to index 0 without being moved itself.
    struct Case
    {
        int current;
        int from;
        int to;
        const char* order;
    };
    const Case cases[] = {
        {0, 0, 2, "120"}, // the current tab itself dragged to the end
        {2, 2, 0, "201"}, // ... and to the front
        {0, 1, 0, "102"}, // a neighbour swapped in front of it
        {1, 0, 2, "120"}, // another tab dragged past it
        {1, 2, 0, "201"},
    };
    // Qt 5.15's tab bar follows a move with currentChanged when its current index moved;
    // the layout must not rely on that, so each case also runs with the move reported alone.
    for (const Case& c : cases) {
        for (bool moveReportedAlone : {false, true}) {
            SCOPED_TRACE(testing::Message() << "current " << c.current << ", " << c.from << " -> "
                                            << c.to << (moveReportedAlone ? ", move alone" : ""));
            PanelGroup g(3);
            g.bar->setCurrentIndex(c.current);
            ASSERT_EQ(g.layout->currentPanel(), g.panel(c.current));

            if (moveReportedAlone) {
                // With its signals blocked the bar reorders its tabs unheard. The layout then
                // learns of the move from the direct call alone, after the bar has already
                // changed, as with the real signal.
                g.bar->blockSignals(true);
                g.bar->moveTab(c.from, c.to);
                g.bar->blockSignals(false);
                QMetaObject::invokeMethod(g.layout, "tabMoved", Q_ARG(int, c.from), Q_ARG(int, c.to));
            } else {
                g.bar->moveTab(c.from, c.to);
            }
            EXPECT_EQ(g.visibleOrder(), c.order);
            EXPECT_EQ(g.layout->currentPanel(), g.panel(c.current));
            EXPECT_EQ(g.layout->currentIndex(), g.bar->currentIndex());

            // So closing closes the panel the user sees.
            QMetaObject::invokeMethod(g.layout, "buttonCloseClick");
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(g.panel(i)->isVisible(), i != c.current) << i;
            }
        }
    }
}

TEST_F(DockSlots, OutOfRangeTabsAndPanelsWithoutContentAreIgnored)
{
    PanelGroup g(3);
    // Done before the counter is connected, so this change is not counted.
    g.bar->setCurrentIndex(1);
    int emitted = 0;
    QObject::connect(g.layout, &DockPanelGroupLayout::currentChanged, [&](int) { ++emitted; });

    // Each pair has one index outside the three tabs, once below and once above the range for
    // either argument.
    for (auto [from, to] : {std::pair{-1, 0}, {0, 3}, {5, 1}, {2, -7}}) {
        QMetaObject::invokeMethod(g.layout, "tabMoved", Q_ARG(int, from), Q_ARG(int, to));
    }
    EXPECT_EQ(g.visibleOrder(), "012");
    // The last index is valid but already current, so it must not be announced again.
    for (int index : {-1, 3, 100, 1}) {
        QMetaObject::invokeMethod(g.layout, "currentTabChanged", Q_ARG(int, index));
    }
    for (int index : {-1, 3}) {
        QMetaObject::invokeMethod(g.layout, "onCloseTab", Q_ARG(int, index));
    }
    EXPECT_EQ(g.layout->currentIndex(), 1);
    EXPECT_EQ(g.visibleOrder(), "012");

    // A panel whose content went away cannot become current.
    delete g.panel(2)->widget();
    QMetaObject::invokeMethod(g.layout, "currentTabChanged", Q_ARG(int, 2));
    EXPECT_EQ(g.layout->currentIndex(), 1);
    EXPECT_EQ(emitted, 0);

    // Called directly, without the bar changing first, so the layout has to bring the bar along.
    // The count of 1 shows that the bar's own change does not come back as a second announcement.
    QMetaObject::invokeMethod(g.layout, "currentTabChanged", Q_ARG(int, 0));
    EXPECT_EQ(g.layout->currentIndex(), 0);
    EXPECT_EQ(g.bar->currentIndex(), 0);
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(g.panel(1)->widget()->isHidden());

    // Without any visible panel nothing can become current.
    PanelGroup empty(0);
    QMetaObject::invokeMethod(empty.layout, "currentTabChanged", Q_ARG(int, 0));
    QMetaObject::invokeMethod(empty.layout, "tabMoved", Q_ARG(int, 0), Q_ARG(int, 0));
    QMetaObject::invokeMethod(empty.layout, "buttonCloseClick");
    EXPECT_EQ(empty.layout->currentIndex(), -1);
}

TEST_F(DockSlots, CloseAndPinActOnTheRightPanel)
{
    PanelGroup g(3);
    int closed = 0;
    QObject::connect(g.panel(2), &DockPanel::hidden_by_close, [&] { ++closed; });

    // Panel 0 is current here, so this shows that closing a tab goes by the index passed and not
    // by the current panel.
    QMetaObject::invokeMethod(g.layout, "onCloseTab", Q_ARG(int, 2));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(g.panel(2)->isVisible());
    EXPECT_FALSE(g.panel(2)->toggleAction()->isChecked());
    EXPECT_EQ(g.visibleOrder(), "01");

    g.bar->setCurrentIndex(1);
    QMetaObject::invokeMethod(g.layout, "buttonPinnedClick", Q_ARG(bool, true));
    EXPECT_TRUE(g.panel(1)->isPinned());
    EXPECT_FALSE(g.panel(0)->isPinned());

    // The panel's action shows it again where it belongs.
    g.panel(2)->toggleAction()->trigger();
    EXPECT_TRUE(g.panel(2)->isVisible());
    EXPECT_EQ(g.visibleOrder(), "012");
}

TEST_F(DockSlots, BlinkRepaintsWhileShownAndStopsWithThePanel)
{
    PanelGroup g(2);
    auto* blink = new QVariantAnimation;
    QPointer<QVariantAnimation> guard(blink);
    blink->setStartValue(QColor(0, 0, 0));
    blink->setEndValue(QColor(200, 100, 0));
    blink->setDuration(1000);
    g.group.startBlink(blink);

    // Setting the time by hand avoids waiting. Halfway through 1000 ms the linear blend of (0, 0,
    // 0) and (200, 100, 0) is (100, 50, 0).
    blink->setCurrentTime(500);
    EXPECT_EQ(g.group.blinkColor(), QColor(100, 50, 0));
    g.group.hide();
    // The animation now stands at its end value, but a hidden group keeps the last colour it took
    // while shown.
    blink->setCurrentTime(1000);
    EXPECT_EQ(g.group.blinkColor(), QColor(100, 50, 0));
    g.group.show();

    // The animation's own end forgets it.
    blink->start();
    blink->setCurrentTime(1000);
    EXPECT_EQ(g.group.blinkAnimation(), nullptr);
    // Deferred deletions wait for an event loop, which the test does not run, so they are
    // delivered by hand before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // Hiding a panel stops a running blink.
    auto* second = new QVariantAnimation;
    guard = second;
    second->setStartValue(QColor(0, 0, 0));
    second->setEndValue(QColor(255, 255, 255));
    g.group.startBlink(second);
    // Panel 1 stays shown, so the blink must end with the hiding of one panel and not only with
    // that of the whole group.
    g.panel(0)->hide();
    EXPECT_EQ(g.group.blinkAnimation(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(DockSlots, TabWidgetDragableTabsIsTheTabBarsMovableFlag)
{
    TabWidget tabs;
    EXPECT_FALSE(tabs.property("dragableTabs").toBool());
    // QObject::setProperty returns true only for a property declared in the class. For an unknown
    // name it would store a dynamic property and return false.
    EXPECT_TRUE(tabs.setProperty("dragableTabs", true));
    EXPECT_TRUE(tabs.tabBar()->isMovable());
    // Changed behind the widget's back, to show that the property reads the bar's flag and keeps
    // no copy of its own.
    tabs.tabBar()->setMovable(false);
    EXPECT_FALSE(tabs.property("dragableTabs").toBool());
}

} // namespace
