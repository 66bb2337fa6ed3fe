// ModernStyle at a real scale above 1: the probe runs under an X server whose DPI gives
// the automatic scale, with nothing set through a test seam.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One probe run. The dpi sets both the server's resolution and Qt's font DPI, and in both rows the
// expected scale equals dpi / 72: 108 gives 1.5 and 144 gives 2.
struct ScaleRow
{
    // Becomes the test name's suffix, so it may hold only letters, digits and underscores.
    const char* label;
    int dpi;
    const char* expected;
};

// Title bar, tab icon and custom metric 1 stay unscaled; the tab text's pads follow d =
// int(4 s) and its height the vertical space int(12 s).
const ScaleRow kRows[] = {
    {"OneAndAHalf", 108,
     "scale=1.5 sliderMin=37 extentBig=19 extentOver=16 titleBar=30 tabIcon=12 custom1=20 "
     "push=145x37 tabText=6,-9,88,48"},
    {"Two", 144,
     "scale=2 sliderMin=51 extentBig=24 extentOver=20 titleBar=30 tabIcon=12 custom1=20 "
     "push=160x49 tabText=8,-12,84,54"},
};

class ModernBasicsOnXvfb : public ::testing::TestWithParam<ScaleRow>
{
};

// Runs the probe as a separate process, since the platform plugin and DPI are fixed once an
// application has started.
TEST_P(ModernBasicsOnXvfb, MetricsFollowTheRealScale)
{
    const ScaleRow& row = GetParam();
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty())
        << "xvfb-run not found: install the Debian packages xvfb and xauth (scripts/deps.sh)";

    // Empty configuration folders keep the user's desktop settings out of the probe.
    QTemporaryDir configHome;
    QTemporaryDir configDirs;
    ASSERT_TRUE(configHome.isValid() && configDirs.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns its own list, so removing variables does not disturb the loop.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QT_")) && name.contains(QLatin1String("SCALE"))) {
            environment.remove(name);
        }
    }
    // Carries no "SCALE" in its name, so the loop above leaves it in place.
    environment.remove(QStringLiteral("QT_DEVICE_PIXEL_RATIO"));
    environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(row.dpi));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs.path());

    QProcess probe;
    probe.setProcessEnvironment(environment);
    // -a lets xvfb-run pick a free display number, so parallel runs do not collide.
    probe.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 1920x1080x24 -dpi %1").arg(row.dpi),
                          QStringLiteral(VYRO_MODERN_SCALE_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not finish";
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    // Checked before the output, so a crashed probe reports its error stream instead of a text
    // mismatch.
    ASSERT_EQ(probe.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(output.toStdString(), row.expected) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ModernBasicsOnXvfb, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
