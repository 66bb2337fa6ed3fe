// The drop coordinator with docks of the tests' own: which dock becomes the target, what
// its zone indicator shows, and what is handed over on release.

#include "FakeDocks.h"
#include "TestApplication.h"

#include "gui/docking/DockList.h"
#include "gui/docking/DockPanelGroup.h"
#include "gui/docking/FloatingDock.h"
#include "gui/docking/LineDock.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto::GUI;
using Kesto::GUI::Testing::FakeDock;

namespace {

const QPoint kCursor(50, 60);

// Gives each test its own coordinator and one floating dock to drag, so no target or registration
// carries over from one test to another.
class DockListTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is built, since the floating dock in it is a widget and
    // needs the application object.
    static void SetUpTestSuite() { testApplication(); }

    // Drags `dragged` to the cursor: the floating dock's own signal, so the coordinator
    // sees it as the sender.
    void drag(FloatingDock& dragged, fDockType type = LineDockType,
              fDockArea areas = LeftDockArea)
    {
        emit dragged.showDockZone(kCursor, type, areas);
    }

    // Must be declared before the floating dock, which is given its address; the dock is then also
    // destroyed first.
    DockList list;
    FloatingDock dragged{nullptr, &list};
};

bool zoneShown(const BaseDock& dock)
{
    // Asks isHidden and not isVisible, because a child widget is not visible while its parent is
    // not shown, even when it has been told to show.
    return !dock.zoneIndicator()->isHidden();
}

TEST_F(DockListTest, WithoutDocksThereIsNoTargetAndReleaseDoesNothing)
{
    drag(dragged);
    EXPECT_EQ(list.targetDock(), nullptr);
    emit dragged.takeMe();
    EXPECT_EQ(list.targetDock(), nullptr);

    // A dock that was the target and is unregistered loses its zone on the next drag.
    FakeDock<LineDock> line;
    list.registerDock(&line);
    drag(dragged);
    ASSERT_EQ(list.targetDock(), &line);
    EXPECT_TRUE(zoneShown(line));
    list.unregisterDock(&line);
    // Unregistering clears the target and hides its zone at once, before another drag takes place.
    EXPECT_EQ(list.targetDock(), nullptr);
    EXPECT_FALSE(zoneShown(line));
    drag(dragged);
    EXPECT_EQ(list.targetDock(), nullptr);
    emit dragged.takeMe();
    EXPECT_TRUE(line.taken.empty());
}

TEST_F(DockListTest, LinesComeFirstThenGroupsThenOtherDocksInRegistrationOrder)
{
    FakeDock<BaseDock> other;
    FakeDock<DockPanelGroup> group;
    FakeDock<LineDock> line;
    FakeDock<FloatingDock> floating{nullptr, &list};
    FakeDock<LineDock> laterLine;
    // The casts give the braced list a single element type, which the loop needs. The plain dock
    // is registered first and still has to come last in the search.
    for (BaseDock* dock : {static_cast<BaseDock*>(&other), static_cast<BaseDock*>(&group),
                           static_cast<BaseDock*>(&line), static_cast<BaseDock*>(&floating),
                           static_cast<BaseDock*>(&laterLine)}) {
        list.registerDock(dock);
    }

    // All five docks make an offer at first. Each step below withdraws the offer of the current
    // target, so the next drag shows which dock is second, third and so on.
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &line);
    EXPECT_TRUE(zoneShown(line));

    // A floating dock counts as a line; it was registered before laterLine.
    line.offers = false;
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &floating);
    EXPECT_FALSE(zoneShown(line));

    floating.offers = false;
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &laterLine);

    laterLine.offers = false;
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &group);

    group.offers = false;
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &other);
    EXPECT_FALSE(zoneShown(group));
}

TEST_F(DockListTest, AreasKindsAndOptionsAllHaveToMatch)
{
    FakeDock<LineDock> line;
    FakeDock<DockPanelGroup> group;
    list.registerDock(&line);
    list.registerDock(&group);

    // The line would come first, but it now takes only the top area while the drag asks for the
    // left one, so the search moves on to the group.
    line.accepted = TopDockArea;
    drag(dragged, LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), &group);

    line.accepted = LeftDockArea;
    line.types = PanelDockType;
    drag(dragged, LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), &group);

    // With both docks limited to the panel kind, a drag of the line kind finds no target.
    group.types = PanelDockType;
    drag(dragged, LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), nullptr);
    // The line was never asked for options: it did not take the area or the kind.
    EXPECT_TRUE(line.askedWith.empty());

    // The kinds are flags, and one in common is enough: the line takes panels only, and the drag
    // offers panel or line. Both docks now match, so the line wins by its rank.
    drag(dragged, PanelDockType | LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), &line);
    ASSERT_FALSE(line.askedWith.empty());
    EXPECT_EQ(line.askedWith.back(), &dragged);
}

TEST_F(DockListTest, TheDraggedDockItsContentsAndMinimisedDocksAreNeverTargets)
{
    FakeDock<FloatingDock> self{nullptr, &list};
    FakeDock<DockPanelGroup> inside{&self};
    FakeDock<LineDock> minimised;
    minimised.setWindowState(Qt::WindowMinimized);
    FakeDock<BaseDock> outside;
    list.registerDock(&self);
    list.registerDock(&inside);
    list.registerDock(&minimised);
    list.registerDock(&outside);

    // The signal comes from the dock under test, which makes it the dragged one. The plain dock
    // has the lowest rank and becomes the target only because the other three are passed over,
    // without even being asked for options.
    emit self.showDockZone(kCursor, LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), &outside);
    EXPECT_TRUE(self.askedWith.empty());
    EXPECT_TRUE(inside.askedWith.empty());
    EXPECT_TRUE(minimised.askedWith.empty());

    // Dragging another dock, the same docks qualify again (the minimised one still not).
    drag(dragged);
    // A floating dock ranks with the lines, so it comes before the group and the plain dock.
    EXPECT_EQ(list.targetDock(), &self);
}

TEST_F(DockListTest, ZoneBecomesTheIndicatorGeometryWithALocalRectangle)
{
    struct Case
    {
        QRect zone;
        bool shown;
    };
    // QRect counts both corner points in, so corners at x 30 and 20 give a width of 20 - 30 + 1 =
    // -9. Only a negative width or height keeps the indicator hidden; zero does not.
    const Case cases[] = {
        {QRect(10, 20, 30, 40), true},
        {QRect(5, 5, 0, 12), true}, // zero width is still a zone
        {QRect(5, 5, 12, 0), true},
        {QRect(QPoint(30, 5), QPoint(20, 40)), false}, // width -9
        {QRect(QPoint(5, 30), QPoint(40, 20)), false}, // height -9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone.x() << "," << c.zone.y() << " "
                                        << c.zone.width() << "x" << c.zone.height());
        // A new coordinator for each case keeps the line of the case before out of the search.
        DockList own;
        FloatingDock mover{nullptr, &own};
        FakeDock<LineDock> line;
        line.zone = c.zone;
        line.position = 7;
        own.registerDock(&line);

        emit mover.showDockZone(kCursor, LineDockType, LeftDockArea);
        ASSERT_EQ(own.targetDock(), &line);
        EXPECT_EQ(zoneShown(line), c.shown);
        // The local rectangle has the size of the zone but starts at the origin: a zone of 30x40
        // at (10, 20) becomes the corners (0, 0) and (29, 39). This holds for the hidden cases as
        // well.
        EXPECT_EQ(line.zoneIndicator()->localRect(),
                  QRect(QPoint(0, 0), QPoint(c.zone.width() - 1, c.zone.height() - 1)));
        if (c.shown) {
            EXPECT_EQ(line.zoneIndicator()->geometry(), c.zone);
        }

        // Hidden or not, the target stays, and release docks there exactly once.
        emit mover.takeMe();
        // The checks below read the first entry, so the test has to stop when nothing was handed
        // over.
        ASSERT_EQ(line.taken.size(), 1u);
        EXPECT_EQ(line.taken[0].first, &mover);
        ASSERT_TRUE(line.taken[0].second);
        EXPECT_EQ(line.taken[0].second->zone, c.zone);
        EXPECT_EQ(line.taken[0].second->position, 7);
        // Release ends the drag completely: the target is cleared, the indicator hidden and its
        // geometry reset to an empty rectangle.
        EXPECT_EQ(own.targetDock(), nullptr);
        EXPECT_FALSE(zoneShown(line));
        EXPECT_EQ(line.zoneIndicator()->geometry(), QRect());

        // A second release without a new drag finds no target, so the line is not given the dock
        // again.
        emit mover.takeMe();
        EXPECT_EQ(line.taken.size(), 1u);
    }
}

TEST_F(DockListTest, ATargetDestroyedBeforeReleaseIsSkipped)
{
    // Held by pointer so that the dock can be destroyed in the middle of the drag while its entry
    // stays registered.
    auto line = std::make_unique<FakeDock<LineDock>>();
    FakeDock<DockPanelGroup> group;
    list.registerDock(line.get());
    list.registerDock(&group);
    drag(dragged);
    ASSERT_EQ(list.targetDock(), line.get());

    line.reset();
    EXPECT_EQ(list.targetDock(), nullptr);
    emit dragged.takeMe();
    // The release does not search again: the group would qualify, but it was not the target of
    // this drag.
    EXPECT_TRUE(group.taken.empty());

    // The next drag passes over the destroyed entry.
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &group);

    // A registered dock destroyed while not the target is skipped the same way.
    auto other = std::make_unique<FakeDock<LineDock>>();
    list.registerDock(other.get());
    other.reset();
    drag(dragged);
    EXPECT_EQ(list.targetDock(), &group);
    emit dragged.takeMe();
    EXPECT_EQ(group.taken.size(), 1u);
}

TEST_F(DockListTest, ReleaseWithoutAFloatingDockOnlyEndsTheDrag)
{
    FakeDock<LineDock> line;
    list.registerDock(&line);
    drag(dragged);
    ASSERT_EQ(list.targetDock(), &line);

    // Called directly and not through a signal, the slot has no sender and so no floating dock to
    // hand over. The target and its zone are still cleared.
    list.comeToMe();
    EXPECT_TRUE(line.taken.empty());
    EXPECT_EQ(list.targetDock(), nullptr);
    EXPECT_FALSE(zoneShown(line));

    // Called directly the search has no dragged dock to leave out.
    list.updateDockZone(kCursor, LineDockType, LeftDockArea);
    EXPECT_EQ(list.targetDock(), &line);
    // The line was asked twice: first by the drag, with the dragged dock, then by the direct call,
    // with null.
    ASSERT_EQ(line.askedWith.size(), 2u);
    EXPECT_EQ(line.askedWith.back(), nullptr);
}

TEST(DockingMetaObjects, SlotsSignalsAndPropertyAsTheFrameworkNamesThem)
{
    testApplication();
    const QMetaObject& mo = DockList::staticMetaObject;
    // The lookup compares text, so the signature must be in Qt's normalized form, without spaces
    // or const references, and with the type names as declared.
    const int update = mo.indexOfSlot("updateDockZone(QPoint,fDockType,fDockArea)");
    // A failed lookup gives -1, which is no valid index for the method call below.
    ASSERT_GE(update, 0);
    const QList<QByteArray> names = mo.method(update).parameterNames();
    // Parameter names are part of the check, in exactly this spelling; renaming one in the
    // declaration fails the test.
    EXPECT_EQ(names, (QList<QByteArray>{"cusorPos", "dockType", "areas"}));
    EXPECT_GE(mo.indexOfSlot("comeToMe()"), 0);

    const QMetaObject& floating = FloatingDock::staticMetaObject;
    EXPECT_GE(floating.indexOfSignal("showDockZone(QPoint,fDockType,fDockArea)"), 0);
    EXPECT_GE(floating.indexOfSignal("takeMe()"), 0);
    EXPECT_GE(floating.indexOfSlot("onParentStateChanged(Qt::WindowStates)"), 0);

    // Each call returns the same coordinator, and it has no parent object that would delete it.
    EXPECT_EQ(&dockList(), &dockList());
    EXPECT_EQ(dockList().parent(), nullptr);
}

} // namespace
