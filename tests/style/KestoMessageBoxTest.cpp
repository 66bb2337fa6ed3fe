/*
 * Drives the message box through both its looks and checks return values, buttons, icons,
 * geometry, painting and dragging. The static calls block until the box closes, so a test creates
 * a WhenBoxOpens first; its timer fires inside the modal loop, acts on the box and lets the call
 * return. Tests that build a box directly need no driver. The base fixture captures the log around
 * a test, and the derived fixture adds a product override that switches to the frameless look.
 * That override outlives a single box, so the shared tear-down clears it.
 */
#include "KestoStyleTestAccess.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "TestApplication.h"

#include "gui/KestoMessageBox.h"
#include "style/StyleClasses.h"
#include "style/StyleFactory.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace Gui = Kesto::GUI;

namespace {

using Buttons = QMessageBox::StandardButtons;

// Every test checks at its end that the box logged no warning.
class KestoMessageBox : public ::testing::Test
{
protected:
    // The capture starts after the application call, so messages logged by that call do not count
    // against the test.
    void SetUp() override
    {
        testApplication();
        capture = std::make_unique<QtMessageCapture>();
    }
    // The problems are read before the reset, because destroying the capture puts the previous
    // message handler back. The override is cleared even when the test set none, which keeps the
    // frameless product from leaking into a later plain test.
    void TearDown() override
    {
        EXPECT_TRUE(capture->problems().isEmpty()) << capture->problems().join(QLatin1Char('\n')).toStdString();
        capture.reset();
        Gui::Detail::setMessageBoxProductForTesting(std::nullopt);
    }

    // Held by pointer so that capturing begins in SetUp and ends in TearDown, not with the life of
    // the fixture object.
    std::unique_ptr<QtMessageCapture> capture;
};

// Sends a mouse event with the pointer at `local` in the box's coordinates.
void sendMouse(QWidget* box, QEvent::Type type, const QPoint& local, Qt::MouseButton button)
{
    // A release event reports the buttons still down after it, so the state is empty there; the
    // other types report the left button as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The same point serves as local and window position because the box is a top-level window.
    QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(box->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// Presses at `from`, moves the pointer by `by` and releases; returns how far the box moved.
QPoint dragBy(QWidget* box, const QPoint& from, const QPoint& by)
{
    // Taken before the press, so movement caused by any of the three events counts in the result.
    const QPoint start = box->pos();
    sendMouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The box may already have moved; the pointer is where it was pressed plus the offset
    // in screen terms, so compute it from the position at the press.
    const QPoint globalPress = start + from;
    // With the box at (100, 100), a press at (10, 10) and an offset of (30, 20), the press is at
    // (110, 110) on screen and the pointer ends at (140, 130).
    const QPoint globalNow = globalPress + by;
    // The local position is worked out from where the box is now. In the example it is (40, 30)
    // for the move; if the box followed to (130, 120), the release falls on (10, 10) again and the
    // result is (30, 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(globalNow - box->pos()), QPointF(globalNow - box->pos()),
                     QPointF(globalNow), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    sendMouse(box, QEvent::MouseButtonRelease, globalNow - box->pos(), Qt::LeftButton);
    return box->pos() - start;
}

// Standard buttons return their enum value and text buttons return -1, -2 or -3 by position.
// Escape and closing return 0 even when a Cancel button is present.
TEST_F(KestoMessageBox, ResultIsTheButtonPressed)
{
    // `show` makes the blocking call and `act` runs inside its modal loop, so a row pairs one way
    // of opening with one way of closing.
    struct Row
    {
        const char* name;
        std::function<int()> show;
        std::function<void(Gui::KestoMessageBox*)> act;
        int expected;
    };
    const auto critical = [] {
        return Gui::KestoMessageBox::critical(nullptr, QStringLiteral("Title"), QStringLiteral("Text"),
                                         Buttons(QMessageBox::Ok | QMessageBox::Cancel));
    };
    const auto threeButtons = [] {
        return Gui::KestoMessageBox::information(nullptr, QStringLiteral("Title"), QStringLiteral("Text"),
                                            QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    };
    // Builds an action for a given button. The value is captured by copy because the action runs
    // later, from the driver's timer.
    const auto standard = [](QDialogButtonBox::StandardButton which) {
        return [which](Gui::KestoMessageBox* box) { buttonBoxOf(box)->button(which)->click(); };
    };
    const auto labelled = [](const char* text) {
        return [text](Gui::KestoMessageBox* box) { clickButtonLabelled(box, QLatin1String(text)); };
    };
    // 1024 is QMessageBox::Ok (0x400) and 4194304 is QMessageBox::Cancel (0x400000).
    const Row rows[] = {
        {"critical Ok", critical, standard(QDialogButtonBox::Ok), 1024},
        {"critical Cancel", critical, standard(QDialogButtonBox::Cancel), 4194304},
        {"critical Escape", critical, pressEscape, 0},
        {"critical close", critical, [](Gui::KestoMessageBox* box) { box->close(); }, 0},
        {"information A", threeButtons, labelled("A"), -1},
        {"information B", threeButtons, labelled("B"), -2},
        {"information C", threeButtons, labelled("C"), -3},
        {"information Escape", threeButtons, pressEscape, 0},
    };
    for (const Row& row : rows) {
        // Must exist before show() blocks, and a new one is needed per row because a driver acts
        // once.
        WhenBoxOpens driver(row.act);
        EXPECT_EQ(row.show(), row.expected) << row.name;
        // A box rejected by the driver's timeout could also return the 0 that the Escape rows
        // expect, so the driver has to confirm that it acted.
        EXPECT_TRUE(driver.acted()) << row.name;
    }
}

// An empty text adds no button, so "Yes", "" and "Later" give two buttons; three empty texts fall
// back to a single OK. The first button shown returns -1 in all rows.
TEST_F(KestoMessageBox, InformationShowsItsTextsAsActionButtons)
{
    struct Row
    {
        QString ok, second, third;
        QStringList shown;
    };
    const Row rows[] = {
        {QString(), QString(), QString(), {QStringLiteral("OK")}},
        {QStringLiteral("Yes"), QString(), QStringLiteral("Later"), {QStringLiteral("Yes"), QStringLiteral("Later")}},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
    };
    for (const Row& row : rows) {
        QStringList shown;
        bool allAction = true;
        QString title, text;
        // The locals are captured by reference, which works because the action runs while
        // information() is still blocking in this scope.
        WhenBoxOpens driver([&](Gui::KestoMessageBox* box) {
            title = box->windowTitle();
            text = box->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
            for (QPushButton* button : pushButtonsOf(box)) {
                shown.append(button->text());
                allAction = allAction && buttonBoxOf(box)->buttonRole(button) == QDialogButtonBox::ActionRole;
            }
            // The click ends the modal loop, so everything the test wants from the box is read
            // before it.
            pushButtonsOf(box).first()->click();
        });
        EXPECT_EQ(Gui::KestoMessageBox::information(nullptr, QStringLiteral("The title"), QStringLiteral("The text"),
                                               row.ok, row.second, row.third),
                  -1);
        EXPECT_EQ(shown, row.shown);
        EXPECT_TRUE(allAction);
        EXPECT_EQ(title, QStringLiteral("The title"));
        EXPECT_EQ(text, QStringLiteral("The text"));
    }
}

TEST_F(KestoMessageBox, CriticalWithoutButtonsClosesOnEscape)
{
    // Starts at -1 so that a callback that never ran is not mistaken for a box with no buttons.
    int buttons = -1;
    WhenBoxOpens driver([&](Gui::KestoMessageBox* box) {
        buttons = buttonBoxOf(box)->buttons().size();
        pressEscape(box);
    });
    EXPECT_EQ(Gui::KestoMessageBox::critical(nullptr, QStringLiteral("T"), QStringLiteral("X"), QMessageBox::NoButton), 0);
    EXPECT_EQ(buttons, 0);
}

// Kinds 1 to 4 are Information, Warning, Critical and Question. Kind 0 is NoIcon and 5 to 7 lie
// outside the enum; these must leave the label without a pixmap.
TEST_F(KestoMessageBox, IconByKind)
{
    for (int kind = 0; kind <= 7; ++kind) {
        Gui::KestoMessageBox box(QMessageBox::Icon(kind), QString(), QString(), QMessageBox::Ok, nullptr);
        const QPixmap pixmap = box.findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(!pixmap.isNull(), kind >= 1 && kind <= 4) << "kind " << kind;
        if (!pixmap.isNull()) {
            // An upper bound and not an exact size, so an icon may come out smaller than 31 pixels
            // on either side.
            EXPECT_LE(pixmap.width(), 31);
            EXPECT_LE(pixmap.height(), 31);
        }
    }
}

TEST_F(KestoMessageBox, WindowIconHoldsTheRenderedSizes)
{
    // The space is dropped from the product name and both %1 markers stay, so one arg(128) call
    // fills in width and height together.
    EXPECT_EQ(Gui::Detail::windowIconStem(QStringLiteral("Vyro Video")),
              QStringLiteral(":/appicon/Resources/VyroVideo_%1x%1.png"));
    // The window icons stop at 128: there is no 256 file, and the loop ends there.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/appicon/Resources/VyroVideo_128x128.png")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/appicon/Resources/VyroVideo_256x256.png")));

    Gui::KestoMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, nullptr);
    QList<QSize> expected;
    for (const int side : {16, 24, 32, 48, 64, 96, 128}) {
        expected.append(QSize(side, side));
    }
    // The lists are compared in order, so the sizes must also be added from small to large.
    EXPECT_EQ(box.windowIcon().availableSizes(), expected);
}

// 32 is missing between 24 and 48, so the search ends with 16 and 24 although a 48 file is
// present. The existence check is passed in, which lets the test describe files that are not
// there.
TEST_F(KestoMessageBox, WindowIconSizesStopAtTheFirstGap)
{
    const QString stem = QStringLiteral("icon_%1x%1.png");
    const std::set<QString> present = {stem.arg(16), stem.arg(24), stem.arg(48)};
    const auto exists = [&](const QString& path) { return present.count(path) > 0; };
    EXPECT_EQ(Gui::Detail::windowIconSizes(stem, exists), (QList<int>{16, 24}));

    // A product without icons gives an empty list, since the first size already fails.
    const QString missing = Gui::Detail::windowIconStem(QStringLiteral("No Such Product"));
    EXPECT_TRUE(Gui::Detail::windowIconSizes(missing, [](const QString& p) { return QFile::exists(p); }).isEmpty());
}

TEST_F(KestoMessageBox, PlainLookKeepsItsParentAndNeverDrags)
{
    // Stops here if the configured product would give the frameless look, as the expectations
    // below would then be meaningless.
    ASSERT_FALSE(Gui::useKestoMessageBox()); // this product shows the plain look
    QWidget parent;
    parent.resize(400, 300);
    Gui::KestoMessageBox box(QMessageBox::Information, QStringLiteral("Plain"), QStringLiteral("Plain look"),
                        QMessageBox::Ok, &parent);
    EXPECT_EQ(box.parentWidget(), &parent);
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(box.testAttribute(Qt::WA_TranslucentBackground));

    parent.show();
    box.show();
    const QImage grabbed = box.grab().toImage(); // a paint: the look's drag band would be set now
    keepGrab(grabbed, "messagebox_plain");
    // The same press and offset move the frameless box once it has been painted, so a zero here
    // comes from the look.
    EXPECT_EQ(dragBy(&box, QPoint(10, 10), QPoint(30, 20)), QPoint(0, 0));
}

// Runs the inherited set-up first and then selects the frameless look, so the override is in place
// before a test body builds its box. The inherited TearDown removes it.
class KestoMessageBoxFrameless : public KestoMessageBox
{
protected:
    void SetUp() override
    {
        KestoMessageBox::SetUp();
        Gui::Detail::setMessageBoxProductForTesting(15);
    }
};

TEST_F(KestoMessageBoxFrameless, GeometryFollowsTheScale)
{
    // At 1.25 the band is 27 * 1.25 = 33.75 cut to 33, while the radius is 6 * 1.25 = 7.5 rounded
    // to 8. The icon side is 20, its x is 8 * 1.25 = 10 and its y centres it in the band: (33 -
    // 20) / 2 = 6.
    struct Row
    {
        double scale;
        int band, radius;
        QRect icon;
    };
    // The icon's inset is the scaled radius scaled again, so it grows with the square.
    const Row rows[] = {
        {1.0, 27, 6, QRect(6, 5, 16, 16)},
        {1.25, 33, 8, QRect(10, 6, 20, 20)},
        {1.5, 40, 9, QRect(13, 8, 24, 24)},
        {2.0, 54, 12, QRect(24, 11, 32, 32)},
    };
    for (const Row& row : rows) {
        const Gui::Detail::FramelessGeometry g = Gui::Detail::framelessGeometry(row.scale);
        EXPECT_EQ(g.band, row.band) << row.scale;
        EXPECT_EQ(g.radius, row.radius) << row.scale;
        EXPECT_EQ(g.iconRect, row.icon) << row.scale;
    }
}

TEST_F(KestoMessageBoxFrameless, IsAParentlessTranslucentWindowOnTop)
{
    ASSERT_TRUE(Gui::useKestoMessageBox());
    QWidget parent;
    Gui::KestoMessageBox box(QMessageBox::Information, QStringLiteral("Frameless"), QStringLiteral("Text"),
                        QMessageBox::Ok, &parent);
    // The box drops the parent it was given, unlike the plain look, which keeps it.
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(KestoMessageBoxFrameless, PaintsTheBandTheSeparatorAndTheBody)
{
    // The offscreen screen caps applyStyle at 1.0, so the scale is set directly.
    QApplication::setStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")));
    // Has to follow setStyle, because it changes whatever style the application has installed at
    // that moment.
    Kesto::Style::KestoStyleTestAccess::setStyleScale(1.5);
    // Declared before the box so that it outlives it; QWidget::setStyle does not take ownership.
    Kesto::Style::ModernDarkShadow ownStyle;

    Gui::KestoMessageBox box(QMessageBox::Information, QString(), QStringLiteral("Frameless look at 1.5"),
                        QMessageBox::Ok, nullptr);
    box.setStyle(&ownStyle);
    box.resize(320, 180);
    const QImage image = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    keepGrab(image, "messagebox_frameless");
    ASSERT_LT(image.height(), 400); // the band's edge blends over less than a pixel

    // Column 3 lies left of the icon, which starts at x = 13 at this scale, so the samples hit
    // plain background.
    const auto rgb = [&](int y) { return image.pixelColor(3, y); };
    EXPECT_EQ(rgb(20), QColor(47, 47, 47));  // title band: the own style's TabBackgroundColor
    // The band is 40 rows high at 1.5, rows 0 to 39, and the separator takes its last row. Rows 38
    // and 39 therefore pin the border exactly.
    EXPECT_EQ(rgb(38), QColor(47, 47, 47));
    EXPECT_EQ(rgb(39), QColor(255, 255, 255)); // separator: the application style's TabBorder
    EXPECT_EQ(rgb(41), QColor(63, 63, 63));  // body: TabRealBackgroundColor
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // outside the rounded corner
    // The shadow lies right of the frame, which ends 4 pixels before the edge.
    EXPECT_GT(qAlpha(image.pixel(image.width() - 4, image.height() / 2)), 0);
    EXPECT_NEAR(qAlpha(image.pixel(image.width() - 1, image.height() / 2)), 5, 2); // its faint outer line
}

TEST_F(KestoMessageBoxFrameless, DragsByTheTitleBandOnly)
{
    Gui::KestoMessageBox box(QMessageBox::Information, QStringLiteral("Drag me"), QStringLiteral("Text"),
                        QMessageBox::Ok, nullptr);
    box.resize(320, 180);
    box.move(100, 100);
    box.show();
    // Before the first paint there is no band, so nothing drags.
    EXPECT_EQ(dragBy(&box, QPoint(10, 10), QPoint(30, 20)), QPoint(0, 0));
    (void)box.grab();
    // The grab above painted the box and so set the band; the identical drag now moves it by the
    // full offset.
    EXPECT_EQ(dragBy(&box, QPoint(10, 10), QPoint(30, 20)), QPoint(30, 20));
    EXPECT_EQ(dragBy(&box, QPoint(10, 40), QPoint(30, 20)), QPoint(0, 0)); // below the 28-pixel band
    // Only the left button drags.
    sendMouse(&box, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    // Read after the right-button press, so the check covers the move that follows it.
    const QPoint before = box.pos();
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(50, 50), QPointF(box.mapToGlobal(QPoint(50, 50))),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    EXPECT_EQ(box.pos(), before);
}

} // namespace
