#include "MessageCapture.h"
#include "TestApplication.h"

#include "gui/FontLoader.h"

#include <QFile>
#include <QFontDatabase>

#include <gtest/gtest.h>

// The loader keeps its first outcome for the life of the process, so the case without the
// font resource has a program of its own.
static void unregisterSharedGuiBundle()
{
    // The bundle may register itself when the program loads; each call undoes one
    // registration.
    for (int i = 0; i < 8 && QFile::exists(QStringLiteral(":/fonts/Roboto-Regular.ttf")); ++i) {
        Q_CLEANUP_RESOURCE(kestolib_gui);
    }
}

namespace {

TEST(RobotoFont, WithoutTheBundleTheFallbackIsKept)
{
    testApplication();
    unregisterSharedGuiBundle();
    ASSERT_FALSE(QFile::exists(QStringLiteral(":/fonts/Roboto-Regular.ttf")));
    QtMessageCapture capture(QStringLiteral("lib.gui.debug=true"));

    const QString substitute = QFontDatabase().font(QStringLiteral("Verdana"), QString(), 10).family();
    EXPECT_EQ(Kesto::GUI::getRobotoFont().family(), substitute);
    EXPECT_EQ(Kesto::GUI::getRobotoFont().family(), substitute);
    int registrations = 0;
    for (const QString& line : capture.debug("lib.gui")) {
        registrations += line.startsWith(QLatin1String("getRobotoFont(): add font, id0")) ? 1 : 0;
    }
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
}

} // namespace
