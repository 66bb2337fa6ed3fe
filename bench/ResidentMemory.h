#pragma once

// What the machine really holds for a connection: each process's proportional set size
// without its view of the mailbox files, and the pages of those files that are in memory,
// counted once however many processes map them (or none does).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Kesto::Bench {

// Pss of a process in MiB without its mappings of `files`; -1 when it cannot be read.
inline double pssWithoutFiles(pid_t pid, const std::vector<std::string> &files)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    if (!smaps)
        return -1.0;
    double pss = 0.0;
    bool mailbox = false;
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.empty())
            continue;
        // A mapping starts with "begin-end perms ..."; its fields follow as "Name: value".
        const size_t colon = line.find(':');
        const size_t space = line.find(' ');
        if (colon == std::string::npos || (space != std::string::npos && space < colon)) {
            mailbox = std::any_of(files.begin(), files.end(), [&](const std::string &file) {
                return line.size() >= file.size()
                    && line.compare(line.size() - file.size(), file.size(), file) == 0;
            });
        } else if (!mailbox && line.compare(0, 4, "Pss:") == 0) {
            pss += std::atof(line.c_str() + 4) / 1024.0;
        }
    }
    return pss;
}

// MiB of the file's pages that are in memory, by mincore on a mapping of our own; -1 when
// the file cannot be mapped.
inline double residentFileMB(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1.0;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return -1.0;
    }
    const size_t size = size_t(st.st_size);
    void *mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapping == MAP_FAILED)
        return -1.0;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((size + page - 1) / page);
    double mb = -1.0;
    if (::mincore(mapping, size, present.data()) == 0) {
        size_t pages = 0;
        for (unsigned char p : present)
            pages += p & 1;
        mb = double(pages * page) / (1024.0 * 1024.0);
    }
    ::munmap(mapping, size);
    return mb;
}

// What the machine holds for a connection between this process and `peer` over the mailbox
// `files`, in MiB.
struct ConnectionMemory
{
    double hostMB; // this process's Pss without its view of the files
    double peerMB; // the peer's likewise
    double filesMB; // the files' pages in memory
    double totalMB() const { return hostMB + peerMB + filesMB; }
};

inline ConnectionMemory connectionMemory(pid_t peer, const std::vector<std::string> &files)
{
    double filesMB = 0.0;
    for (const std::string &file : files)
        filesMB += residentFileMB(file);
    return {pssWithoutFiles(::getpid(), files), pssWithoutFiles(peer, files), filesMB};
}

} // namespace Kesto::Bench
