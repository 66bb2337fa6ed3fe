#include "style/palette/PaletteReader.h"

#include <QVector>
#include <QXmlStreamReader>

#include <limits>
#include <stdexcept>

namespace Kesto::Style {

namespace {

// "r;g;b" or "r;g;b;a"; empty parts are skipped (a trailing ';' is harmless) and a part
// that is no number reads as 0, as files written by hand have always been read.
QVector<int> splitColorValue(const QString& value)
{
    QVector<int> parts;
    for (const QStringRef& part : value.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong number = part.trimmed().toLongLong(&ok, 10);
        if (!ok) {
            parts.append(0);
        } else if (number < std::numeric_limits<int>::min()
                   || number > std::numeric_limits<int>::max()) {
            parts.append(-1); // out of any colour range; rejected by the caller
        } else {
            parts.append(int(number));
        }
    }
    return parts;
}

bool inColorRange(int component)
{
    return component >= 0 && component <= 255;
}

int standardRoleByName(const QString& name)
{
    for (const StandardRoleName& entry : kStandardRoleNames) {
        if (name == QLatin1String(entry.name)) {
            return entry.role;
        }
    }
    return -1;
}

// The reading loop both files share. Documents are small, so a failed read simply hands
// back the caller's fallback instead of a half-filled result.
template<typename Result, typename ReadColor>
Result readPalette(QXmlStreamReader& reader, const Result& fallback, ReadColor readColor)
{
    Result working = fallback;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("color")) {
            readColor(reader, working);
        } else if (token == QXmlStreamReader::DTD
                   && reader.dtdName() != QLatin1String("palette")) {
            throw std::runtime_error("Type of document is not a palette");
        } else if (token == QXmlStreamReader::Invalid) {
            return fallback;
        }
    }
    if (reader.hasError()) {
        return fallback;
    }
    return working;
}

} // namespace

QPalette PaletteReader::readStandard(QXmlStreamReader& reader, const QPalette& fallback)
{
    return readPalette(reader, fallback, &PaletteReader::readStandardColor);
}

void PaletteReader::readStandardColor(QXmlStreamReader& reader, QPalette& palette)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const int role = standardRoleByName(attributes.value(QLatin1String("name")).trimmed().toString());
    if (role < 0) {
        return;
    }
    static const struct {
        const char* attribute;
        QPalette::ColorGroup group;
    } groups[] = {
        {"active", QPalette::Active},
        {"inactive", QPalette::Inactive},
        {"disabled", QPalette::Disabled},
    };
    for (const auto& group : groups) {
        const QVector<int> parts = splitColorValue(attributes.value(QLatin1String(group.attribute)).toString());
        // Fewer than three numbers cannot name a colour: that group keeps what it had.
        if (parts.size() < 3 || !inColorRange(parts[0]) || !inColorRange(parts[1])
            || !inColorRange(parts[2])) {
            continue;
        }
        palette.setBrush(group.group, QPalette::ColorRole(role),
                         QBrush(QColor(parts[0], parts[1], parts[2], 255)));
    }
}

ExtendedPalette PaletteReader::readExtended(QXmlStreamReader& reader,
                                            const ExtendedPalette& fallback)
{
    return readPalette(reader, fallback, &PaletteReader::readExtendedColor);
}

void PaletteReader::readExtendedColor(QXmlStreamReader& reader, ExtendedPalette& palette)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const int role = extendedRoleByName(attributes.value(QLatin1String("name")).trimmed().toString());
    if (role <= ExtendedColorRole::None) {
        return;
    }
    const QVector<int> parts = splitColorValue(attributes.value(QLatin1String("active")).toString());
    if (parts.size() != 3 && parts.size() != 4) {
        return;
    }
    for (const int component : parts) {
        // A QRgb has no "invalid" state, so an impossible component stores nothing and the
        // look-ups fall back as for an absent role.
        if (!inColorRange(component)) {
            return;
        }
    }
    const int alpha = parts.size() == 4 ? parts[3] : 255;
    palette.insert(role, qRgba(parts[0], parts[1], parts[2], alpha));
}

} // namespace Kesto::Style
