/*
 * Provides the files, directories and process checks that the tests build on. TempDir owns a fresh
 * directory, and make_test_bundle lays out a plug-in bundle inside a given one. The file helpers
 * read and write whole files, and wait_for polls a condition up to a time limit. The process
 * helpers read /proc, so they need Linux, and they share statFields for a process's state and
 * parent.
 */
#include "tests/ofx/TestSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace Kesto::OFXTest {

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "vyro-ofx-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    owner_ = int(::getpid());
}

TempDir::~TempDir()
{
    // A forked child inherits a copy of this object. Without the check, its exit would delete the
    // directory the parent is still using.
    if (int(::getpid()) != owner_)
        return;
    // A destructor must not throw, so the overload that reports through an error code is used.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

const std::string& process_rpc_dir()
{
    // Created on the first call and kept until the process exits, so callers in one process share
    // the same directory.
    static const TempDir dir;
    return dir.path();
}

TestBundle make_test_bundle(const std::string& dir, ServerFile server, const std::string& plugin,
                            const std::string& name)
{
    TestBundle bundle;
    bundle.root = dir + "/" + name;
    const std::string pluginDir = bundle.root + "/Contents/Linux-x86-64";
    const std::string serverDir = bundle.root + "/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64";
    fs::create_directories(pluginDir);
    fs::create_directories(serverDir);
    bundle.modulePath = pluginDir + "/VyroVideo.ofx";
    // With no plug-in given, an empty file holds the place, enough for tests that need only the
    // path.
    if (plugin.empty())
        write_file(bundle.modulePath, "");
    else
        fs::copy_file(plugin, bundle.modulePath, fs::copy_options::overwrite_existing);
    bundle.serverPath = serverDir + "/VyroVideoMain";
    // For a missing server the path is still filled in and its directory exists, but no file is
    // there. Otherwise the mode is set explicitly, so it does not depend on the copied file.
    if (server != ServerFile::Missing) {
        fs::copy_file(VYRO_FAKE_SERVER, bundle.serverPath, fs::copy_options::overwrite_existing);
        ::chmod(bundle.serverPath.c_str(), server == ServerFile::Executable ? 0755 : 0644);
    }
    return bundle;
}

// A file that cannot be opened gives an empty string, the same as an empty file. statFields relies
// on this for processes that are gone.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a limit of 0,
    // and once more after the last sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {

// Fields of /proc/<pid>/stat after the command name, which may itself hold spaces.
bool statFields(int pid, char& state, int& ppid)
{
    const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
    // Searches from the end because the name may itself contain a parenthesis: "12 (a) b) S 1"
    // must give state S and parent 1.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(text.substr(close + 1));
    return static_cast<bool>(rest >> state >> ppid);
}

} // namespace

std::vector<std::string> mailbox_files(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            // Requires at least one character before the suffix, which also keeps the compare
            // offset in range.
            if (name.size() > 4 &&
                (name.compare(name.size() - 4, 4, "_m2s") == 0 || name.compare(name.size() - 4, 4, "_s2m") == 0))
                names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

std::vector<int> child_pids()
{
    std::vector<int> pids;
    const int self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        // Names that are not numbers become 0 and are skipped. A process may end between the
        // listing and the read; statFields then fails and it is left out.
        const int pid = std::atoi(entry->d_name);
        char state = 0;
        int ppid = 0;
        if (pid > 0 && statFields(pid, state, ppid) && ppid == self)
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

// Returns 0 when the process has no readable entry. A child that has exited but has not been
// waited for still has one, with state Z.
char process_state(int pid)
{
    char state = 0;
    int ppid = 0;
    return statFields(pid, state, ppid) ? state : 0;
}

bool child_has_exited(int pid)
{
    // WNOWAIT leaves the child to be collected, so a later waitpid still gets its status. With
    // WNOHANG a running child also returns 0, but si_pid then stays 0, hence the second test.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace Kesto::OFXTest
