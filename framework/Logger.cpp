/*
 * Collects the log rules, installs them in Qt and turns each message that passes into one line for
 * three outputs. Initialization runs in a fixed order: gather and reduce the rules, install the
 * filter, build the header and the line prefix, then install the handler. The log file is opened
 * only when the first message arrives and receives the header before that message. All functions
 * share one state object; what the handler reads without the lock is finished before the handler
 * is installed, while the file fields are guarded by the lock. An exit hook closes the file.
 */
#include "framework/Logger.h"

#include "framework/KernelUtils.h"
#include "framework/Locations.h"
#include "framework/LogRule.h"
#include "framework/LogRuleFile.h"
#include "framework/ProductIdentity.h"
#include "framework/platform/CpuInfo.h"
#include "framework/platform/ExecutablePath.h"
#include "framework/platform/SystemLog.h"
#include "framework/platform/ThreadId.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace Kesto {

namespace {

constexpr int kLineReserve = 1024;
constexpr int kHeaderReserve = 4096;
constexpr time_t kAppendWindowSeconds = 24 * 60 * 60;
constexpr char kSeparator[] = "****************************************\n";

struct LoggerState {
    // Qt's categories show info under "qt*", except the widget repaint trace: Qt keeps it at
    // warning itself, and at info it writes several lines for every repaint, dozens for a
    // message box and thousands for a large window. It is the one category found flooding the
    // log when dialogs and windows were probed at info. A user rule after it still opens it.
    std::vector<LogRule> logRules{
        {QByteArray(), QtCriticalMsg, LogRule::Prefix},
        {QByteArrayLiteral("qt"), QtInfoMsg, LogRule::Prefix},
        {QByteArrayLiteral("qt.widgets.painting"), QtWarningMsg, LogRule::Exact},
    };
    bool initDone = false;
    // The filter that was active before ours; it still decides for categories that no rule
    // settles.
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    // Collected while the handler is not yet installed, then reported through it at the end of
    // init.
    QString initErrors;

    // Written by init before the handler is installed; read-only afterwards.
    QByteArray pidPrefix;
    QByteArray headerBytes;
    // Compared with the id of the logging thread to print "main" instead of a number.
    std::int64_t mainThreadId = -1;

    // Everything below is guarded by outputLock. It is recursive so that a message
    // raised while the handler works on the same thread cannot deadlock it.
    std::recursive_mutex outputLock;
    QString logPath;
    bool logPathSet = false;
    // Set before the open is attempted, so a failure is not retried for each message. It also
    // freezes logPath.
    bool logFileTried = false;
    bool logFileOpen = false;
    bool shutDown = false;
    int logFd = -1;
};

// Never freed: static destructors log after main returns, and the lock, the file and
// the flags have to outlive all of them.
LoggerState &state()
{
    static LoggerState *s = new LoggerState;
    return *s;
}

// A write may take fewer bytes than offered, so the loop goes on with the rest. An interrupted
// call is repeated; after another error the remaining bytes are dropped.
void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

int systemLogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    // Critical and fatal messages share this priority with unknown types.
    default:
        return LOG_ERR;
    }
}

QByteArray hexThreadId(std::int64_t id)
{
    return QByteArray::number(static_cast<qlonglong>(id), 16);
}

// Expects 0 to 99: 7 gives "07", 42 gives "42".
void appendTwoDigits(QByteArray &out, int value)
{
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// Leaves the last bracket open on purpose: the handler appends the category name and closes it,
// giving "[inf] [qt] ".
void appendLevelTag(QByteArray &line, QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        line += "[dbg] [";
        break;
    case QtInfoMsg:
        line += "[inf] [";
        break;
    case QtWarningMsg:
        line += "[wrn] [";
        break;
    case QtCriticalMsg:
        line += "[crt] [";
        break;
    case QtFatalMsg:
        line += "[fatal] [";
        break;
    default:
        line += "[#" + QByteArray::number(static_cast<int>(type)) + "] [";
        break;
    }
}

QByteArray cpuLine()
{
    const Platform::CpuInfo cpu = Platform::readCpuInfo();
    QByteArray text = QByteArray::fromStdString(cpu.brand);
    if (!cpu.features.empty())
        text += " Features: " + QByteArray::fromStdString(cpu.features);
    text += " code: x86_64";
    return text;
}

QString processPath()
{
    QString path = QString::fromStdString(Platform::resolvedExecutablePath());
    // The fallback needs the application object, hence the instance check.
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    return path;
}

// Must run on the main thread, because the calling thread's id is printed as the main one.
QByteArray buildHeader(const std::vector<LogRule> &rules)
{
    QByteArray header;
    header.reserve(kHeaderReserve);
    header += kSeparator;
    header += "Started  : "
              + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8()
              + '\n';
    header += "Process  : " + processPath().toUtf8() + '\n';
    header += "Version  : " + bundleVersion().toUtf8() + " / " + versionString().toUtf8() + '\n';
    header += "OS       : " + QSysInfo::prettyProductName().toUtf8() + '\n';
    header += "CPU      : " + cpuLine() + '\n';
    header += "PID      : " + QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    header += "Thread ID: " + hexThreadId(Platform::currentThreadId()) + " - main\n";
    header += kSeparator;
    header += "Active Log Rules:\n";
    for (const LogRule &rule : rules)
        header += rule.toText() + '\n';
    header += kSeparator;
    return header;
}

// Bypasses Qt's logging, since it runs inside the message handler and a Qt message from here would
// enter the handler again.
void reportOpenFailure(const QString &path)
{
    const QByteArray notice = "*** initLogFile() FAILED: can't open " + path.toUtf8() + '\n';
    Platform::writeSystemLog(LOG_ERR, notice.constData());
    writeAll(STDERR_FILENO, notice.constData(), static_cast<std::size_t>(notice.size()));
}

// Opens the file at the first message. A recent file (changed within a day) is continued
// after three blank lines, anything older is started afresh. A file created here gets
// 0644; an existing one keeps its mode.
void initLogFile(LoggerState &s)
{
    s.logFileTried = true;
    if (!s.logPathSet) {
        s.logPath = joinPath(Locations::writable(Dir::Log), QStringLiteral("KESTO.log"));
        s.logPathSet = true;
    }

    const QByteArray nativePath = QFile::encodeName(s.logPath);
    struct stat info;
    const bool existed = !nativePath.isEmpty() && ::stat(nativePath.constData(), &info) == 0;
    // A file changed 23 hours ago is continued; at exactly 86400 seconds it is truncated. A
    // modification time in the future gives a negative age and also continues the file.
    const bool append = existed && std::time(nullptr) - info.st_mtime < kAppendWindowSeconds;

    // O_APPEND puts each write at the current end even if another process has the same file open.
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = nativePath.isEmpty() ? -1 : ::open(nativePath.constData(), flags, 0644);
    if (fd < 0) {
        reportOpenFailure(s.logPath);
        return;
    }
    s.logFd = fd;
    s.logFileOpen = true;
    if (append)
        writeAll(fd, "\n\n\n", 3);
    writeAll(fd, s.headerBytes.constData(), static_cast<std::size_t>(s.headerBytes.size()));
}

} // namespace

void Logger::setLogFilePath(const char *path)
{
    LoggerState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.outputLock);
    if (s.logFileTried)
        return;
    s.logPath = QString::fromUtf8(path ? path : "");
    s.logPathSet = true;
}

// Later calls add rules further back in the list, where they override earlier ones. No lock is
// taken, so calls must not overlap.
void Logger::addRules(const char *text, std::size_t length)
{
    LoggerState &s = state();
    parseLogRules(text, length, s.logRules, &s.initErrors);
}

void Logger::init()
{
    LoggerState &s = state();
    if (s.initDone)
        return;
    // Set before the work starts, so a nested call returns at once.
    s.initDone = true;

    if (qEnvironmentVariableIsSet("KESTO_LOG_RULES")) {
        const QByteArray rules = qgetenv("KESTO_LOG_RULES");
        addRules(rules.constData(), static_cast<std::size_t>(rules.size()));
    }
    const QString ruleFile = Locations::find(Dir::Log, QStringLiteral("LogRules.txt"));
    if (!ruleFile.isEmpty()) {
        // The common rules are added first so that the application's own section can override
        // them.
        const LogRuleFileText text = readLogRuleFile(ruleFile, applicationLogSection(), s.initErrors);
        addRules(text.common.constData(), static_cast<std::size_t>(text.common.size()));
        addRules(text.application.constData(), static_cast<std::size_t>(text.application.size()));
    }
    // Has to precede the filter installation, since the filter walks this list without a lock.
    reduceLogRules(s.logRules);

    // Qt runs a newly installed filter over the categories that already exist, so the rules must
    // be complete by now.
    s.previousFilter = QLoggingCategory::installFilter(&Logger::categoryFilter);

    s.headerBytes = buildHeader(s.logRules);
    s.mainThreadId = Platform::currentThreadId();
    s.pidPrefix = '[' + QByteArray::number(static_cast<qlonglong>(::getpid())) + "] ";
    // Installed after the prefix, the header and the main thread id are set: from here on a
    // message on another thread may read them.
    qInstallMessageHandler(&Logger::messageHandler);
    std::atexit(&Logger::shutdown);

    if (!s.initErrors.isEmpty()) {
        // The texts are taken out of the shared state before logging, which goes through the
        // handler just installed and so also reaches the log file.
        const QString errors = s.initErrors;
        s.initErrors.clear();
        qCritical() << "Errors during Logger initialization:" << errors;
    }
}

// Applies the matching rules from front to back, so the last one decides. With the defaults,
// "qt.widgets.painting" is set to critical, then info, then warning, and stays at warning. A rule
// whose level is outside the table does not count as a match.
void Logger::categoryFilter(QLoggingCategory *category)
{
    const LoggerState &s = state();
    bool matched = false;
    const char *name = category->categoryName();
    for (const LogRule &rule : s.logRules) {
        if (rule.matches(name) && rule.applyTo(*category))
            matched = true;
    }
    if (!matched && s.previousFilter)
        s.previousFilter(category);
}

// Builds the complete line before taking the lock, so threads wait for each other only during
// output and lines do not mix. A warning may read "[1234] [09:05:07] [main] [wrn] [qt] text".
void Logger::messageHandler(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    LoggerState &s = state();
    const std::int64_t threadId = Platform::currentThreadId();
    const QByteArray text = message.toUtf8();

    QByteArray line;
    line.reserve(kLineReserve);
    line += s.pidPrefix;

    const std::time_t now = std::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    line += '[';
    appendTwoDigits(line, local.tm_hour);
    line += ':';
    appendTwoDigits(line, local.tm_min);
    line += ':';
    appendTwoDigits(line, local.tm_sec);
    line += "] [";
    if (threadId == s.mainThreadId)
        line += "main";
    else
        line += hexThreadId(threadId);
    line += "] ";
    appendLevelTag(line, type);
    line += context.category ? context.category : "";
    line += "] ";
    // Critical and fatal messages also get their source position, such as "[main.cpp:42 int
    // main()] ". Qt may leave file and function null, so each part is optional.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && (context.file || context.function)) {
        line += '[';
        if (context.file) {
            line += context.file;
            line += ':';
            line += QByteArray::number(context.line);
        }
        if (context.function) {
            if (context.file)
                line += ' ';
            line += context.function;
        }
        line += "] ";
    }
    line += text;
    // Messages that bring their own line feed do not get a second one.
    if (!text.endsWith('\n'))
        line += '\n';

    std::lock_guard<std::recursive_mutex> lock(s.outputLock);
    // The shutDown test keeps a first message that arrives after shutdown from opening a file
    // nobody would close.
    if (!s.logFileTried && !s.shutDown)
        initLogFile(s);
    Platform::writeSystemLog(systemLogPriority(type), line.constData());
    // Unbuffered writes hand a fatal message to the system before Qt aborts the process on return
    // from the handler.
    writeAll(STDERR_FILENO, line.constData(), static_cast<std::size_t>(line.size()));
    if (s.logFileOpen)
        writeAll(s.logFd, line.constData(), static_cast<std::size_t>(line.size()));
}

void Logger::shutdown()
{
    LoggerState &s = state();
    std::lock_guard<std::recursive_mutex> lock(s.outputLock);
    // Set even when no file is open, because the handler could otherwise still open one later.
    s.shutDown = true;
    if (!s.logFileOpen)
        return;
    const QByteArray closing = s.pidPrefix + "*** Logger shutdown ***\n";
    writeAll(s.logFd, closing.constData(), static_cast<std::size_t>(closing.size()));
    ::close(s.logFd);
    s.logFd = -1;
    // Later messages now skip the file and use the two other outputs.
    s.logFileOpen = false;
}

} // namespace Kesto
