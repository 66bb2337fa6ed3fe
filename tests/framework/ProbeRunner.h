#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kesto::Testing {

struct ProbeResult {
    int exitCode = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Environment changes for a child: a value sets the variable, std::nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs a program with the given arguments (argv[0] is the program) and this process's
// environment changed as given, and collects its standard output and error.
ProbeResult runProcess(const std::string &program, const std::vector<std::string> &args,
                       const EnvChanges &env);

// Splits text at line feeds; a final line feed does not start another line.
std::vector<std::string> splitLines(const std::string &text);

// Whether `part` occurs in `text`, and how often (overlapping occurrences count).
bool contains(const std::string &text, const std::string &part);
std::size_t countOf(const std::string &text, const std::string &part);

// Whole file as bytes; empty when it cannot be read.
std::string readWholeFile(const std::string &path);

} // namespace Kesto::Testing
