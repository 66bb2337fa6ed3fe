#pragma once

// Temporary directories, test bundles and process inspection for the plug-in tests.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Kesto::OFXTest {

// A fresh directory, removed with its contents when the object goes in the process that
// made it: a forked child that exits leaves it to its parent.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int owner_ = 0;
};

// The directory for the mailbox base path of this test process. The base path is made
// once per process, so the directory must outlive every test of the program.
const std::string& process_rpc_dir();

enum class ServerFile { Executable, NotExecutable, Missing };

// <dir>/<name>/Contents/Linux-x86-64/VyroVideo.ofx (an empty file unless `plugin` names a
// file to copy) and, as asked, the fake render server at its place in the resources.
struct TestBundle {
    std::string root;
    std::string modulePath;
    std::string serverPath;
};
TestBundle make_test_bundle(const std::string& dir, ServerFile server, const std::string& plugin = {},
                            const std::string& name = "Test.ofx.bundle");

std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Polls `done` until it holds or the time is up.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

// Mailbox files ("*_m2s", "*_s2m") left in a directory.
std::vector<std::string> mailbox_files(const std::string& dir);

// Pids whose parent is this process (zombies included).
std::vector<int> child_pids();
// The state letter of /proc/<pid>/stat, or 0 when there is no such process.
char process_state(int pid);
// Whether a child of this process has ended, left for its parent's waitpid to collect. A
// killed process with threads shows as a zombie while its other threads still end, before
// waitpid can see it.
bool child_has_exited(int pid);

} // namespace Kesto::OFXTest
