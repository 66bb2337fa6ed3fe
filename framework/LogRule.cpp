/*
 * Turns filter text into rules that set which message levels a logging category lets through.
 * parseLogRules() cuts the text into pieces and appends a rule for each one that LogRule::parse()
 * accepts. The list is ordered: reduceLogRules() drops rules without effect on the premise that
 * the last matching rule wins. A rule's level is the lowest one it leaves enabled.
 */
#include "framework/LogRule.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Kesto {

namespace {

struct LevelWord {
    const char *word;
    int level;
};

constexpr LevelWord kLevelWords[] = {
    {"true", QtDebugMsg},    {"debug", QtDebugMsg},      {"info", QtInfoMsg},
    {"warning", QtWarningMsg}, {"critical", QtCriticalMsg}, {"off", QtFatalMsg},
    {"none", QtFatalMsg},    {"false", QtFatalMsg},      {"fatal", QtFatalMsg},
};

// The casts matter: std::isspace is undefined for a negative char, as UTF-8 text can contain.
QByteArray trimmedC(const char *begin, const char *end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return QByteArray(begin, static_cast<int>(end - begin));
}

bool levelFromWord(const QByteArray &word, int &level)
{
    for (const auto &entry : kLevelWords) {
        if (word == entry.word) {
            level = entry.level;
            return true;
        }
    }
    return false;
}

// Writes to rule only after all checks, so a failure leaves it unchanged. " lib.* = warning "
// becomes pattern "lib.", Prefix, QtWarningMsg; "a*b=off" fails, as the star must come last. A
// lone "*" passes the empty-key check and ends as an empty prefix, which matches every category.
bool parsePiece(LogRule &rule, const char *text, std::size_t length)
{
    const char *end = text + length;
    const char *equals = std::find(text, end, '=');
    if (equals == end || std::find(equals + 1, end, '=') != end)
        return false;
    QByteArray key = trimmedC(text, equals);
    const QByteArray value = trimmedC(equals + 1, end);
    if (key.isEmpty() || value.isEmpty())
        return false;

    int level = 0;
    if (!levelFromWord(value, level))
        return false;

    int kind = LogRule::Exact;
    const int star = key.indexOf('*');
    if (star >= 0) {
        if (star != key.size() - 1)
            return false;
        key.chop(1);
        kind = LogRule::Prefix;
    }
    rule.pattern = key;
    rule.level = level;
    rule.kind = kind;
    return true;
}

} // namespace

bool LogRule::parse(LogRule &rule, const char *text, std::size_t length, QString *errors)
{
    if (parsePiece(rule, text, length))
        return true;
    if (errors) {
        errors->append(QLatin1String("Logger ERROR: LogRule::parse() failed on \""));
        errors->append(QString::fromUtf8(text, static_cast<int>(length)));
        errors->append(QLatin1Char('"'));
    }
    return false;
}

// True when every category that b matches is matched by a too: "lib.*" covers "lib.kernel" and
// "lib.k*", while exact "lib.kernel" does not cover "lib.kernel*".
bool LogRule::covers(const LogRule &a, const LogRule &b)
{
    if (b.pattern.size() < a.pattern.size())
        return false;
    if (a.kind == Prefix)
        return b.pattern.startsWith(a.pattern);
    return b.kind == Exact && b.pattern == a.pattern;
}

bool LogRule::matches(const char *categoryName) const
{
    const std::size_t n = static_cast<std::size_t>(pattern.size());
    if (kind == Prefix)
        return std::strncmp(categoryName, pattern.constData(), n) == 0;
    return std::strlen(categoryName) == n && std::memcmp(categoryName, pattern.constData(), n) == 0;
}

bool LogRule::applyTo(QLoggingCategory &category) const
{
    bool debug = false, info = false, warning = false, critical = false;
    // Levels are listed one by one because QtInfoMsg has the number 4, above QtFatalMsg, though it
    // ranks between debug and warning. An unknown level returns before the category is touched.
    switch (level) {
    case QtDebugMsg:
        debug = info = warning = critical = true;
        break;
    case QtInfoMsg:
        info = warning = critical = true;
        break;
    case QtWarningMsg:
        warning = critical = true;
        break;
    case QtCriticalMsg:
        critical = true;
        break;
    case QtFatalMsg:
        break;
    default:
        return false;
    }
    category.setEnabled(QtDebugMsg, debug);
    category.setEnabled(QtInfoMsg, info);
    category.setEnabled(QtWarningMsg, warning);
    category.setEnabled(QtCriticalMsg, critical);
    return true;
}

const char *LogRule::levelName(int level)
{
    switch (level) {
    case QtDebugMsg:
        return "debug";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    case QtInfoMsg:
        return "info";
    default:
        return "<error>";
    }
}

// The level comes out in its levelName() form: a rule read from "lib.*=off" gives "lib.*=fatal",
// which parses to the same rule.
QByteArray LogRule::toText() const
{
    QByteArray text = pattern;
    if (kind == Prefix)
        text += '*';
    text += '=';
    text += levelName(level);
    return text;
}

void parseLogRules(const char *text, std::size_t length, std::vector<LogRule> &rules, QString *errors)
{
    if (length == 0)
        return;
    const char *end = text + length;
    // The first '#' cuts off everything behind it, later lines included. Trimming what remains
    // lets a text with only a comment return without an error message.
    if (const char *hash = std::find(text, end, '#'); hash != end) {
        end = hash;
        while (text < end && std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        while (end > text && std::isspace(static_cast<unsigned char>(end[-1])))
            --end;
        if (text == end)
            return;
    }

    const char *piece = text;
    for (const char *p = text;; ++p) {
        // The end test comes first, so the byte at end is not read. Empty pieces, as in
        // "a=off;;b=info", are skipped silently.
        if (p == end || *p == ';' || *p == '\n') {
            if (p > piece) {
                LogRule rule;
                if (LogRule::parse(rule, piece, static_cast<std::size_t>(p - piece), errors))
                    rules.push_back(rule);
            }
            if (p == end)
                break;
            piece = p + 1;
        }
    }
}

void reduceLogRules(std::vector<LogRule> &rules)
{
    // First pass: a rule is void if any later one covers it. Erasing moves the next rule to i, so
    // i advances only when a rule is kept.
    for (std::size_t i = 0; i < rules.size();) {
        bool covered = false;
        for (std::size_t j = i + 1; j < rules.size() && !covered; ++j)
            covered = LogRule::covers(rules[j], rules[i]);
        if (covered)
            rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    // Second pass, which needs the first: what now stands between a rule and its nearest earlier
    // cover cannot overlap it, so that cover alone decides.
    for (std::size_t i = rules.size(); i-- > 1;) {
        for (std::size_t j = i; j-- > 0;) {
            if (LogRule::covers(rules[j], rules[i])) {
                if (rules[j].level == rules[i].level)
                    rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
                // Stops at the nearest cover even when levels differ: in a*=debug, ab*=off,
                // abc=debug the last rule stays, since ab* would silence abc.
                break;
            }
        }
    }
}

} // namespace Kesto
