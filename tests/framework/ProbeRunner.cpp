/*
 * Starts a child process with a changed environment, collects its stdout and stderr until both
 * close, and then takes its exit status. Two pipes carry the output, and one poll loop serves
 * both, so the caller blocks until the child and anything that inherited its streams have let go
 * of them. The remaining functions split, search and read the text that such a run leaves behind.
 */
#include "ProbeRunner.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Kesto::Testing {

namespace {
// Inherited entries with a changed name are left out before new values are appended. Otherwise
// HOME could appear twice, and a lookup might return the old one. A name without a value is only
// left out.
std::vector<std::string> childEnvironment(const EnvChanges &changes)
{
    std::vector<std::string> result;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (changes.count(name) == 0)
            result.push_back(entry);
    }
    for (const auto &[name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

// The pointers refer to the characters of the given strings, so that vector must outlive the
// result and stay unchanged. The final null ends the list for posix_spawn().
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (auto &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}
} // namespace

ProbeResult runProcess(const std::string &program, const std::vector<std::string> &args,
                       const EnvChanges &env)
{
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 don't
    // inherit the flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = childEnvironment(env);
    auto argv = pointers(argStrings);
    auto envp = pointers(envStrings);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends are closed next. While they were open, reading would never reach end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error("posix_spawn failed for " + program);
    }

    ProbeResult result;
    // Both pipes are watched together. Reading one to its end first could hang if the child filled
    // the other and blocked.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll() skips negative descriptors, so a finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal has no exit code and becomes -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A final line feed adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::size_t countOf(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    // The search moves on by one character, so overlapping hits count: "aa" occurs twice in "aaa".
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

std::string readWholeFile(const std::string &path)
{
    // A file that can't be opened yields an empty string, just like an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace Kesto::Testing
