// palettegen: writes the palette files of every shipped style from palettes.table.
//
//   palettegen <table> <output folder>
//
// Each style gets <output folder>/<Style>/Standard.palette and Extended.palette. Values the
// table gives are written as they are; the others are derived, in this order of precedence:
//   1. given in the table (an override row is marked as such);
//   2. copied, all groups, from the base style (base=);
//   3. taken from KestoStyle, same role and group (derive=): neutral greys g (0 < g < 255)
//      become round(W + (230 - g) / 2) for a dark style of Window level W, or g - n,
//      clamped; black, white, coloured values and alphas stay. Classic dark styles also
//      draw Text and ButtonText in WindowText, and their disabled text is half way between
//      the text colour and Window;
//   4. aliases of another role of the same style;
// and every colour line carries a comment naming where its value came from. A style whose
// files would leave a role of its set empty, or fail a contrast check, stops the build.

#include "style/palette/RoleNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

using Kesto::Style::kExtendedRoleCount;
using Kesto::Style::kExtendedRoleNames;
using Kesto::Style::kStandardRoleCount;
using Kesto::Style::kStandardRoleNames;

// An 8-bit colour that starts as opaque black. The channels are plain ints, so sums such as the
// midpoint in generateStandard do not wrap.
struct Color
{
    int r = 0, g = 0, b = 0, a = 255;

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
    // The weights 11, 16 and 5 add up to 32, so a neutral grey keeps its own level: 100,100,100
    // gives 100. Pure green gives 16 * 255 / 32 = 127.5. Alpha plays no part.
    double luma() const { return (11.0 * r + 16.0 * g + 5.0 * b) / 32.0; }
};

// A colour travels together with the text that explains it. The source is chosen at the moment the
// colour is, and ends up in the comment behind the written colour line.
struct Value
{
    Color color;
    QString source;
};

// The order is fixed: rows are indexed by it, 0 also serves as the colour for contrast checks and
// plain aliases, and 2 is used directly for disabled.
constexpr int kGroups = 3; // active, inactive, disabled

using StandardRow = std::array<std::optional<Value>, kGroups>;

// Holds both what readTable found for a style and what generate makes of it. The given maps stay
// as read, because role sets and the WindowText rule look at them whatever the order in which
// styles are generated.
struct Style
{
    QString name;
    QString family;
    QString base;
    QString derive; // "dark" or "minus"
    int deriveLevel = 0;
    // Roles added to the style's set without a colour of their own. Each must then find a value in
    // a source style or an alias, or generation fails.
    std::set<int> extra;
    // An extended role that writeStyle precedes with a marker line, or -1 for none. Naming it here
    // does not add the role to the set, so a role the style lacks gets no marker.
    int sentinel = -1;

    // Given rows, by standard role index (0..18 in kStandardRoleNames) and extended role.
    QMap<int, StandardRow> givenStandard;
    QMap<int, Value> givenExtended;

    // Results.
    bool generated = false;
    // The optionals are empty until generateStandard has run. It fails if a group is left without
    // a value, which is why later code dereferences them without a test.
    std::array<StandardRow, kStandardRoleCount> standard;
    QMap<int, Value> extended;
};

// A fallback that applies to whichever style lacks the role. The kind decides which fields count:
// fixed uses the colour, extended uses sourceRole, standard uses sourceRole and group.
struct Alias
{
    int role;
    QString kind; // standard, extended, fixed
    int sourceRole = -1;
    int group = 0;
    Color fixed;
    QString text;
};

// A demand on two roles, written as standard:Name or extended:Name. The minimum is a difference of
// luma values, so it lies on a scale of 0 to 255 and is not a ratio.
struct Contrast
{
    QStringList styles; // empty: every style
    QString a, b;
    double minimum;
};

// Being noreturn lets functions such as standardIndex end in a call to it without a return value.
// The message is stored as UTF-8, and readTable decodes it the same way when it adds the position.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

Color parseColor(const QString& text, bool allowAlpha)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 && !(allowAlpha && parts.size() == 4)) {
        fail(QStringLiteral("bad colour '%1'").arg(text));
    }
    // Alpha is preset because the loop fills just the parts present: 10,20,30 leaves it at 255,
    // while 10,20,30,128 replaces it. Four parts are accepted only where the caller allows alpha.
    int values[4] = {0, 0, 0, 255};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255) {
            fail(QStringLiteral("bad colour '%1'").arg(text));
        }
    }
    return {values[0], values[1], values[2], values[3]};
}

int standardIndex(const QString& name)
{
    for (int i = 0; i < kStandardRoleCount; ++i) {
        if (name == QLatin1String(kStandardRoleNames[i].name)) {
            return i;
        }
    }
    fail(QStringLiteral("unknown standard role '%1'").arg(name));
}

int extendedRole(const QString& name)
{
    // The search begins at 1, so the name at index 0 cannot be used in the table and is reported
    // as unknown.
    for (int i = 1; i < kExtendedRoleCount; ++i) {
        if (name == QLatin1String(kExtendedRoleNames[i])) {
            return i;
        }
    }
    fail(QStringLiteral("unknown extended role '%1'").arg(name));
}

// An override row differs from a plain one only in this text. A '!' with nothing behind it leaves
// an empty reason, and the row then counts as plainly given.
QString sourceOf(const QString& override, const QString& plain)
{
    return override.isEmpty() ? plain : QStringLiteral("override: ") + override;
}

// The map is sorted by name, so order keeps the sequence of the table for generating, checking and
// writing.
struct Table
{
    QMap<QString, Style> styles;
    QStringList order;
    QList<Alias> aliases;
    QList<Contrast> contrasts;
};

// Reads in one pass. Rows for standard and extended roles belong to the style row last seen, so
// they are rejected before the first one; alias and contrast rows are global and may stand
// anywhere. A repeated role within a style replaces the earlier row.
Table readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("cannot open %1").arg(path));
    }
    Table table;
    Style* current = nullptr;
    int lineNumber = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        ++lineNumber;
        QString line = in.readLine();
        // The '#' is cut first, so a '!' inside a remark does not start an override. It also means
        // colours cannot be written in hexadecimal with a '#'.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            line.truncate(hash);
        }
        QString override;
        const int bang = line.indexOf(QLatin1Char('!'));
        if (bang >= 0) {
            // The reason is taken out before the line is split, so it may contain spaces without
            // changing the number of fields.
            override = line.mid(bang + 1).trimmed();
            line.truncate(bang);
        }
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.isEmpty()) {
            continue;
        }
        try {
            if (f[0] == QLatin1String("style") && f.size() >= 2) {
                Style style;
                style.name = f[1];
                for (int i = 2; i < f.size(); ++i) {
                    const QString key = f[i].section(QLatin1Char('='), 0, 0);
                    const QString value = f[i].section(QLatin1Char('='), 1);
                    if (key == QLatin1String("family")) {
                        style.family = value;
                    } else if (key == QLatin1String("base")) {
                        style.base = value;
                    } else if (key == QLatin1String("derive")) {
                        style.derive = value.section(QLatin1Char(':'), 0, 0);
                        style.deriveLevel = value.section(QLatin1Char(':'), 1).toInt();
                    } else if (key == QLatin1String("extra")) {
                        for (const QString& role : value.split(QLatin1Char(','))) {
                            style.extra.insert(extendedRole(role));
                        }
                    } else if (key == QLatin1String("sentinel")) {
                        style.sentinel = extendedRole(value);
                    } else {
                        fail(QStringLiteral("unknown style key '%1'").arg(key));
                    }
                }
                table.order.append(style.name);
                table.styles.insert(style.name, style);
                // The pointer must go to the copy in the map, since the local style ends with this
                // block. QMap does not move its nodes on insertion, so the pointer holds while
                // rows are added.
                current = &table.styles[style.name];
            } else if (f[0] == QLatin1String("standard") && current && f.size() >= 3
                       && f.size() <= 5) {
                StandardRow row;
                const Color active = parseColor(f[2], false);
                for (int group = 0; group < kGroups; ++group) {
                    // Columns 2 to 4 are active, inactive and disabled. A missing column or a '-'
                    // repeats the active colour: "standard Text 10,10,10 - 120,120,120" gives 10,
                    // 10 and 120. The active column itself must be a colour.
                    const bool given = group + 2 < f.size() && f[group + 2] != QLatin1String("-");
                    const Color color = given ? parseColor(f[group + 2], false) : active;
                    row[group] = Value{color, sourceOf(override, QStringLiteral("given"))};
                }
                current->givenStandard.insert(standardIndex(f[1]), row);
            } else if (f[0] == QLatin1String("extended") && current && f.size() == 3) {
                current->givenExtended.insert(
                    extendedRole(f[1]),
                    Value{parseColor(f[2], true), sourceOf(override, QStringLiteral("given"))});
            } else if (f[0] == QLatin1String("alias") && f.size() == 3) {
                Alias alias;
                alias.role = extendedRole(f[1]);
                const QStringList from = f[2].split(QLatin1Char(':'));
                alias.kind = from[0];
                if (alias.kind == QLatin1String("fixed") && from.size() == 2) {
                    alias.fixed = parseColor(from[1], true);
                    alias.text = QStringLiteral("fixed");
                } else if (alias.kind == QLatin1String("extended") && from.size() == 2) {
                    alias.sourceRole = extendedRole(from[1]);
                    alias.text = QStringLiteral("alias ") + from[1];
                } else if (alias.kind == QLatin1String("standard") && from.size() >= 2) {
                    alias.sourceRole = standardIndex(from[1]);
                    // Group 2 is the disabled one. Without that suffix the alias reads the active
                    // colour, and there is no way to name the inactive one.
                    alias.group = from.size() == 3 && from[2] == QLatin1String("disabled") ? 2 : 0;
                    alias.text = QStringLiteral("alias ") + (alias.group ? "Disabled " : "")
                        + from[1];
                } else {
                    fail(QStringLiteral("bad alias source '%1'").arg(f[2]));
                }
                table.aliases.append(alias);
            } else if (f[0] == QLatin1String("contrast") && f.size() == 5) {
                Contrast contrast;
                if (f[1] != QLatin1String("*")) {
                    contrast.styles = f[1].split(QLatin1Char(','));
                }
                contrast.a = f[2];
                contrast.b = f[3];
                contrast.minimum = f[4].toDouble();
                table.contrasts.append(contrast);
            } else {
                fail(QStringLiteral("cannot read this row"));
            }
        } catch (const std::runtime_error& e) {
            // Errors from the parsers know only the bad text. Catching them here adds path and
            // line once for all row kinds, and the new exception leaves readTable.
            fail(QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(QString::fromUtf8(e.what())));
        }
    }
    return table;
}

Color remap(const Color& c, const Style& style)
{
    // Black and white are excluded along with coloured values, so pure extremes survive in a dark
    // style instead of being turned round.
    if (c.r != c.g || c.g != c.b || c.r <= 0 || c.r >= 255) {
        return c;
    }
    const double g = c.r;
    // With dark and level 50, grey 200 becomes 50 + 15 = 65 and grey 240 becomes 50 - 5 = 45, so
    // lighter greys turn darker and the spread is halved. Grey 201 gives 64.5, rounded to 65. With
    // a subtracted level of 20, grey 10 gives -10, which the clamp lifts to 0.
    const double mapped = style.derive == QLatin1String("dark")
        ? std::round(style.deriveLevel + (230.0 - g) / 2.0)
        : g - style.deriveLevel;
    const int v = int(std::clamp(mapped, 0.0, 255.0));
    return {v, v, v, c.a};
}

// The source tells whether the colour changed, not whether the formula ran: with dark and level
// 80, grey 130 maps to 80 + 50 = 130 and is labelled as plain KestoStyle.
Value derivedFrom(const Value& kesto, const Style& style)
{
    const Color color = remap(kesto.color, style);
    return {color, color == kesto.color ? QStringLiteral("derived: KestoStyle")
                                        : QStringLiteral("derived: remap")};
}

// Declared early because generate and generatedStyle call each other to follow base and derive
// links.
void generate(Table& table, Style& style, const std::set<int>& modernRoles);

Style& generatedStyle(Table& table, const QString& name, const std::set<int>& modernRoles)
{
    // The test has to come first: operator[] on the map would insert an empty style for an unknown
    // name.
    if (!table.styles.contains(name)) {
        fail(QStringLiteral("unknown style '%1'").arg(name));
    }
    Style& style = table.styles[name];
    generate(table, style, modernRoles);
    return style;
}

// The styles a style takes missing values from; both are generated first.
struct Sources
{
    // Null when the style names no base; kesto is likewise null without a derive key.
    const Style* base;
    const Style* kesto;
};

// Fills the rows role by role and then applies the disabled text rule. A base supplies all
// standard roles that are not given, so for a style with both keys derive matters just for
// extended roles the base lacks.
void generateStandard(Style& style, const Sources& sources)
{
    const Style* base = sources.base;
    const Style* kesto = sources.kesto;
    const bool classicDark = style.derive == QLatin1String("dark")
        && style.family == QLatin1String("classic");
    const int windowText = standardIndex(QStringLiteral("WindowText"));
    const int window = standardIndex(QStringLiteral("Window"));

    for (int role = 0; role < kStandardRoleCount; ++role) {
        StandardRow& row = style.standard[role];
        if (style.givenStandard.contains(role)) {
            row = style.givenStandard.value(role);
        } else if (base) {
            for (int group = 0; group < kGroups; ++group) {
                row[group] = Value{base->standard[role][group]->color,
                                   QStringLiteral("derived: base ") + base->name};
            }
        } else if (kesto) {
            const QString name = QLatin1String(kStandardRoleNames[role].name);
            const bool followsText
                = name == QLatin1String("Text") || name == QLatin1String("ButtonText");
            for (int group = 0; group < kGroups; ++group) {
                // Reads the given row, not the result row, so it does not matter whether
                // WindowText comes before or after these roles in the loop. If WindowText is not
                // given, they are remapped like other roles.
                if (classicDark && followsText && style.givenStandard.contains(windowText)) {
                    row[group] = Value{style.givenStandard[windowText][group]->color,
                                       QStringLiteral("alias WindowText")};
                } else {
                    row[group] = derivedFrom(*kesto->standard[role][group], style);
                }
            }
        }
        for (int group = 0; group < kGroups; ++group) {
            // This check secures the rule that finished rows are full. It fires for a role that is
            // not given in a style with neither base nor derive.
            if (!row[group]) {
                fail(QStringLiteral("%1: standard role %2 has no value")
                         .arg(style.name, QLatin1String(kStandardRoleNames[role].name)));
            }
        }
    }
    if (classicDark) {
        // Disabled text reads half way between the text colour and the window.
        const Color text = style.standard[windowText][0]->color;
        const Color back = style.standard[window][0]->color;
        // Must follow the loop, since it needs the final active colours of both rows. Adding 1
        // rounds halves up: text 200 on window 51 gives 252 / 2 = 126.
        const Color middle{(text.r + back.r + 1) / 2, (text.g + back.g + 1) / 2,
                           (text.b + back.b + 1) / 2, 255};
        for (const char* name : {"WindowText", "Text", "ButtonText"}) {
            style.standard[standardIndex(QLatin1String(name))][2]
                = Value{middle, QStringLiteral("derived: midpoint of text and Window")};
        }
    }
}

// Decides which extended roles a style must have. It uses given rows only, so the answer is the
// same before and after other styles are generated. A family other than modern follows
// KestoStyle's given roles.
std::set<int> roleSet(const Table& table, const Style& style, const std::set<int>& modernRoles)
{
    std::set<int> roles;
    if (style.family == QLatin1String("modern")) {
        roles = modernRoles;
    } else {
        const auto kesto = table.styles.constFind(QStringLiteral("KestoStyle"));
        if (kesto == table.styles.constEnd()) {
            fail(QStringLiteral("the table has no KestoStyle"));
        }
        for (const int role : kesto->givenExtended.keys()) {
            roles.insert(role);
        }
    }
    for (const int role : style.givenExtended.keys()) {
        roles.insert(role);
    }
    roles.insert(style.extra.begin(), style.extra.end());
    return roles;
}

void generateExtended(const Table& table, Style& style, const Sources& sources,
                      const std::set<int>& modernRoles)
{
    const Style* base = sources.base;
    const Style* kesto = sources.kesto;
    const std::set<int> roles = roleSet(table, style, modernRoles);

    // Roles without a direct value wait until all others are stored, so an alias can refer to a
    // role with a higher number that has its own value.
    QList<int> pending;
    for (const int role : roles) {
        if (style.givenExtended.contains(role)) {
            style.extended.insert(role, style.givenExtended.value(role));
        } else if (base && base->extended.contains(role)) {
            style.extended.insert(
                role, Value{base->extended[role].color, QStringLiteral("derived: base ") + base->name});
        } else if (kesto && kesto->extended.contains(role)) {
            style.extended.insert(role, derivedFrom(kesto->extended[role], style));
        } else {
            pending.append(role);
        }
    }
    // The set is sorted, so waiting roles are resolved in ascending order. An alias whose source
    // is itself waiting therefore works only if that source has the lower number.
    for (const int role : pending) {
        for (const Alias& alias : table.aliases) {
            if (alias.role != role) {
                continue;
            }
            if (alias.kind == QLatin1String("fixed")) {
                style.extended.insert(role, Value{alias.fixed, alias.text});
            } else if (alias.kind == QLatin1String("standard")) {
                // Needs the finished standard rows, which is why generate calls generateStandard
                // first.
                style.extended.insert(
                    role, Value{style.standard[alias.sourceRole][alias.group]->color, alias.text});
            } else if (style.extended.contains(alias.sourceRole)) {
                style.extended.insert(role, Value{style.extended[alias.sourceRole].color, alias.text});
            }
            // The first alias row for a role decides. If its source has no value, later rows for
            // the same role are not tried and the check below fails.
            break;
        }
        if (!style.extended.contains(role)) {
            fail(QStringLiteral("%1: extended role %2 has no value")
                     .arg(style.name, QLatin1String(kExtendedRoleNames[role])));
        }
    }
}

void generate(Table& table, Style& style, const std::set<int>& modernRoles)
{
    // A style can be reached from main and again as the source of others; the flag makes the work
    // happen once.
    if (style.generated) {
        return;
    }
    style.generated = true; // also guards against a base cycle
    // Both sources are completed before this style reads them. The pointers stay valid because
    // generation adds no styles to the map.
    const Sources sources{
        style.base.isEmpty() ? nullptr : &generatedStyle(table, style.base, modernRoles),
        style.derive.isEmpty() ? nullptr
                               : &generatedStyle(table, QStringLiteral("KestoStyle"), modernRoles)};
    generateStandard(style, sources);
    generateExtended(table, style, sources, modernRoles);
}

// Returns the active colour for a standard role. An unknown name fails at once, while a known
// extended role the style does not have gives an empty result, which the caller reports with the
// style's name.
std::optional<Color> lookUp(const Style& style, const QString& reference)
{
    const QString kind = reference.section(QLatin1Char(':'), 0, 0);
    const QString name = reference.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("standard")) {
        return style.standard[standardIndex(name)][0]->color;
    }
    const int role = extendedRole(name);
    if (style.extended.contains(role)) {
        return style.extended[role].color;
    }
    return std::nullopt;
}

void checkContrast(const Table& table)
{
    for (const Contrast& contrast : table.contrasts) {
        for (const QString& name : table.order) {
            if (!contrast.styles.isEmpty() && !contrast.styles.contains(name)) {
                continue;
            }
            const Style& style = *table.styles.constFind(name);
            const auto a = lookUp(style, contrast.a);
            const auto b = lookUp(style, contrast.b);
            // A rule for all styles thus also demands that each of them has both roles; limit it
            // by name if some do not.
            if (!a || !b) {
                fail(QStringLiteral("%1: contrast %2 / %3: role missing").arg(name, contrast.a, contrast.b));
            }
            const double difference = std::abs(a->luma() - b->luma());
            // A difference equal to the minimum passes. Greys 60 and 200 differ by 140, whichever
            // is the text and whichever the background.
            if (difference < contrast.minimum) {
                fail(QStringLiteral("%1: contrast %2 / %3 is %4, below %5; add an override row")
                         .arg(name, contrast.a, contrast.b)
                         .arg(difference)
                         .arg(contrast.minimum));
            }
        }
    }
}

// The files separate channels with semicolons, unlike the commas of the table. Alpha is written
// for extended roles and left out for standard ones.
QString colorText(const Color& c, bool withAlpha)
{
    QString text = QStringLiteral("%1;%2;%3").arg(c.r).arg(c.g).arg(c.b);
    if (withAlpha) {
        text += QStringLiteral(";%1").arg(c.a);
    }
    return text;
}

void writeFile(const QString& path, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure on the
    // way leaves the previous palette in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        fail(QStringLiteral("cannot write %1").arg(path));
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE palette>\n"
        << "<!-- Written by palettegen from palettes.table; edit the table, not this file. -->\n"
        << "<palette version=\"1.0\">\n";
    for (const QString& line : lines) {
        out << "    " << line << '\n';
    }
    out << "</palette>\n";
    // The stream has its own buffer; without the flush, text still held there would be missing
    // from the committed file.
    out.flush();
    if (!file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
    }
}

// Shortens the comment when groups agree. A given row with a midpoint for disabled reads "active,
// inactive: given; disabled: derived: midpoint of text and Window"; differing active and inactive
// sources are joined by a slash.
QString rowSource(const StandardRow& row)
{
    if (row[0]->source == row[1]->source && row[1]->source == row[2]->source) {
        return row[0]->source;
    }
    return QStringLiteral("active, inactive: %1; disabled: %2")
        .arg(row[0]->source == row[1]->source ? row[0]->source
                                              : row[0]->source + QStringLiteral(" / ") + row[1]->source,
             row[2]->source);
}

void writeStyle(const Style& style, const QDir& out)
{
    if (!out.mkpath(style.name)) {
        fail(QStringLiteral("cannot create %1").arg(out.filePath(style.name)));
    }
    QStringList standard;
    for (int role = 0; role < kStandardRoleCount; ++role) {
        const StandardRow& row = style.standard[role];
        // All five texts go into one arg call, which replaces the markers in a single pass.
        // Chained calls would also replace a %1 that happens to occur in an override reason.
        standard.append(QStringLiteral("<color name=\"%1\" active=\"%2\" inactive=\"%3\" disabled=\"%4\"/> <!-- %5 -->")
                            .arg(QLatin1String(kStandardRoleNames[role].name),
                                 colorText(row[0]->color, false), colorText(row[1]->color, false),
                                 colorText(row[2]->color, false), rowSource(row)));
    }
    writeFile(out.filePath(style.name + QStringLiteral("/Standard.palette")), standard);

    QStringList extended;
    // QMap iterates by ascending role number, so the same table gives the same line order on each
    // run.
    for (auto it = style.extended.constBegin(); it != style.extended.constEnd(); ++it) {
        const QString name = QLatin1String(kExtendedRoleNames[it.key()]);
        // The marker has to come directly before the real entry of the same name, because its text
        // promises that the next one replaces it.
        if (it.key() == style.sentinel) {
            extended.append(QStringLiteral("<color name=\"%1\" active=\"255;0;255;255\"/> <!-- sentinel: the next %1 entry replaces it -->").arg(name));
        }
        extended.append(QStringLiteral("<color name=\"%1\" active=\"%2\"/> <!-- %3 -->")
                            .arg(name, colorText(it.value().color, true), it.value().source));
    }
    if (style.family == QLatin1String("modern")) {
        const int selectedText = extendedRole(QStringLiteral("TabSelectedTextColor"));
        extended.append(QStringLiteral("<color name=\"TabTextColor\" active=\"%1\"/> <!-- no such role: readers ignore it -->")
                            .arg(colorText(style.extended[selectedText].color, true)));
    }
    writeFile(out.filePath(style.name + QStringLiteral("/Extended.palette")), extended);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The list includes the program name, so 3 means two real arguments. Wrong usage returns 2, a
    // failure in the table or in writing returns 1.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: palettegen <palettes.table> <output folder>\n");
        return 2;
    }
    try {
        Table table = readTable(arguments[1]);
        // The Modern family shares one role set: every role KestoStyle or a Modern style
        // gives a colour for.
        std::set<int> modernRoles;
        // Collected from given rows before any style is generated, since each Modern style needs
        // the complete set, including roles given by styles further down the table.
        for (const Style& style : table.styles) {
            if (style.name == QLatin1String("KestoStyle") || style.family == QLatin1String("modern")) {
                for (const int role : style.givenExtended.keys()) {
                    modernRoles.insert(role);
                }
            }
        }
        for (const QString& name : table.order) {
            generate(table, table.styles[name], modernRoles);
        }
        // Checks run over all styles before the first file is written, so a table that fails here
        // changes nothing on disk.
        checkContrast(table);
        const QDir out(arguments[2]);
        for (const QString& name : table.order) {
            writeStyle(table.styles[name], out);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palettegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
