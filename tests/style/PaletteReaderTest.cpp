/*
 * Feeds small palette documents, held in strings, to the two static readers of PaletteReader and
 * checks the palettes that come back. Most text passes through document(), which wraps colour
 * elements in a declaration, doctype and root, then through readExtended() or readStandard(),
 * which start a parser on it. The caller's fallback palette is the starting state: accepted values
 * replace its entries, and a rejected value shows up as the fallback colour. Ill-formed input is
 * written out by hand, because document() always closes the root element.
 */
#include "TestApplication.h"

#include "style/palette/PaletteReader.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace Kesto::Style;

namespace {

// The colour elements go in as raw XML, so the caller must supply well-formed markup. An empty
// doctype merely leaves a blank line after the declaration, which XML permits.
QString document(const QString& colors, const QString& doctype = QStringLiteral("<!DOCTYPE palette>"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doctype
        + QStringLiteral("\n<palette version=\"1.0\">\n") + colors + QStringLiteral("\n</palette>\n");
}

ExtendedPalette readExtended(const QString& text, const ExtendedPalette& fallback = {})
{
    // The stream reader is used up by parsing, so every call builds its own and starts at the
    // declaration.
    QXmlStreamReader reader(text);
    return PaletteReader::readExtended(reader, fallback);
}

QPalette readStandard(const QString& text, const QPalette& fallback)
{
    QXmlStreamReader reader(text);
    return PaletteReader::readStandard(reader, fallback);
}

// A fallback that differs from every value the cases write.
ExtendedPalette extendedFallback()
{
    ExtendedPalette palette;
    // One entry, on the role the cases write, keeps the palette size at 1 whether the value is
    // replaced or kept.
    palette.insert(ExtendedColorRole::Button1, qRgba(9, 9, 9, 9));
    return palette;
}

struct ExtendedCase
{
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* label;
    const char* element;
    std::optional<QRgb> button1; // expected Button1 afterwards; nullopt: fallback value kept
};

// A value needs three or four parts. The semicolon ending "188;188;188;" adds no fourth part, so
// alpha is 255 and not 0. Text that is no number counts as 0, but a number outside 0 to 255
// rejects the whole value: "ab;1;2" gives 0, 1, 2, while "300;0;0" is dropped, not clamped.
const ExtendedCase kExtendedCases[] = {
    {"FourParts", R"(<color name="Button1" active="10;20;30;128"/>)", qRgba(10, 20, 30, 128)},
    {"ThreePartsAreOpaque", R"(<color name="Button1" active="10;20;30"/>)", qRgba(10, 20, 30, 255)},
    {"TrailingSemicolon", R"(<color name="Button1" active="188;188;188;"/>)", qRgba(188, 188, 188, 255)},
    {"TwoParts", R"(<color name="Button1" active="10;20"/>)", std::nullopt},
    {"FiveParts", R"(<color name="Button1" active="1;2;3;4;5"/>)", std::nullopt},
    {"NoNumberReadsAsZero", R"(<color name="Button1" active="ab;1;2"/>)", qRgba(0, 1, 2, 255)},
    {"ComponentOutOfRange", R"(<color name="Button1" active="300;0;0"/>)", std::nullopt},
    {"NegativeComponent", R"(<color name="Button1" active="-1;0;0;255"/>)", std::nullopt},
    {"NameIsTrimmed", R"(<color name=" Button1 " active="1;2;3"/>)", qRgba(1, 2, 3, 255)},
    {"NameIsCaseSensitive", R"(<color name="button1" active="1;2;3"/>)", std::nullopt},
    {"OnlyActiveIsRead", R"(<color name="Button1" inactive="1;2;3" disabled="1;2;3"/>)", std::nullopt},
    {"LastDuplicateWins",
     R"(<color name="Button1" active="1;1;1"/><color name="Button1" active="2;2;2"/>)",
     qRgba(2, 2, 2, 255)},
    {"CommentsAnywhere", R"(<!-- a --><color name="Button1" active="5;6;7"/><!-- b -->)", qRgba(5, 6, 7, 255)},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExtendedCase; otherwise failures would show the raw bytes of the struct.
void PrintTo(const ExtendedCase& c, std::ostream* out)
{
    *out << c.label;
}

class ExtendedReaderCases : public ::testing::TestWithParam<ExtendedCase>
{
};

TEST_P(ExtendedReaderCases, StoresOnlyWellFormedValues)
{
    const ExtendedCase& c = GetParam();
    const ExtendedPalette palette = readExtended(document(QString::fromUtf8(c.element)), extendedFallback());
    // A larger size would mean that the value was stored under a second role besides Button1.
    EXPECT_EQ(palette.size(), 1);
    // value_or turns "kept" into the fallback's own colour, so one comparison serves accepted and
    // rejected values, alpha included.
    EXPECT_EQ(palette.color(ExtendedColorRole::Button1, Qt::transparent).rgba(),
              c.button1.value_or(qRgba(9, 9, 9, 9)));
}

// The label completes names such as
// Values/ExtendedReaderCases.StoresOnlyWellFormedValues/FourParts, which lets a filter pick a
// single row.
INSTANTIATE_TEST_SUITE_P(Values, ExtendedReaderCases, ::testing::ValuesIn(kExtendedCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ExtendedReader, NoneAndUnknownNamesStoreNothing)
{
    // The fallback is left empty here, so an entry stored under whatever role makes the check
    // fail.
    const ExtendedPalette palette = readExtended(document(QStringLiteral(
        R"(<color name="None" active="1;2;3"/><color name="TabTextColor" active="1;2;3"/>)")));
    EXPECT_TRUE(palette.isEmpty());
}

TEST(ExtendedReader, DocumentWithoutDoctypeIsRead)
{
    const ExtendedPalette palette
        = readExtended(document(QStringLiteral(R"(<color name="SliderRightColor" active="1;2;3"/>)"), QString()));
    // An invalid QColor never equals QColor(1, 2, 3), so the second argument cannot make this pass
    // by accident.
    EXPECT_EQ(palette.color(ExtendedColorRole::SliderRightColor, QColor()), QColor(1, 2, 3));
}

TEST(ExtendedReader, IllFormedDocumentGivesTheFallbackUntouched)
{
    // The first element is complete; the cut in the second must drop it as well.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE palette>\n"
                                        "<palette version=\"1.0\">\n"
                                        "<color name=\"Button2\" active=\"1;2;3\"/>\n<color name=\"Butt");
    const ExtendedPalette palette = readExtended(text, extendedFallback());
    // Whole palettes are compared because a leftover Button2 entry would go unnoticed if Button1
    // alone were looked at.
    EXPECT_EQ(palette, extendedFallback());
}

TEST(PaletteReaders, WrongDocumentTypeThrows)
{
    testApplication();
    // "Palette" shows that case matters and "palettes" that a matching beginning is not enough.
    for (const char* doctype : {"<!DOCTYPE Palette>", "<!DOCTYPE html>", "<!DOCTYPE palettes>"}) {
        const QString text = document(QStringLiteral(R"(<color name="Button" active="1;2;3" inactive="1;2;3" disabled="1;2;3"/>)"),
                                      QString::fromLatin1(doctype));
        // EXPECT_THROW checks the type alone; the explicit try block is needed to compare the
        // message as well.
        try {
            readExtended(text);
            ADD_FAILURE() << "extended reader accepted " << doctype;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Type of document is not a palette");
        }
        EXPECT_THROW(readStandard(text, QPalette()), std::runtime_error) << doctype;
    }
}

class StandardReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        // Without a group argument setColor() writes all three groups, so each one starts at 1, 1,
        // 1.
        fallback.setColor(QPalette::Midlight, QColor(1, 1, 1));
    }
    QPalette fallback;
};

TEST_F(StandardReader, SetsAllThreeGroupsWithOpaqueAlpha)
{
    // The inactive value has a fourth part, 40, which this reader discards in favour of 255; the
    // extended reader keeps such an alpha.
    const QPalette palette = readStandard(
        document(QStringLiteral(R"(<color name="Midlight" active="188;188;188;" inactive="10;20;30;40" disabled="7;8;9"/>)")),
        fallback);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Midlight), QColor(188, 188, 188, 255));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Midlight), QColor(10, 20, 30, 255));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Midlight), QColor(7, 8, 9, 255));
}

TEST_F(StandardReader, ValueThatNamesNoColourLeavesItsGroup)
{
    // Groups are judged one by one: two parts and an out-of-range 300 leave active and inactive
    // alone, while the valid disabled value is still applied. The padded name also has to be
    // trimmed for that.
    const QPalette palette = readStandard(
        document(QStringLiteral(R"(<color name=" Midlight " active="1;2" inactive="300;0;0" disabled="4;5;6"/>)")),
        fallback);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Midlight), QColor(1, 1, 1));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Midlight), QColor(1, 1, 1));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Midlight), QColor(4, 5, 6));
}

TEST_F(StandardReader, UnknownRolesAreIgnoredAndLaterEntriesWin)
{
    const QPalette palette = readStandard(document(QStringLiteral(
        R"(<color name="NoRole" active="5;5;5" inactive="5;5;5" disabled="5;5;5"/>
           <color name="Window" active="1;2;3" inactive="1;2;3" disabled="1;2;3"/>
           <color name="Window" active="4;5;6" inactive="4;5;6" disabled="4;5;6"/>)")),
        fallback);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(4, 5, 6));
    // NoRole is a real QPalette enumerator, so merely finding the name in the enumeration must not
    // be enough to set a colour.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::NoRole), fallback.color(QPalette::Active, QPalette::NoRole));
}

TEST_F(StandardReader, IllFormedDocumentGivesTheFallback)
{
    // Only the closing root tag is missing. The error therefore appears after a complete Window
    // element has been read, and that colour must be discarded too.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE palette>\n<palette version=\"1.0\">\n"
        "<color name=\"Window\" active=\"4;5;6\" inactive=\"4;5;6\" disabled=\"4;5;6\"/>\n");
    const QPalette palette = readStandard(text, fallback);
    EXPECT_EQ(palette, fallback);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), fallback.color(QPalette::Active, QPalette::Window));
}

} // namespace
