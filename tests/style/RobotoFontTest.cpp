/*
 * Checks which font family the Roboto loader settles on, once with the bundled font present and
 * once with paths that yield no font. Captured "lib.gui" debug lines show how often a registration
 * was attempted, which the returned fonts cannot reveal. The bundle must be registered before the
 * first getRobotoFont() call, since the first outcome is kept for the whole process; the failure
 * cases build loaders of their own and so do not depend on it.
 */
#include "MessageCapture.h"
#include "TestApplication.h"

#include "gui/FontLoader.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The application object registers the shared GUI bundle; these tests run under a plain
// QApplication and register it themselves. Outside any namespace, as the macro requires.
static void registerSharedGuiBundle()
{
    Q_INIT_RESOURCE(kestolib_gui);
}

using namespace Kesto::GUI;

namespace {

QString substituteForVerdana()
{
    // Asking the font database keeps the expected name in step with the machine, whether Verdana
    // is installed or replaced.
    return QFontDatabase().font(QStringLiteral("Verdana"), QString(), 10).family();
}

QStringList startingWith(const QStringList& lines, const char* prefix)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String(prefix))) {
            out.append(line);
        }
    }
    return out;
}

TEST(RobotoFont, RegistersTheBundledFontOnce)
{
    testApplication();
    registerSharedGuiBundle();
    // Capturing has to begin before the first call, or the registration lines would be missed.
    QtMessageCapture capture(QStringLiteral("lib.gui.debug=true"));

    const QFont first = getRobotoFont();
    const QFont second = getRobotoFont();

    EXPECT_EQ(first.family(), QStringLiteral("Roboto"));
    EXPECT_EQ(second.family(), first.family());
    // Size and weight must match a default QFont: only the family is replaced.
    EXPECT_EQ(first.pointSize(), QFont().pointSize());
    EXPECT_EQ(first.weight(), QFont().weight());
    EXPECT_FALSE(first.italic());

    const QStringList debug = capture.debug("lib.gui");
    // One line after two calls shows that the second call reused the stored result.
    EXPECT_EQ(startingWith(debug, "getRobotoFont(): add font, id0").size(), 1) << debug.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(startingWith(debug, "getRobotoFont(): family").size(), 1);
    EXPECT_EQ(startingWith(debug, "getRobotoFont(): str_Robot set to").size(), 1);
    EXPECT_TRUE(startingWith(debug, "getRobotoFont(): fallback").isEmpty());
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
}

TEST(RobotoFont, UnusableFileFallsBackOnceAndStays)
{
    testApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notAFont = folder.filePath(QStringLiteral("Roboto-Regular.ttf"));
    {
        // The inner block closes the file on leaving, so its text is written out before a loader
        // opens it.
        QFile file(notAFont);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a TrueType file\n");
    }
    // Two ways to fail: a file that exists but holds no font, and a resource path that does not
    // exist.
    const QString cases[] = {notAFont, QStringLiteral(":/fonts/no-such-font.ttf")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // Capture and loader are new for each path, so the counts below start from zero.
        QtMessageCapture capture(QStringLiteral("lib.gui.debug=true"));
        Detail::RobotoFontLoader loader(path);
        EXPECT_EQ(loader.family(), substituteForVerdana());
        EXPECT_EQ(loader.family(), substituteForVerdana());

        const QStringList debug = capture.debug("lib.gui");
        EXPECT_EQ(startingWith(debug, "getRobotoFont(): add font, id0").size(), 1) << debug.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(startingWith(debug, "getRobotoFont(): fallback, str_Robot set to").size(), 1);
        EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
