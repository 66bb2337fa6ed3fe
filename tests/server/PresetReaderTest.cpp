/*
 * Checks how preset list XML is read, mostly through loadPresetList and a dialog, and twice
 * through PresetListReader on a buffer in memory. Each fixture test loads a path, usually of a
 * file it has just written to a temporary directory, then looks at the dialog's presets, its mode
 * and the error texts gathered in reports. A successful load replaces the list. A failed one has
 * to leave it alone and, unless the path is empty, report exactly one message. The two reader
 * tests pass the list, the mode and the fallback for an unknown mode themselves.
 */
#include "server/presets/presetreader.h"
#include "server/presets/presets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Kesto;
using namespace Kesto::XmlTools;

namespace {

// Both ids accept yes and no as words but store them differently: kAOS as 100 and 0, kAOI as 1 and
// 0.
constexpr OptionCode kAOS = optionCode("kAOS");
constexpr OptionCode kAOI = optionCode("kAOI");

QByteArray listOf(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE preset_list>\n"
           "<preset_list version=\"1.0\" useStyle=\"Vyro\">\n"
        + body + "\n</preset_list>\n";
}

// Name and options go in unescaped, so a caller can pass broken markup on purpose but has to write
// valid XML otherwise.
QByteArray presetOf(const QByteArray& name, const QByteArray& options)
{
    return "<preset name=\"" + name + "\"><vyro_option id=\"1\">" + options
        + "</vyro_option></preset>";
}

// A dialog that already holds one preset, so that a failed read shows it kept the old list.
class PresetFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(dir.isValid());
        Preset old;
        old.name = QStringLiteral("old");
        dialog.presets.push_back(old);
    }

    QString write(const QByteArray& content, const QString& name = QStringLiteral("list.xml"))
    {
        const QString path = dir.filePath(name);
        // Opening for writing truncates, so a loop can reuse the default name. The destructor
        // closes the file on return, which puts the content on disk before load opens it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    bool load(const QString& path)
    {
        return loadPresetList(dialog, path,
                              [this](QWidget*, const QString& text) { reports.push_back(text); });
    }

    // Reads the content and gives the only preset it holds.
    Preset readOne(const QByteArray& content)
    {
        // These checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value. The last line therefore has to handle an empty list itself, where front() would
        // be undefined.
        EXPECT_TRUE(load(write(content)));
        // Nothing clears reports here, so an error left from an earlier load in the same test
        // fails this too.
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(dialog.presets.size(), 1u);
        return dialog.presets.empty() ? Preset() : dialog.presets.front();
    }

    void expectOldListKept() const
    {
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(dialog.presets.size(), 1u);
        EXPECT_EQ(dialog.presets.front().name, QStringLiteral("old"));
    }

    QTemporaryDir dir;
    PresetsUI dialog;
    // Error texts in the order they came; a test that loads in a loop and expects errors has to
    // clear them each time.
    std::vector<QString> reports;
};

TEST_F(PresetFileTest, ReadsPresetsInFileOrder)
{
    ASSERT_TRUE(load(write(listOf(presetOf("First", "<option id=\"kAOS\" value=\"42\"/>")
                                  + "<preset/>"
                                  + presetOf("Third", "<option id=\"kAOI\" value=\"yes\"/>")))));
    EXPECT_TRUE(reports.empty());
    // The root's useStyle "Vyro" gives mode 1.
    EXPECT_EQ(dialog.mode, 1);
    ASSERT_EQ(dialog.presets.size(), 3u);
    EXPECT_EQ(dialog.presets[0].name, QStringLiteral("First"));
    // The preset element carries no version and the list says 1.0, so this value does not come
    // from the file.
    EXPECT_EQ(dialog.presets[0].version, QStringLiteral("1.1"));
    EXPECT_EQ(dialog.presets[0].options.getString(kAOS, {}), QStringLiteral("42"));
    // A preset without a name or children is kept, empty.
    EXPECT_EQ(dialog.presets[1].name, QString());
    EXPECT_TRUE(dialog.presets[1].options.isEmpty());
    EXPECT_EQ(dialog.presets[2].options.getString(kAOI, {}), QStringLiteral("1"));
}

TEST_F(PresetFileTest, DocumentTypeIsOptional)
{
    // Only a missing document type is accepted; one with another name is an error, as the broken
    // documents show.
    const Preset preset = readOne(
        "<preset_list version=\"1.0\" useStyle=\"Vyro\">"
        + presetOf("A", "<option id=\"kAOS\" value=\"9\"/>") + "</preset_list>");
    EXPECT_EQ(preset.options.getInt(kAOS, 0), 9);
}

TEST_F(PresetFileTest, LaterDuplicateOptionWins)
{
    const Preset preset = readOne(listOf(presetOf(
        "A", "<option id=\"kAOS\" value=\"9\"/><option id=\"kAOI\" value=\"yes\"/>"
             "<option id=\"kAOS\" value=\"12\"/>")));
    // Three elements leave two entries: the second kAOS overwrites 9 with 12 in place, so the
    // option keeps its first position in the order.
    ASSERT_EQ(preset.options.entries().size(), 2u);
    EXPECT_EQ(preset.options.entries()[0].code, kAOS);
    EXPECT_EQ(preset.options.getInt(kAOS, 0), 12);
}

TEST_F(PresetFileTest, IgnoresWhatTheLibraryDoesNotKnow)
{
    // Only the last kAOS may survive. A preset inside another element is not a preset, and options
    // count only inside vyro_option. Ids of three or five characters, one with a character outside
    // ASCII, a missing id and the four-letter kRsv are all dropped, as is a note element with a
    // well-formed id.
    const Preset preset = readOne(listOf(
        "<comment><preset name=\"hidden\"/></comment>"
        "<preset name=\"A\">"
        "<unknown_option id=\"1\"><option id=\"kAOA\" value=\"1\"/></unknown_option>"
        "<reserved_option id=\"2\"><option id=\"kAOL\" value=\"2\"/></reserved_option>"
        "<vyro_option id=\"1\">"
        "<option id=\"kAO\" value=\"3\"/><option id=\"kAOSS\" value=\"3\"/>"
        "<option id=\"kAO\xC5\x93\" value=\"3\"/>"
        "<option id=\"kRsv\" value=\"3\"/>"
        "<option value=\"3\"/>"
        "<note id=\"kAOR\" value=\"3\"/>"
        "<option id=\"kAOS\" value=\"9\">ignored text</option>"
        "</vyro_option></preset>"));
    EXPECT_EQ(preset.name, QStringLiteral("A"));
    ASSERT_EQ(preset.options.entries().size(), 1u);
    EXPECT_EQ(preset.options.getInt(kAOS, 0), 9);
}

TEST_F(PresetFileTest, DeeplyNestedUnknownElementsAreSkipped)
{
    // A skip that called itself once per level would risk using up the stack at this depth.
    constexpr int kDepth = 100000;
    QByteArray nested;
    // One level takes 3 + 4 = 7 bytes, so 8 per level avoids any reallocation.
    nested.reserve(kDepth * 8);
    for (int i = 0; i < kDepth; ++i)
        nested += "<x>";
    for (int i = 0; i < kDepth; ++i)
        nested += "</x>";
    // The nest appears both directly in the preset and inside the option group, so skipping has to
    // work at both levels and still find the option that follows.
    const Preset preset = readOne(listOf(
        "<preset name=\"A\">" + nested + "<vyro_option id=\"1\">" + nested
        + "<option id=\"kAOS\" value=\"9\"/></vyro_option></preset>"));
    EXPECT_EQ(preset.options.getInt(kAOS, 0), 9);
}

// Each value of an option is normalised by the option's type; nullopt means nothing stored.
TEST_F(PresetFileTest, ValueNormalisation)
{
    struct Case
    {
        const char* id;
        const char* attribute; // nullptr: no value attribute at all
        // An entry with empty text differs from no entry: kACv stores the first for an empty or
        // absent value, kAOS and kAOI leave the second.
        std::optional<QString> stored;
    };
    // Words are matched without regard to case, and text that is no such word is stored unchanged.
    // The row "e" also fixes the order of the tests: the letter occurs in both true and false, and
    // the result has to be 100.
    const Case cases[] = {
        {"kAOI", "YES", QStringLiteral("1")},
        {"kAOI", "no", QStringLiteral("0")},
        {"kAOI", "True", QStringLiteral("1")},
        {"kAOI", "FALSE", QStringLiteral("0")},
        {"kAOI", "1", QStringLiteral("1")},
        {"kAOI", "0", QStringLiteral("0")},
        {"kAOI", "2", QStringLiteral("2")},
        {"kAOI", "maybe", QStringLiteral("maybe")},
        {"kAOS", "true", QStringLiteral("100")},
        {"kAOS", "no", QStringLiteral("0")},
        {"kAOS", "42", QStringLiteral("42")},
        {"kAOS", "abc", QStringLiteral("abc")},
        // Substring tests: a fragment of the words counts as the word.
        {"kAOS", "e", QStringLiteral("100")},
        {"kAOS", "s/n", QStringLiteral("0")},
        {"kAOS", "", std::nullopt},
        {"kAOS", nullptr, std::nullopt},
        {"kAOI", "", std::nullopt},
        {"kAOI", nullptr, std::nullopt},
        {"kACv", "", QString()},
        {"kACv", nullptr, QString()},
        {"kACv", "yes", QStringLiteral("yes")},
    };
    for (const Case& c : cases) {
        const QByteArray value =
            c.attribute ? QByteArray(" value=\"") + c.attribute + "\"" : QByteArray();
        // Each pass overwrites the same file and replaces the dialog's list, so readOne finds one
        // preset every time.
        const Preset preset = readOne(
            listOf(presetOf("A", QByteArray("<option id=\"") + c.id + "\"" + value + "/>")));
        const OptionEntry* entry = preset.options.find(optionCode(QString::fromLatin1(c.id)));
        const std::string label = std::string(c.id) + " " + (c.attribute ? c.attribute : "(absent)");
        // Has to be fatal: past this point entry and stored are either both set or both empty,
        // which makes the two dereferences below valid.
        ASSERT_EQ(entry != nullptr, c.stored.has_value()) << label;
        if (entry) {
            EXPECT_EQ(entry->value, *c.stored) << label;
        }
        // Without a kAOS entry the conversion falls back to 6, so an empty value must not turn
        // into 0.
        if (QByteArray(c.id) == "kAOS" && !entry) {
            EXPECT_EQ(presetToParams(preset).sharpSigma, 6) << label;
        }
    }
}

TEST_F(PresetFileTest, UnreadablePathsAreReported)
{
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    // The second path exists but is a directory, which cannot be opened as a file.
    for (const QString& path : {missing, dir.path()}) {
        reports.clear();
        // Opening the same path here yields the system's own error text, so the expected message
        // does not depend on platform or language.
        QFile probe(path);
        EXPECT_FALSE(probe.open(QIODevice::ReadOnly | QIODevice::Text));
        EXPECT_FALSE(load(path));
        ASSERT_EQ(reports.size(), 1u) << path.toStdString();
        EXPECT_EQ(reports[0], QStringLiteral("Cannot read file %1:\n%2.").arg(path, probe.errorString()));
        expectOldListKept();
    }
}

TEST_F(PresetFileTest, EmptyPathFailsSilently)
{
    EXPECT_FALSE(load(QString()));
    EXPECT_TRUE(reports.empty());
    expectOldListKept();
}

TEST_F(PresetFileTest, BrokenDocumentsAreReportedWithTheirPosition)
{
    struct Case
    {
        const char* what;
        QByteArray content;
        const char* error; // nullptr: the XML parser's own text
        int modeAfter;     // the root was accepted when this is 1
    };
    // This text is 211 bytes long, so its first half is 105 bytes and ends exactly with the > of
    // the root's start tag. The root is therefore accepted before the input runs out; a shorter
    // body would cut into the tag and change the expected mode.
    const QByteArray good = listOf(presetOf("A", "<option id=\"kAOS\" value=\"9\"/>"));
    const Case cases[] = {
        {"other document type", "<!DOCTYPE other>\n<preset_list version=\"1.0\" useStyle=\"Vyro\"/>",
         "The file is not an 'preset_list' file.", 0},
        {"other root", "<presets version=\"1.0\" useStyle=\"Vyro\"/>",
         "The file is not an 'preset_list' version 1.0 file.", 0},
        {"version 1.1", "<preset_list version=\"1.1\" useStyle=\"Vyro\"/>",
         "The file is not an 'preset_list' version 1.0 file.", 0},
        {"no version", "<preset_list useStyle=\"Vyro\"/>",
         "The file is not an 'preset_list' version 1.0 file.", 0},
        {"empty file", "", "The file is not an 'preset_list' version 1.0 file.", 0},
        {"unknown mode", "<preset_list version=\"1.0\" useStyle=\"Other\"/>",
         "Unsupported mode 'Other'.", 0},
        {"truncated", good.left(good.size() / 2), nullptr, 1},
        {"ends inside a preset", listOf("").replace("</preset_list>", "<preset name=\"A\">"), nullptr, 1},
        {"mismatched tag", listOf("<preset name=\"A\"></presets>"), nullptr, 1},
    };
    for (const Case& c : cases) {
        reports.clear();
        // A 1 left by the previous row would otherwise look like an accepted root.
        dialog.mode = 0;
        // The difference of addresses is the row's index, which holds only while c is a reference
        // into the array.
        const QString path = write(c.content, QStringLiteral("broken%1.xml").arg(&c - cases));
        EXPECT_FALSE(load(path)) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;

        // The path is escaped because characters such as its dot have a meaning in a pattern. The
        // message part may span lines, hence the option.
        const QRegularExpression form(
            QStringLiteral("^Parse error in file %1 at line (\\d+), column (\\d+):\n(.+)$")
                .arg(QRegularExpression::escape(path)),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = form.match(reports[0]);
        ASSERT_TRUE(match.hasMatch()) << c.what << ": " << reports[0].toStdString();
        if (c.error) {
            EXPECT_EQ(match.captured(3), QString::fromLatin1(c.error)) << c.what;
        }
        expectOldListKept();
        // The mode can change although the load fails: it is set once the root is accepted, while
        // the list stays as it was.
        EXPECT_EQ(dialog.mode, c.modeAfter) << c.what;
    }
}

TEST(PresetListReaderTest, ReportsTheParserPosition)
{
    QByteArray content = listOf(presetOf("A", "<option id=\"kAOS\" value=\"9\">"));
    QBuffer buffer(&content);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const PresetsUI ui;
    PresetListReader reader(ui.optionLibrary());
    PresetList list;
    int32_t mode = 0;
    EXPECT_FALSE(reader.read(&buffer, list, mode, false, 0));
    EXPECT_EQ(mode, 1);
    EXPECT_GT(reader.lineNumber(), 3);
    EXPECT_FALSE(reader.errorString().isEmpty());
}

TEST(PresetListReaderTest, UnknownModeFallsBackWhenAccepted)
{
    QByteArray content = "<preset_list version=\"1.0\" useStyle=\"Other\"><preset name=\"A\"/></preset_list>";
    QBuffer buffer(&content);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const PresetsUI ui;
    PresetListReader reader(ui.optionLibrary());
    // Starts with two presets, so a size of 1 afterwards proves that the list was replaced and not
    // extended.
    PresetList list(2);
    int32_t mode = 0;
    EXPECT_TRUE(reader.read(&buffer, list, mode, true, 7));
    // The fallback passed to read, not a number derived from "Other".
    EXPECT_EQ(mode, 7);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("A"));
}

} // namespace
