/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction;
 * copying is disabled because two owners would both delete the same path.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Kesto::VRPC::Testing {

// A fresh directory for one test's mailbox files and trace log, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrpc-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace Kesto::VRPC::Testing
