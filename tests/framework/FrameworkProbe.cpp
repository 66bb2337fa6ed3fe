// A small program that tests run as a child process: the logger starts once per
// process, and the command line ends the process, so each scenario needs its own.
//
//   framework_probe logger [--path P] [--path-after-init P]
//   framework_probe logger-burst --path P      (8 threads, 250 critical lines each)
//   framework_probe logger-message-box --path P (an information box shown and closed)
//   framework_probe logger-last-line critical|fatal --path P
//   framework_probe writable-log
//   framework_probe cmdline [args...]
//
// With PROBE_SYSLOG set, every system-log line is appended to that file as
// "<priority>|<line>" instead of reaching syslog.

#include "framework/CmdLine.h"
#include "framework/KernelUtils.h"
#include "framework/Locations.h"
#include "framework/Logger.h"
#include "framework/platform/SystemLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(qtProbeLog, "qt.x")

int syslogFd = -1;
bool loggerStarted = false;

void captureSystemLog(int priority, const char *line)
{
    const std::string entry = std::to_string(priority) + "|" + line;
    if (::write(syslogFd, entry.data(), entry.size()) < 0)
        std::abort();
}

// Logs from its destructor, which runs after main has returned and after the logger's
// exit hook.
struct LogsAtExit {
    ~LogsAtExit()
    {
        if (loggerStarted)
            qCritical("after-shutdown");
    }
} logsAtExit;

int runLogger(int argc, char **argv)
{
    const char *pathAfterInit = nullptr;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--path") == 0)
            Kesto::Logger::setLogFilePath(argv[i + 1]);
        else if (std::strcmp(argv[i], "--path-after-init") == 0)
            pathAfterInit = argv[i + 1];
    }
    Kesto::Logger::init();
    Kesto::Logger::init();
    loggerStarted = true;
    if (pathAfterInit)
        Kesto::Logger::setLogFilePath(pathAfterInit);

    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);

    qCWarning(Kesto::kernelLog()) << "w-kernel";
    qCCritical(Kesto::kernelLog()) << "c-kernel";
    qCInfo(qtProbeLog) << "i-qt";
    qCDebug(Kesto::kernelLog()) << "d-kernel";
    qCCritical(Kesto::kernelLog(), "ends-with-lf\n");
    std::thread([] { qCCritical(Kesto::kernelLog(), "from-thread"); }).join();
    // Too late: the file was opened by the first message.
    Kesto::Logger::setLogFilePath("ignored.log");
    qCCritical(Kesto::kernelLog(), "last");
    return 0;
}

int runBurst(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Kesto::Logger::setLogFilePath(argv[3]);
    Kesto::Logger::init();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                qCCritical(Kesto::kernelLog(), "burst %d/%d %s", t, i, "................................");
        });
    }
    for (auto &thread : threads)
        thread.join();
    return 0;
}

// A critical line, then the last line at the level asked for: critical, after which the
// process ends as usual, or fatal, which ends it there and then.
int runLastLine(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const bool fatal = std::strcmp(argv[2], "fatal") == 0;
    if (!fatal && std::strcmp(argv[2], "critical") != 0)
        return 2;
    Kesto::Logger::setLogFilePath(argv[4]);
    Kesto::Logger::init();
    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    qCritical("before-the-last");
    if (fatal)
        qFatal("last-words");
    qCritical("last-words");
    return 0;
}

// An information box as the render server shows one: shown, painted, hovered over its
// button, closed. "box-closed" marks the end.
int runMessageBox(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Kesto::Logger::setLogFilePath(argv[3]);
    Kesto::Logger::init();
    int appArgc = 1;
    QApplication application(appArgc, argv);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("No render server."),
                    QMessageBox::Ok);
    box.show();
    const auto settle = [] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    // A hover repaints the button, as a pointer passing over the box does.
    if (QAbstractButton *ok = box.button(QMessageBox::Ok)) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(ok, &enter);
        ok->update();
    }
    settle();
    box.accept();
    qCCritical(Kesto::kernelLog(), "box-closed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *capture = std::getenv("PROBE_SYSLOG")) {
        syslogFd = ::open(capture, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (syslogFd < 0)
            return 2;
        Kesto::Platform::setSystemLogWriterForTesting(&captureSystemLog);
    }
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "logger")
        return runLogger(argc, argv);
    if (mode == "logger-burst")
        return runBurst(argc, argv);
    if (mode == "logger-message-box")
        return runMessageBox(argc, argv);
    if (mode == "logger-last-line")
        return runLastLine(argc, argv);
    if (mode == "writable-log") {
        std::printf("%s\n", qPrintable(Kesto::Locations::writable(Kesto::Dir::Log)));
        return 0;
    }
    if (mode == "cmdline") {
        // The program name followed by the arguments after the mode.
        std::vector<char *> args{argv[0]};
        for (int i = 2; i < argc; ++i)
            args.push_back(argv[i]);
        int count = static_cast<int>(args.size());
        char **vector = args.data();
        return Kesto::handleCommandLine(count, vector) ? 0 : 3;
    }
    return 2;
}
