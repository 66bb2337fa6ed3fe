/*
 * Opens the real about box through the blocking showAboutBox() and checks its content and the two
 * ways it ends: a button click and process shutdown. Each test installs its WhenBoxOpens callback
 * first, because the test body gets control back only after the box has closed. Results travel out
 * through captured locals, which are checked afterwards.
 */
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "TestApplication.h"

#include "VRPC/Broker.h"
#include "gui/KestoMessageBox.h"
#include "server/dialog.h"
#include "style/StyleFactory.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>

using namespace Kesto;
using Kesto::GUI::KestoMessageBox;

namespace {

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        // The render server's style.
        QApplication::setStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")));
    }
    // The flag is global to the process, so leaving it set would make the next test's box close by
    // itself.
    void TearDown() override { VRPC::processShutdown = false; }
};

TEST_F(AboutBox, ShowsTheProductAndReturnsAfterTheClick)
{
    QtMessageCapture capture;
    QString title, text;
    QStringList buttons;
    WhenBoxOpens driver([&](KestoMessageBox* box) {
        title = box->windowTitle();
        text = box->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
        for (QPushButton* button : pushButtonsOf(box)) {
            buttons.append(button->text());
        }
        keepGrab(box->grab().toImage(), "about_box");
        // Clicking ends the modal call, so everything read from the box must be collected before
        // this.
        pushButtonsOf(box).first()->click();
    });
    showAboutBox();

    ASSERT_TRUE(driver.acted());
    EXPECT_EQ(title, QStringLiteral("Vyro Video"));
    EXPECT_EQ(text, QStringLiteral("Vyro Video\nVersion 1.3.153.28371 plugin"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AboutBox, ClosesItselfWhenTheProcessShutsDown)
{
    std::chrono::steady_clock::time_point shutdownAt;
    WhenBoxOpens driver([&](KestoMessageBox*) {
        shutdownAt = std::chrono::steady_clock::now();
        VRPC::processShutdown = true;
    });
    showAboutBox();
    // Meaningful only if the callback ran; otherwise shutdownAt is still the clock's epoch, hence
    // the acted() check before the bound.
    const auto closedAfter = std::chrono::steady_clock::now() - shutdownAt;

    ASSERT_TRUE(driver.acted());
    // The box looks every 100 ms; the bound leaves room for a loaded machine.
    EXPECT_LT(closedAfter, std::chrono::seconds(5));
}

} // namespace
