#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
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
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty())
        << "xvfb-run not found: install the Debian packages xvfb and xauth (scripts/deps.sh)";

    QTemporaryDir configHome;
    QTemporaryDir configDirs;
    ASSERT_TRUE(configHome.isValid() && configDirs.isValid());
    if (row.uiScale) {
        ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("KESTO")));
        QFile conf(configHome.filePath(QStringLiteral("KESTO/Vyro Video.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Text));
        conf.write(QByteArray("[General]\nUIScale=") + row.uiScale + "\n");
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QT_")) && name.contains(QLatin1String("SCALE"))) {
            environment.remove(name);
        }
    }
    environment.remove(QStringLiteral("QT_DEVICE_PIXEL_RATIO"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(row.dpi));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs.path());

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 %1x%2x24 -dpi %3").arg(row.width).arg(row.height).arg(row.dpi),
                          QStringLiteral(VYRO_SCALE_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not finish";
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    ASSERT_EQ(probe.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(output.startsWith(QLatin1String(row.expected))) << output.toStdString() << "\n"
                                                                << errors.toStdString();
    EXPECT_TRUE(output.endsWith(QLatin1String("styleChanged=1 styleScaleChanged=")
                                + (output.startsWith(QLatin1String("scale=1 ")) ? "0" : "1")))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, XvfbScale, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
