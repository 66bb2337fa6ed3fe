/*
 * Runs a separate probe program once for each table row, on an X server of the row's size and DPI,
 * and checks the scale and font size it prints. The test writes the row's optional setting into a
 * fresh settings folder, starts the probe through runProbeOnXvfb() with that folder, then compares
 * the start and the end of the output. As each row has its own temporary folder, no setting
 * carries over to the next.
 */
#include "XvfbProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One start-up of the probe under an X server of the given size and DPI.
struct XvfbRow
{
    const char* label;
    int width, height, dpi;
    const char* uiScale; // nullptr: no setting
    const char* expected; // the probe's scale and font size
};

// The font size is 12 times the scale, as in 1.75 x 12 = 21. Without a setting the screen's size
// counts as well as its DPI: at 144 DPI, 1920x1080 gives 2 but 800x600 gives 1.
const XvfbRow kRows[] = {
    {"NoSetting", 1920, 1080, 144, nullptr, "scale=2 font=24"},
    {"SettingAboveScreenStep", 1920, 1080, 144, "3", "scale=2 font=24"},
    {"SettingOneAndAHalf", 1920, 1080, 144, "1.5", "scale=1.5 font=18"},
    {"SettingHalf", 1920, 1080, 144, "0.5", "scale=0.5 font=6"},
    {"SettingNotANumber", 1920, 1080, 144, "abc", "scale=2 font=24"},
    {"SettingNan", 1920, 1080, 144, "nan", "scale=2 font=24"},
    {"SettingNegative", 1920, 1080, 144, "-1", "scale=2 font=24"},
    {"FullHdAt72", 1920, 1080, 72, nullptr, "scale=1 font=12"},
    {"Wxga1366At96", 1366, 768, 96, nullptr, "scale=1.25 font=15"},
    {"Wuxga1920x1200At120", 1920, 1200, 120, nullptr, "scale=1.75 font=21"},
    {"Qhd2560At216", 2560, 1440, 216, nullptr, "scale=3 font=36"},
    {"Svga800At144", 800, 600, 144, nullptr, "scale=1 font=12"},
};

class XvfbScale : public ::testing::TestWithParam<XvfbRow>
{
};

TEST_P(XvfbScale, StartUpPicksScaleAndFont)
{
    const XvfbRow& row = GetParam();
    QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    if (row.uiScale) {
        ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("KESTO")));
        // Closed, and so flushed, at the end of this block, before the probe starts.
        QFile conf(configHome.filePath(QStringLiteral("KESTO/Vyro Video.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Text));
        conf.write(QByteArray("[General]\nUIScale=") + row.uiScale + "\n");
    }

    XvfbProbeResult probe;
    ASSERT_NO_FATAL_FAILURE(runProbeOnXvfb(QStringLiteral(VYRO_SCALE_PROBE), row.width, row.height,
                                           row.dpi, configHome.path(), probe));
    const QString& output = probe.output;
    const QString& errors = probe.errors;
    EXPECT_TRUE(output.startsWith(QLatin1String(row.expected))) << output.toStdString() << "\n"
                                                                << errors.toStdString();
    // The blank after "scale=1" keeps scales such as 1.25 out of the "0" case.
    EXPECT_TRUE(output.endsWith(QLatin1String("styleChanged=1 styleScaleChanged=")
                                + (output.startsWith(QLatin1String("scale=1 ")) ? "0" : "1")))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, XvfbScale, ::testing::ValuesIn(kRows), RowLabel());

} // namespace
