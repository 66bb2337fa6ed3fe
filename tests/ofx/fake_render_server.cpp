// A stand-in for the render server, started by process-control tests from a test bundle.
// It takes the server's three arguments (base path, trace-log path, log-file path) and
// behaves as VYRO_FAKE_SERVER_MODE says:
//   normal       runs until told to stop (SIGTERM ends it)
//   silent       runs and answers nothing
//   exit-now     exits at once with code 0
//   wrong-pid    runs, reporting a pid that is not its own
//   ignore-term  ignores SIGTERM, so only SIGKILL ends it
// Before anything else it writes its arguments, environment and open descriptors to the
// file named by VYRO_FAKE_SERVER_LOG, ending with the line "ready".

#include "VRPC/Thunk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

int logFd = -1;

void logLine(const std::string& line)
{
    if (logFd < 0)
        return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(logFd, text.data(), text.size());
    (void)ignored;
}

void logStartup(int argc, char** argv)
{
    logLine("pid=" + std::to_string(::getpid()));
    logLine("argc=" + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        logLine("argv[" + std::to_string(i) + "]=" + argv[i]);
    for (char** e = environ; e && *e; ++e)
        logLine(std::string("env=") + *e);
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi(entry->d_name);
            if (fd != own && fd != logFd)
                logLine("fd=" + std::to_string(fd));
        }
        ::closedir(dir);
    }
    std::string header = Kesto::VRPC::productVersionText();
    for (char& c : header) {
        if (c == '\n')
            c = '|';
    }
    logLine("header=" + header);
}

void onTerm(int)
{
    static const char text[] = "term\n";
    ssize_t ignored = ::write(logFd, text, sizeof text - 1);
    (void)ignored;
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    const char* logPath = std::getenv("VYRO_FAKE_SERVER_LOG");
    if (logPath)
        logFd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char* modeText = std::getenv("VYRO_FAKE_SERVER_MODE");
    const std::string mode = modeText ? modeText : "normal";

    logStartup(argc, argv);
    if (mode == "ignore-term")
        ::signal(SIGTERM, SIG_IGN);
    else
        ::signal(SIGTERM, onTerm);
    logLine("ready");

    if (mode == "exit-now")
        return 0;
    if (argc < 4)
        return 1;
    for (;;)
        ::pause();
}
