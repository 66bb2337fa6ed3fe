/*
 * Holds the table of options that a preset may contain and the list of values that one preset does
 * contain. Values are kept as text under a packed four-character code and turned into numbers or
 * booleans only when they are read out. The preset reader asks the library which section and type
 * an option id has, then stores the accepted text in the preset's list. The library's tables are
 * filled in the constructor and only searched afterwards, so the row pointers it hands out last as
 * long as the library.
 */
#include "server/presets/options.h"

namespace Kesto::XmlTools {

// Each turn moves the code up one byte and adds the next character: "kAOS" becomes 0x6B, 0x6B41,
// 0x6B414F and finally 0x6B414F53. This is the same layout as the overload for literals, so ids
// from a file compare equal to the codes in the table. Upper and lower case give different codes.
OptionCode optionCode(const QString& text)
{
    if (text.size() != 4)
        return 0;
    OptionCode code = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return 0;
        code = (code << 8) | c.unicode();
    }
    return code;
}

namespace {

// toInt() accepts the whole text or nothing, so "12.5", an empty string and a number beyond 32
// bits end up as 0, while "-7" gives -7.
int32_t toWholeNumber(const QString& text)
{
    bool ok = false;
    const int32_t value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// The pointer refers into the vector, so it must not be kept across a setter, which may append and
// reallocate.
const OptionEntry* OptionList::find(OptionCode code) const
{
    for (const OptionEntry& entry : m_entries) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// The default stands in only for an absent entry. An entry whose text is no number gives 0, not
// the default.
int32_t OptionList::getInt(OptionCode code, int32_t defaultValue) const
{
    const OptionEntry* entry = find(code);
    return entry ? toWholeNumber(entry->value) : defaultValue;
}

// "2" and "-1" are true. The preset reader turns words into "1" or "0" before it stores them, so
// that they survive this numeric test.
bool OptionList::getBool(OptionCode code, bool defaultValue) const
{
    const OptionEntry* entry = find(code);
    return entry ? toWholeNumber(entry->value) != 0 : defaultValue;
}

QString OptionList::getString(OptionCode code, const QString& defaultValue) const
{
    const OptionEntry* entry = find(code);
    return entry ? entry->value : defaultValue;
}

void OptionList::setInt(OptionCode code, int32_t value)
{
    setString(code, QString::number(value));
}

void OptionList::setBool(OptionCode code, bool value)
{
    setString(code, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Replacing in place keeps the entry's position, and when a file repeats an option the last value
// wins.
void OptionList::setString(OptionCode code, const QString& value)
{
    for (OptionEntry& entry : m_entries) {
        if (entry.code == code) {
            entry.value = value;
            return;
        }
    }
    m_entries.push_back({code, value});
}

OptionLibrary::~OptionLibrary() = default;

// The result is a position in the table, not the section's id; the caller uses it to look the id
// up in sections().
int OptionLibrary::findGroupElement(const QString& name) const
{
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == name)
            return int(i);
    }
    return -1;
}

// The comparison is case-sensitive, so "vyro" does not find the mode "Vyro".
const ModeRow* OptionLibrary::findMode(const QString& name) const
{
    for (const ModeRow& row : m_modes) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// Section and code must both match, so a known option inside the wrong group is not found and the
// reader ignores it.
const OptionRow* OptionLibrary::findOption(int32_t section, OptionCode code) const
{
    for (const OptionRow& row : m_options) {
        if (row.section == section && row.code == code)
            return &row;
    }
    return nullptr;
}

// The type in a row decides how the reader treats the value. Number and Boolean rows have words
// such as "yes" replaced by digits, while a Text row keeps its value unchanged. The colour is Text
// for that reason: the word test must not touch it.
VyroOptionLibrary::VyroOptionLibrary()
{
    constexpr int32_t kVyro = 1;
    constexpr int32_t kReserved = 2;
    constexpr auto N = OptionType::Number;
    constexpr auto B = OptionType::Boolean;
    constexpr auto T = OptionType::Text;

    // This name is what a preset file must give in its "useStyle" attribute.
    m_modes = {{QStringLiteral("Vyro"), 1}};

    // The library is shared with other feature families in principle; one reserved section
    // stands in for them, so that a file mixing sections is read the same way.
    m_sections = {
        {QStringLiteral("vyro_option"), kVyro},
        {QStringLiteral("reserved_option"), kReserved},
    };

    m_options = {
        {QStringLiteral("One: Sharp sigma"), optionCode("kAOS"), N, kVyro},
        {QStringLiteral("One: Sharp amount"), optionCode("kAOA"), N, kVyro},
        {QStringLiteral("One: Sharp saturation"), optionCode("kAOp"), N, kVyro},
        {QStringLiteral("One: Dark level"), optionCode("kAOL"), N, kVyro},
        {QStringLiteral("One: Fractal radius"), optionCode("kAOR"), N, kVyro},
        {QStringLiteral("One: Use inverting"), optionCode("kAOI"), B, kVyro},
        {QStringLiteral("One: Fine Detail"), optionCode("kAOd"), N, kVyro},
        {QStringLiteral("Two: Sharp sigma"), optionCode("kATS"), N, kVyro},
        {QStringLiteral("Two: Sharp amount"), optionCode("kATA"), N, kVyro},
        {QStringLiteral("Two: Dark level"), optionCode("kATL"), N, kVyro},
        {QStringLiteral("Two: Fractal radius"), optionCode("kATR"), N, kVyro},
        {QStringLiteral("Two: Use inverting"), optionCode("kATI"), B, kVyro},
        {QStringLiteral("Two: Fine Detail"), optionCode("kATd"), N, kVyro},
        {QStringLiteral("Brightness"), optionCode("kABr"), N, kVyro},
        {QStringLiteral("Contrast"), optionCode("kACn"), N, kVyro},
        {QStringLiteral("Saturation"), optionCode("kASt"), N, kVyro},
        {QStringLiteral("Use Colorize"), optionCode("kACi"), B, kVyro},
        {QStringLiteral("Colorize amount"), optionCode("kACz"), N, kVyro},
        {QStringLiteral("Colorize color"), optionCode("kACv"), T, kVyro},
        {QStringLiteral("Hue: Shift hue in light"), optionCode("kAWS"), N, kVyro},
        {QStringLiteral("Hue: Shift hue in dark"), optionCode("kABS"), N, kVyro},
        {QStringLiteral("Hue: Shift hue"), optionCode("kASH"), N, kVyro},
        {QStringLiteral("Noise: Amount"), optionCode("kANA"), N, kVyro},
        {QStringLiteral("Noise: Smooth"), optionCode("kANS"), N, kVyro},
        {QStringLiteral("Noise: Angle"), optionCode("kANG"), N, kVyro},
        {QStringLiteral("Deform: Refraction"), optionCode("kADR"), N, kVyro},
        {QStringLiteral("Deform: Wavelen"), optionCode("kADW"), N, kVyro},
        {QStringLiteral("Deform: Seed"), optionCode("kADS"), N, kVyro},
        {QStringLiteral("Reserved"), optionCode("kRsv"), N, kReserved},
    };
}

VyroOptionLibrary::~VyroOptionLibrary() = default;

PresetsDialog::~PresetsDialog() = default;

PresetsUI::PresetsUI() = default;

PresetsUI::~PresetsUI() = default;

// This is Qt's filter form, a label followed by the pattern in parentheses; the pattern has to
// agree with fileExtension().
QString PresetsUI::fileFilter() const
{
    return QStringLiteral("Presets (*.vyro)");
}

QString PresetsUI::fileExtension() const
{
    return QStringLiteral(".vyro");
}

} // namespace Kesto::XmlTools
