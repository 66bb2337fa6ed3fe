#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace Kesto::XmlTools {

// Four characters c0..c3 packed as (c0 << 24) | (c1 << 16) | (c2 << 8) | c3.
using OptionCode = int64_t;

constexpr OptionCode optionCode(const char (&text)[5])
{
    return (OptionCode(static_cast<unsigned char>(text[0])) << 24)
        | (OptionCode(static_cast<unsigned char>(text[1])) << 16)
        | (OptionCode(static_cast<unsigned char>(text[2])) << 8)
        | OptionCode(static_cast<unsigned char>(text[3]));
}

// The code of an option id read from a file: 0, which no option has, unless the text is
// exactly four characters that each fit in eight bits. A wider character would spill into
// its neighbour's bits and could alias a real code.
OptionCode optionCode(const QString& text);

struct OptionEntry
{
    OptionCode code = 0;
    QString value;
};

// The options of one preset, in the order they were set. Every accessor acts on the first
// entry with the code, and the setters keep a code to one entry.
class OptionList
{
public:
    // The value as a decimal whole number; text that is no such number reads as 0.
    int32_t getInt(OptionCode code, int32_t defaultValue) const;
    // True when the value read as a whole number is not 0; a word such as "yes" is false.
    bool getBool(OptionCode code, bool defaultValue) const;
    QString getString(OptionCode code, const QString& defaultValue) const;

    // Each replaces the value of the first entry with the code, or appends one at the end.
    void setInt(OptionCode code, int32_t value);
    void setBool(OptionCode code, bool value);
    void setString(OptionCode code, const QString& value);

    bool contains(OptionCode code) const { return find(code) != nullptr; }
    const OptionEntry* find(OptionCode code) const;
    const std::vector<OptionEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<OptionEntry> m_entries;
};

struct Preset
{
    QString name;
    QString version;
    OptionList options;
};

using PresetList = std::vector<Preset>;

// How a value is normalised when a preset file is read.
enum class OptionType : int32_t { Number = 1, Boolean = 2, Text = 3 };

struct ModeRow
{
    QString name;
    int32_t mode = 0;
};

struct SectionRow
{
    QString name; // element name of a group in preset files
    int32_t id = 0;
};

struct OptionRow
{
    QString label;
    OptionCode code = 0;
    OptionType type = OptionType::Text;
    int32_t section = 0;
};

// The modes, sections and options a preset file may contain. Lookups are linear in table
// order and the first match wins; the tables are a few dozen rows.
class OptionLibrary
{
public:
    virtual ~OptionLibrary();

    virtual int hook() const { return 0; }

    // Index of the first section whose name equals the text exactly, or -1.
    int findGroupElement(const QString& name) const;
    const ModeRow* findMode(const QString& name) const;
    const OptionRow* findOption(int32_t section, OptionCode code) const;

    const std::vector<ModeRow>& modes() const { return m_modes; }
    const std::vector<SectionRow>& sections() const { return m_sections; }
    const std::vector<OptionRow>& options() const { return m_options; }

protected:
    std::vector<ModeRow> m_modes;
    std::vector<SectionRow> m_sections;
    std::vector<OptionRow> m_options;
};

// The options of this effect: one mode, the section "vyro_option" and its 28 options.
class VyroOptionLibrary : public OptionLibrary
{
public:
    VyroOptionLibrary();
    ~VyroOptionLibrary() override;

    int hook() const override { return 0; }
};

// Owner of a preset list and of the library its files are read with.
class PresetsDialog
{
public:
    PresetsDialog() = default;
    PresetsDialog(const PresetsDialog&) = delete;
    PresetsDialog& operator=(const PresetsDialog&) = delete;
    virtual ~PresetsDialog();

    virtual const OptionLibrary& optionLibrary() const = 0;
    virtual QString fileFilter() const = 0;
    virtual QString fileExtension() const = 0;
    virtual QString defaultName() const { return QString(); }

    QWidget* parentWidget = nullptr; // parent of the reader's message boxes
    int32_t mode = 0;                // mode of the last list read
    bool acceptUnknownMode = false;
    int32_t defaultMode = 0;
    PresetList presets;
};

// The preset dialog of this effect. The render server shows no window; it uses the class
// only as the owner of the built-in list while that is read.
class PresetsUI : public PresetsDialog
{
public:
    PresetsUI();
    ~PresetsUI() override;

    const OptionLibrary& optionLibrary() const override { return m_library; }
    QString fileFilter() const override;
    QString fileExtension() const override;

private:
    VyroOptionLibrary m_library;
};

} // namespace Kesto::XmlTools
