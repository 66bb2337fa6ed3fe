/*
 * Checks the four-character codes, the list that stores option values under them, and the fixed
 * library tables of PresetsUI. A code is one integer, used to find both list entries and library
 * rows, so two texts sharing a code would mix up options. The list keeps values as text: setters
 * format into it and typed getters parse on the way out. Lookups report a miss by a default, -1 or
 * a null pointer, depending on the call.
 */
#include "server/presets/options.h"

#include <gtest/gtest.h>


using namespace Kesto::XmlTools;

namespace {

constexpr OptionCode kAOS = optionCode("kAOS");
constexpr OptionCode kAOI = optionCode("kAOI");
constexpr OptionCode kACv = optionCode("kACv");

TEST(OptionCodeTest, PacksFourCharactersHighToLow)
{
    // One byte per character, first character highest: k is 0x6B, A is 0x41, O is 0x4F and S is
    // 0x53. The static_assert also requires the literal form to work at compile time, and the
    // QString form below must agree with it.
    static_assert(optionCode("kAOS") == 0x6B414F53);
    EXPECT_EQ(optionCode(QStringLiteral("kAOS")), 0x6B414F53);
    EXPECT_EQ(optionCode(QStringLiteral("kAOp")), 0x6B414F70);
}

// Zero stands for "no code"; text that is too short, too long or too wide yields it.
TEST(OptionCodeTest, TextThatIsNotFourNarrowCharactersHasNoCode)
{
    // Worked out for U+0153: its low byte 0x53 is the S, and its extra bit 0x100 lands on the
    // lowest bit of 0x4F, which is already set. The sum would be 0x6B414F53, exactly kAOS.
    for (const QString& text : {QString(), QStringLiteral("kAO"), QStringLiteral("kAOSx"),
                                // U+0153 would OR into the bits of the 'O' before it and
                                // alias kAOS if wide characters were packed as they are.
                                QString::fromUtf8("kAO\xC5\x93")}) {
        EXPECT_EQ(optionCode(text), 0) << text.toStdString();
    }
    // A Latin-1 character fits its eight bits and cannot alias an ASCII code.
    EXPECT_NE(optionCode(QString::fromUtf8("kAO\xC3\xA9")), 0);
    EXPECT_NE(optionCode(QString::fromUtf8("kAO\xC3\xA9")), kAOS);
}

// The whole text must be an integer that fits 32 bits, otherwise it reads as 0: "4.5" is not cut
// to 4 and "99999999999" is not clamped. A boolean is that integer compared with zero, so even
// "true" and "yes" read as false.
TEST(OptionListTest, TypedReadsOfStoredText)
{
    struct Case
    {
        const char* value;
        int32_t asInt;
        bool asBool;
    };
    // Defaults of 77 and true show when the stored text is used instead of the default.
    const Case cases[] = {
        {"42", 42, true},   {"100", 100, true}, {"0", 0, false},       {"-7", -7, true},
        {"abc", 0, false},  {"yes", 0, false},  {"true", 0, false},    {"", 0, false},
        {"4.5", 0, false},  {"99999999999", 0, false},
    };
    for (const Case& c : cases) {
        OptionList list;
        list.setString(kAOS, QString::fromLatin1(c.value));
        EXPECT_EQ(list.getInt(kAOS, 77), c.asInt) << c.value;
        EXPECT_EQ(list.getBool(kAOS, true), c.asBool) << c.value;
        // Text comes back unchanged, including the empty string, which counts as stored and does
        // not bring in the default.
        EXPECT_EQ(list.getString(kAOS, QStringLiteral("default")), QString::fromLatin1(c.value));
    }
}

TEST(OptionListTest, MissingCodeGivesTheDefault)
{
    OptionList list;
    // Another code is stored so that the defaults below come from a failed match, not just from an
    // empty list.
    list.setInt(kAOI, 1);
    EXPECT_EQ(list.getInt(kAOS, 77), 77);
    EXPECT_TRUE(list.getBool(kAOS, true));
    EXPECT_FALSE(list.getBool(kAOS, false));
    EXPECT_EQ(list.getString(kAOS, QStringLiteral("d")), QStringLiteral("d"));
}

TEST(OptionListTest, SettersReplaceInPlaceOrAppend)
{
    OptionList list;
    list.setInt(kAOS, 6);
    list.setBool(kAOI, true);
    list.setString(kACv, QStringLiteral("RGB(1/2/3)"));
    ASSERT_EQ(list.entries().size(), 3u);

    // Setting a code again keeps its position and the number of entries; a new code goes to the
    // end. Booleans are stored as "1" and "0".
    list.setInt(kAOS, -12);
    list.setBool(kAOI, false);
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].code, kAOS);
    EXPECT_EQ(list.entries()[0].value, QStringLiteral("-12"));
    EXPECT_EQ(list.entries()[1].code, kAOI);
    EXPECT_EQ(list.entries()[1].value, QStringLiteral("0"));
    EXPECT_EQ(list.entries()[2].code, kACv);

    list.setBool(optionCode("kATI"), true);
    ASSERT_EQ(list.entries().size(), 4u);
    EXPECT_EQ(list.entries()[3].code, optionCode("kATI"));
    EXPECT_EQ(list.entries()[3].value, QStringLiteral("1"));
}

TEST(OptionLibraryTest, VyroTables)
{
    const PresetsUI ui;
    // A reference into ui, which must therefore outlive it.
    const OptionLibrary& library = ui.optionLibrary();

    // The result is an index into the sections, here 0, while that section's own id is 1. Names
    // are case-sensitive: the group is found in lower case and the mode below with a capital.
    EXPECT_EQ(library.findGroupElement(QStringLiteral("vyro_option")), 0);
    EXPECT_EQ(library.findGroupElement(QStringLiteral("Vyro_option")), -1);
    EXPECT_EQ(library.findGroupElement(QStringLiteral("unknown")), -1);
    EXPECT_EQ(library.sections().at(0).id, 1);

    ASSERT_NE(library.findMode(QStringLiteral("Vyro")), nullptr);
    EXPECT_EQ(library.findMode(QStringLiteral("Vyro"))->mode, 1);
    EXPECT_EQ(library.findMode(QStringLiteral("vyro")), nullptr);

    const char* const codes[] = {"kAOS", "kAOA", "kAOp", "kAOL", "kAOR", "kAOI", "kAOd",
                                 "kATS", "kATA", "kATL", "kATR", "kATI", "kATd", "kABr",
                                 "kACn", "kASt", "kACi", "kACz", "kACv", "kAWS", "kABS",
                                 "kASH", "kANA", "kANS", "kANG", "kADR", "kADW", "kADS"};
    ASSERT_GE(library.options().size(), 28u);
    // The first 28 rows are compared by position, so reordering them fails here; rows after them
    // are not checked.
    for (size_t row = 0; row < 28; ++row) {
        const OptionRow& option = library.options()[row];
        const QString code = QString::fromLatin1(codes[row]);
        EXPECT_EQ(option.code, optionCode(code)) << row;
        EXPECT_EQ(option.section, 1) << row;
        const OptionType expected = (code == "kAOI" || code == "kATI" || code == "kACi")
            ? OptionType::Boolean
            : code == "kACv" ? OptionType::Text : OptionType::Number;
        EXPECT_EQ(option.type, expected) << row;
        // The lookup returns the table's own row, not a copy, and needs the section as well as the
        // code: section 2 finds nothing.
        EXPECT_EQ(library.findOption(1, option.code), &option) << row;
        EXPECT_EQ(library.findOption(2, option.code), nullptr) << row;
    }
    EXPECT_EQ(library.options()[0].label, QStringLiteral("One: Sharp sigma"));
    EXPECT_EQ(library.options()[12].label, QStringLiteral("Two: Fine Detail"));
    EXPECT_EQ(library.options()[27].label, QStringLiteral("Deform: Seed"));
}

TEST(PresetsUITest, FileTexts)
{
    const PresetsUI ui;
    EXPECT_EQ(ui.fileFilter(), QStringLiteral("Presets (*.vyro)"));
    EXPECT_EQ(ui.fileExtension(), QStringLiteral(".vyro"));
    EXPECT_EQ(ui.defaultName(), QString());
    EXPECT_EQ(ui.mode, 0);
    EXPECT_FALSE(ui.acceptUnknownMode);
    EXPECT_EQ(ui.defaultMode, 0);
    EXPECT_TRUE(ui.presets.empty());
}

} // namespace
