// The shadow styles at a real scale above 1: the probe runs under an X server whose DPI gives
// the automatic scale, with nothing set through a test seam.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScaleRow
{
    const char* label;
    int dpi;
    const char* expected;
};

// Push buttons are int(22 s) made even, spin boxes round(80 s) by int(22 s) made odd; the
// window mask's corner radius is round(8 s) + 1 (13 and 17), whose diagonal enters the
// rounded rectangle at the first pixel centre within the radius of the corner's centre.
const ScaleRow kRows[] = {
    {"OneAndAHalf", 108, "scale=1.5 pushHeight=32 spin=120x33 maskCorner=4"},
    {"Two", 144, "scale=2 pushHeight=44 spin=160x45 maskCorner=5"},
};

class ShadowStylesOnXvfb : public ::testing::TestWithParam<ScaleRow>
{
};

TEST_P(ShadowStylesOnXvfb, SizesAndMaskFollowTheRealScale)
{
    const ScaleRow& row = GetParam();
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty())
        << "xvfb-run not found: install the Debian packages xvfb and xauth (scripts/deps.sh)";

    QTemporaryDir configHome;
    QTemporaryDir configDirs;
    ASSERT_TRUE(configHome.isValid() && configDirs.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QT_")) && name.contains(QLatin1String("SCALE"))) {
            environment.remove(name);
        }
    }
    environment.remove(QStringLiteral("QT_DEVICE_PIXEL_RATIO"));
    environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(row.dpi));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs.path());

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 1920x1080x24 -dpi %1").arg(row.dpi),
                          QStringLiteral(VYRO_SHADOW_SCALE_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not finish";
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    ASSERT_EQ(probe.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(output.toStdString(), row.expected) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ShadowStylesOnXvfb, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
