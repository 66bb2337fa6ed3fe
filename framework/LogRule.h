#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

class QLoggingCategory;

namespace Kesto {

// One "pattern=level" rule deciding which message levels a logging category shows.
struct LogRule {
    enum Kind : int { Exact = 0, Prefix = 1 };

    QByteArray pattern; // UTF-8 category name, or the beginning of category names
    int level = 0;      // QtMsgType numbering: 0 debug, 1 warning, 2 critical, 3 fatal, 4 info
    int kind = Exact;

    // Parses one piece such as "lib.kernel=debug" or "qt*=info". On failure the rule is
    // left alone, false is returned and, when errors is given, the failure text quoting
    // the piece exactly as passed in is appended to it (no line break).
    static bool parse(LogRule &rule, const char *text, std::size_t length, QString *errors);

    // True when every category that b matches is also matched by a.
    static bool covers(const LogRule &a, const LogRule &b);

    // Whether the rule applies to the category name.
    bool matches(const char *categoryName) const;

    // Sets the category's debug, info, warning and critical switches as the level says;
    // returns false (and touches nothing) for a level outside the table.
    bool applyTo(QLoggingCategory &category) const;

    // The level's name in the log header: "debug", "warning", ... or "<error>".
    static const char *levelName(int level);

    // "pattern*=level" (the '*' only for prefix rules), as the log header lists it.
    QByteArray toText() const;
};

// Parses a rule text ("a=debug;b*=info", pieces also split at line feeds; everything from
// the first '#' on is dropped) and appends every piece that parses to rules. A piece that
// does not parse adds its failure text to errors, when given.
void parseLogRules(const char *text, std::size_t length, std::vector<LogRule> &rules, QString *errors);

// Drops the rules that later ones make pointless: first every rule that a later rule
// covers, then every rule whose nearest earlier covering rule has the same level.
void reduceLogRules(std::vector<LogRule> &rules);

} // namespace Kesto
