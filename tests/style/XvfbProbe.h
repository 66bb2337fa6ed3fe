#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// What a probe printed when it ran under an X server.
struct XvfbProbeResult
{
    QString output; // standard output, trimmed
    QString errors;
};

// Starts the probe under xvfb-run on a screen of the given size and DPI, with the automatic
// scale left to the screen: no scale or style variable of the caller's environment passes
// through, and the settings folders are the given one and an empty one. Fails the calling
// test (wrap the call in ASSERT_NO_FATAL_FAILURE) unless the probe ran and exited with 0.
inline void runProbeOnXvfb(const QString& probe, int width, int height, int dpi,
                           const QString& configHome, XvfbProbeResult& result)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty())
        << "xvfb-run not found: install the Debian packages xvfb and xauth (scripts/deps.sh)";

    QTemporaryDir configDirs;
    ASSERT_TRUE(configDirs.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QT_")) && name.contains(QLatin1String("SCALE"))) {
            environment.remove(name);
        }
    }
    environment.remove(QStringLiteral("QT_DEVICE_PIXEL_RATIO"));
    environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs.path());

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(xvfbRun,
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 %1x%2x24 -dpi %3").arg(width).arg(height).arg(dpi),
                   probe});
    ASSERT_TRUE(process.waitForFinished(120000)) << "the probe did not finish";
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << result.errors.toStdString();
}

// Runs the probe on a 1920x1080 screen at the given DPI with empty settings folders.
inline void runProbeOnXvfb(const QString& probe, int dpi, XvfbProbeResult& result)
{
    QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    runProbeOnXvfb(probe, 1920, 1080, dpi, configHome.path(), result);
}

// A row of an Xvfb test whose probe prints a single line: the row's name, the screen's DPI
// and the line the probe must print there.
struct ProbeLineRow
{
    const char* label;
    int dpi;
    const char* expected;
};

// Runs the probe at the row's DPI and compares its whole output with the row's line.
inline void expectProbeLine(const QString& probe, const ProbeLineRow& row)
{
    XvfbProbeResult result;
    ASSERT_NO_FATAL_FAILURE(runProbeOnXvfb(probe, row.dpi, result));
    EXPECT_EQ(result.output.toStdString(), row.expected) << result.errors.toStdString();
}

// Names a parameterised test's rows by their labels.
struct RowLabel
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.label;
    }
};
