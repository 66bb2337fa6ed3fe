/*
 * Runs the start-up sequence once for the whole suite and checks the style, scale, font, palette
 * and notifications it leaves behind. Later tests store a UIScale setting and apply a style again
 * to see which scale results, or hand a scale straight to applyStyle. They share one application,
 * one settings folder and the sequence's signal counters, so a test that changes the setting or
 * the scale puts it back before it ends.
 */
#include "StartUpSequence.h"

#include "framework/ProductIdentity.h"
#include "style/UiScale.h"

#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Kesto::Style;

namespace {

// Settings go to a private folder; QSettings reads the variables on its first use.
class StartUp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        configHome = new QTemporaryDir;
        configDirs = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", configDirs->path().toLocal8Bit());
        // Runs once per suite because it creates the application object, and a process can hold
        // only one of those at a time.
        sequence.run();
    }

    static void TearDownTestSuite()
    {
        delete configDirs;
        configDirs = nullptr;
        delete configHome;
        configHome = nullptr;
    }

    // An invalid QVariant removes the key, which is how the tests return to the automatic scale.
    static void setUiScale(const QVariant& value)
    {
        QSettings settings(Kesto::organizationName(), Kesto::productName());
        if (value.isValid()) {
            settings.setValue(QStringLiteral("UIScale"), value);
        } else {
            settings.remove(QStringLiteral("UIScale"));
        }
        settings.sync();
    }

    static QTemporaryDir* configHome;
    static QTemporaryDir* configDirs;
    static StartUpSequence sequence;
};

QTemporaryDir* StartUp::configHome = nullptr;
QTemporaryDir* StartUp::configDirs = nullptr;
StartUpSequence StartUp::sequence;

// Expects exactly one style notification since start-up, so it has to run before the tests that
// apply a style again.
TEST_F(StartUp, InstallsKestoStyleAtTheAutomaticScale)
{
    EXPECT_EQ(QApplication::style()->objectName(), QLatin1String("KestoStyle"));
    EXPECT_EQ(currentStyleScale(), 1.0);
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
    EXPECT_EQ(qApp->property("FontSizeScaled").toInt(), 12);

    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(230, 230, 230));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(199, 199, 199));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Link), QColor(0, 140, 17));

    QWidget widget;
    widget.setAutoFillBackground(true);
    widget.resize(16, 16);
    EXPECT_EQ(widget.grab().toImage().pixel(8, 8), qRgb(0xe6, 0xe6, 0xe6));

    // The scale stayed at the application's start value, so only the style notification fires.
    EXPECT_EQ(sequence.styleChanged, 1);
    EXPECT_EQ(sequence.styleScaleChanged, 0);
}

TEST_F(StartUp, SettingBelowOneIsKept)
{
    setUiScale(QStringLiteral("0.5"));
    applyStyleWithUiScale(Kesto::Style::createStyle(QStringLiteral("KestoStyle")));
    EXPECT_EQ(currentStyleScale(), 0.5);
    // The 12 pixels of scale 1 become 12 * 0.5 = 6.
    EXPECT_EQ(QApplication::font().pixelSize(), 6);
    setUiScale(QVariant());
}

TEST_F(StartUp, UnusableSettingsMeanAutomatic)
{
    // 1e400 is beyond the range of a double, while -1 and 0 are proper numbers but not positive
    // ones.
    for (const char* value : {"abc", "", "nan", "inf", "-inf", "-1", "0", "1e400"}) {
        setUiScale(QString::fromLatin1(value));
        // Counted afresh for each value: a rejected setting must still install the style and
        // announce it once.
        const int changesBefore = sequence.styleChanged;
        applyStyleWithUiScale(Kesto::Style::createStyle(QStringLiteral("KestoStyle")));
        EXPECT_EQ(currentStyleScale(), 1.0) << '"' << value << '"';
        EXPECT_EQ(QApplication::font().pixelSize(), 12) << '"' << value << '"';
        EXPECT_EQ(sequence.styleChanged, changesBefore + 1);
    }
    setUiScale(QVariant());
}

TEST_F(StartUp, ScaleChangeIsAnnounced)
{
    // From 1.0, the first call moves to 0.75 and adds one, the repeat at 0.75 adds none, and the
    // return to 1.0 adds the second.
    const int before = sequence.styleScaleChanged;
    applyStyle(Kesto::Style::createStyle(QStringLiteral("ModernStyle")), 0.75);
    EXPECT_EQ(sequence.styleScaleChanged, before + 1);
    applyStyle(Kesto::Style::createStyle(QStringLiteral("ModernStyle")), 0.75);
    EXPECT_EQ(sequence.styleScaleChanged, before + 1);
    applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);
    EXPECT_EQ(sequence.styleScaleChanged, before + 2);
}

} // namespace
