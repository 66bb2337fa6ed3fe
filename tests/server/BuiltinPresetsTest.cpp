/*
 * Checks the compiled-in preset list at three levels: the stored resource bytes, the raw option
 * strings in its XML, and the FilterParams records that presetToParams builds. The raw strings
 * come from a separate XML reader, so the range and option-set tests see the text before the
 * loader has converted it. builtinPresets() registers the resource, so a test that opens the
 * resource path itself has to call it first. The remaining tests give loadBuiltinPresets unusable
 * files and expect a single default preset, or read the list from eight threads at once.
 */
#include "server/paramvalues.h"
#include "server/presets/presets.h"

#include "PresetTestSupport.h"
#include "StartTogether.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

using namespace Kesto;
using namespace Kesto::XmlTools;
using Kesto::Testing::differingFields;

namespace {

const QString kBuiltin = QStringLiteral(":/presets/builtin");

// Order matters: the test compares by index, and the choice string puts "Custom" in front, so the
// preset at index 0 is choice 1. The 51 plain names come first, then the 16 that end in " *".
const char* const kNames[] = {
    "Kesto Default", "Kesto Afterglow", "Kesto Aureole",
    "Kesto Bright Vyro Lines", "Kesto Color Drawing", "Kesto Colored Pencils",
    "Kesto Crystal", "Kesto Dazzle", "Kesto Delicate Style",
    "Kesto Drawing", "Kesto Eclipse", "Kesto Elastic",
    "Kesto Empire", "Kesto Enigma", "Kesto Esquisse",
    "Kesto Evening Dream", "Kesto Extraordinary", "Kesto Fantastic",
    "Kesto Featheredge", "Kesto Festive Lights", "Kesto Flash",
    "Kesto Floodlight", "Kesto Galaxy", "Kesto Glance",
    "Kesto Glare", "Kesto Grunge", "Kesto Holiday",
    "Kesto Illumination", "Kesto Impressive", "Kesto Incandescence",
    "Kesto Iridescence", "Kesto Luminous", "Kesto Magic",
    "Kesto Meteor", "Kesto Plasma Lines", "Kesto Plastic Planet",
    "Kesto Poster", "Kesto Rainbow", "Kesto Sharp Lines",
    "Kesto Silver", "Kesto Sketchbook", "Kesto Soft Glow",
    "Kesto Soft Rays", "Kesto Softbox", "Kesto Solid",
    "Kesto Specular", "Kesto Strong Glow", "Kesto Vampire's Kiss",
    "Kesto White Light", "Kesto Wind", "Kesto Xmas Lights",
    "Kesto Antique *", "Kesto Apricot *", "Kesto Blue Ink *",
    "Kesto Curly *", "Kesto Electric *", "Kesto Emerald Glow *",
    "Kesto Green Noise *", "Kesto Illusion *", "Kesto Mint Glow *",
    "Kesto Misty Mist *", "Kesto Phantom *", "Kesto Purple *",
    "Kesto Spring Green *", "Kesto Vintage *", "Kesto Violet Haze *",
    "Kesto Waves *",
};

// The raw option values of every preset in the compiled-in file, as written there.
using RawPreset = QMap<QString, QString>;

// Keeps the presets in file order, which is why the result is a vector of pairs; only the options
// inside a preset are keyed by id. If an id were repeated within a preset, the later value would
// replace the earlier one.
std::vector<std::pair<QString, RawPreset>> rawBuiltinList()
{
    builtinPresets(); // registers the resource
    QFile file(kBuiltin);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<std::pair<QString, RawPreset>> list;
    while (!xml.atEnd()) {
        // End tags can be ignored because an option belongs to the preset opened last. That relies
        // on a preset element coming before the first option, as list.back() needs an entry.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("preset"))
            list.emplace_back(xml.attributes().value(QLatin1String("name")).toString(), RawPreset());
        else if (xml.name() == QLatin1String("option"))
            list.back().second.insert(xml.attributes().value(QLatin1String("id")).toString(),
                                      xml.attributes().value(QLatin1String("value")).toString());
    }
    // atEnd() also turns true on a parse error, so without this check broken XML would look like a
    // shorter list.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return list;
}

TEST(BuiltinPresetsTest, SixtySevenNamedPresetsInOrder)
{
    const PresetList& list = builtinPresets();
    // Must stop the test on a mismatch, because the loop indexes kNames by the list's size.
    ASSERT_EQ(list.size(), std::size(kNames));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, QString::fromUtf8(kNames[i])) << i;
        EXPECT_EQ(list[i].version, QStringLiteral("1.1"));
    }
    // Compares addresses: a second call has to return the same object, not an equal copy.
    EXPECT_EQ(&builtinPresets(), &list);

    PresetsUI ui;
    // The same resource must also load through the general loader; the callback turns a reported
    // error into a test failure.
    ASSERT_TRUE(loadPresetList(ui, kBuiltin, [](QWidget*, const QString& text) {
        ADD_FAILURE() << text.toStdString();
    }));
    EXPECT_EQ(ui.mode, 1);
    EXPECT_EQ(ui.presets.size(), 67u);
}

TEST(BuiltinPresetsTest, StoredInTheZlibForm)
{
    builtinPresets();
    const QResource resource(kBuiltin);
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::ZlibCompression);
    // The zlib form: a big-endian length of the XML, then the zlib stream.
    const QByteArray stored(reinterpret_cast<const char*>(resource.data()), int(resource.size()));
    const QByteArray xml = resource.uncompressedData();
    // Guards the four byte reads below.
    ASSERT_GT(stored.size(), 6);
    // The quint8 step stops sign extension where char is signed: a byte 0x90 would otherwise widen
    // to 0xFFFFFF90 and spoil the higher bits. For example, the bytes 00 01 02 03 give 0x00010203,
    // which is 66051.
    const quint32 length = (quint32(quint8(stored[0])) << 24) | (quint32(quint8(stored[1])) << 16)
        | (quint32(quint8(stored[2])) << 8) | quint32(quint8(stored[3]));
    EXPECT_EQ(length, quint32(xml.size()));
    // qUncompress expects the same four-byte length in front of the stream, so the stored bytes go
    // in unchanged.
    EXPECT_EQ(qUncompress(stored), xml);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE preset_list>\n"
                               "<preset_list version=\"1.0\" useStyle=\"Vyro\">"));
}

TEST(BuiltinPresetsTest, ChoiceString)
{
    const std::string choices = presetChoiceString(builtinPresets());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(choices.rfind("Custom|Kesto Default|Kesto Afterglow|", 0), 0u);
    // "Custom" and 67 presets make 68 entries, hence 67 separators.
    EXPECT_EQ(std::count(choices.begin(), choices.end(), '|'), 67);
    EXPECT_NE(choices.find("|Kesto Vampire's Kiss|"), std::string::npos);
    // The expected ending is 14 characters long with its separator, and matching it at the very
    // end also shows that no separator trails the last name.
    EXPECT_EQ(choices.substr(choices.size() - 14), "|Kesto Waves *");
}

TEST(BuiltinPresetsTest, FirstPresetIsTheRecordDefaults)
{
    // Ties the first preset to a default-constructed FilterParams: changing a default in one place
    // means changing the other too.
    const FilterParams params = presetToParams(builtinPresets().front());
    const std::vector<std::string> diff = differingFields(params, FilterParams{});
    EXPECT_TRUE(diff.empty()) << "first differing field: " << (diff.empty() ? "" : diff[0]);
}

TEST(BuiltinPresetsTest, RawValuesAreInRange)
{
    const std::set<QString> flags = {"kAOI", "kATI", "kACi"};
    // Both limits are inclusive and apply to the numbers as written in the XML, before any
    // conversion.
    const QMap<QString, std::pair<int, int>> ranges = {
        {"kAOS", {1, 100}},    {"kAOA", {0, 100}},    {"kAOp", {0, 100}},    {"kAOL", {0, 100}},
        {"kAOR", {2, 25}},     {"kAOd", {0, 100}},    {"kATS", {1, 100}},    {"kATA", {0, 100}},
        {"kATL", {0, 100}},    {"kATR", {2, 25}},     {"kATd", {0, 100}},    {"kABr", {-100, 100}},
        {"kACn", {-100, 100}}, {"kASt", {-100, 100}}, {"kACz", {1, 100}},    {"kAWS", {-180, 180}},
        {"kABS", {-180, 180}}, {"kASH", {-180, 180}}, {"kANA", {0, 100}},    {"kANS", {0, 100}},
        {"kANG", {-90, 90}},   {"kADR", {0, 100}},    {"kADW", {5, 100}},    {"kADS", {0, 9999}},
    };
    // "RGB(255/170/127)" captures 255, 170 and 127. The pattern takes digits only, so a minus sign
    // already fails the match and just the upper limit is left to test.
    const QRegularExpression colour(QStringLiteral("^RGB\\((\\d+)/(\\d+)/(\\d+)\\)$"));
    for (const auto& [name, raw] : rawBuiltinList()) {
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            const std::string where = name.toStdString() + " " + it.key().toStdString() + "="
                + it.value().toStdString();
            if (flags.count(it.key())) {
                EXPECT_TRUE(it.value() == "yes" || it.value() == "no") << where;
            } else if (it.key() == "kACv") {
                const QRegularExpressionMatch match = colour.match(it.value());
                ASSERT_TRUE(match.hasMatch()) << where;
                for (int i = 1; i <= 3; ++i)
                    EXPECT_LE(match.captured(i).toInt(), 255) << where;
            } else {
                // An id that is neither a flag, nor kACv, nor in the table ends the test here, so
                // a new numeric option needs a row in ranges.
                ASSERT_TRUE(ranges.contains(it.key())) << where;
                bool ok = false;
                const int value = it.value().toInt(&ok);
                // toInt() gives 0 for text that is no number, and 0 lies inside many of the
                // ranges, so the flag has to be checked separately.
                EXPECT_TRUE(ok) << where;
                EXPECT_GE(value, ranges[it.key()].first) << where;
                EXPECT_LE(value, ranges[it.key()].second) << where;
            }
        }
    }
}

TEST(BuiltinPresetsTest, OptionSets)
{
    // These 24 codes are required in every preset. kAOp is optional, and the three kAD codes
    // belong only to the presets named in deformed.
    const QStringList base = QStringLiteral("kAOS kAOA kAOL kAOR kAOI kAOd kATS kATA kATL kATR kATI "
                                            "kATd kABr kACn kASt kACi kACz kACv kAWS kABS kASH kANA "
                                            "kANS kANG")
                                 .split(' ');
    const std::set<QString> deformed = {"Kesto Curly *", "Kesto Electric *", "Kesto Illusion *",
                                        "Kesto Phantom *", "Kesto Waves *"};
    int withSaturation = 0;
    for (const auto& [name, raw] : rawBuiltinList()) {
        for (const QString& code : base)
            EXPECT_TRUE(raw.contains(code)) << name.toStdString() << " lacks " << code.toStdString();
        if (raw.contains("kAOp"))
            ++withSaturation;
        const bool deforms = deformed.count(name) > 0;
        // Comparing with deforms works both ways: a deformed preset needs all three codes, and any
        // other preset must have none.
        for (const char* code : {"kADR", "kADW", "kADS"})
            EXPECT_EQ(raw.contains(code), deforms) << name.toStdString() << " " << code;
        if (deforms) {
            // Stricter than the range table, which also admits 0 for kADR.
            EXPECT_GE(raw.value("kADR").toInt(), 1) << name.toStdString();
        }
        // Together with the presence checks, the exact count rules out unexpected ids. A preset
        // has 24 options, 25 with kAOp, 27 when deformed, and 28 with both.
        EXPECT_EQ(raw.size(), base.size() + (raw.contains("kAOp") ? 1 : 0) + (deforms ? 3 : 0))
            << name.toStdString();
    }
    EXPECT_EQ(withSaturation, 29);
    EXPECT_TRUE(rawBuiltinList().front().second.contains("kAOp"));
}

TEST(BuiltinPresetsTest, GivenRowsReadBackExactly)
{
    // Only the "Kesto Default" row is complete; the others list a selection, and options they
    // leave out are not compared.
    const QMap<QString, RawPreset> given = {
        {"Kesto Default",
         {{"kAOS", "6"},    {"kAOA", "25"},  {"kAOp", "20"}, {"kAOL", "15"}, {"kAOR", "5"},
          {"kAOI", "no"},   {"kAOd", "10"},  {"kATS", "20"}, {"kATA", "25"}, {"kATL", "10"},
          {"kATR", "3"},    {"kATI", "no"},  {"kATd", "15"}, {"kABr", "0"},  {"kACn", "0"},
          {"kASt", "0"},    {"kACi", "no"},  {"kACz", "50"}, {"kACv", "RGB(255/255/0)"},
          {"kAWS", "0"},    {"kABS", "0"},   {"kASH", "0"},  {"kANA", "0"},  {"kANS", "20"},
          {"kANG", "-45"}}},
        {"Kesto Drawing",
         {{"kAOI", "yes"}, {"kATI", "yes"}, {"kAOS", "85"}, {"kAOA", "20"}, {"kAOL", "40"},
          {"kAOR", "2"},   {"kATS", "1"},   {"kATA", "90"}, {"kATL", "35"}, {"kATR", "2"},
          {"kATd", "23"},  {"kACn", "10"},  {"kASt", "30"}, {"kANA", "100"}, {"kANS", "100"},
          {"kANG", "33"}}},
        {"Kesto Antique *",
         {{"kACi", "yes"}, {"kACz", "74"}, {"kACv", "RGB(255/170/127)"}, {"kABr", "-15"},
          {"kACn", "29"}, {"kASt", "17"}}},
        {"Kesto Curly *", {{"kADR", "93"}, {"kADW", "18"}, {"kADS", "0"}}},
        {"Kesto Green Noise *",
         {{"kACi", "yes"}, {"kACv", "RGB(0/255/255)"}, {"kACz", "26"}, {"kAWS", "-16"},
          {"kABS", "-112"}, {"kASH", "-27"}, {"kANA", "65"}}},
    };
    const auto list = rawBuiltinList();
    for (auto preset = given.begin(); preset != given.end(); ++preset) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const auto& entry) { return entry.first == preset.key(); });
        // Has to stop the test, since found is dereferenced below.
        ASSERT_NE(found, list.end()) << preset.key().toStdString();
        for (auto option = preset->begin(); option != preset->end(); ++option) {
            // An option the preset lacks reads as an empty string, which equals none of the
            // expected texts, so it fails just like a wrong value.
            EXPECT_EQ(found->second.value(option.key()), option.value())
                << preset.key().toStdString() << " " << option.key().toStdString();
        }
    }
    // Checks the table above, not the loaded list: a dropped entry or a repeated id would leave
    // fewer than the 24 common codes plus kAOp.
    EXPECT_EQ(given.value("Kesto Default").size(), 25);
}

TEST(BuiltinPresetsTest, EveryPresetGivesItsOwnPicture)
{
    const PresetList& list = builtinPresets();
    std::vector<FilterParams> records;
    for (const Preset& preset : list)
        records.push_back(presetToParams(preset));
    // Starting j at i + 1 compares each pair once, 67 * 66 / 2 = 2211 pairs for the full list. The
    // comparison is of parameter records; nothing is rendered.
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = i + 1; j < records.size(); ++j) {
            EXPECT_FALSE(sameParams(records[i], records[j]))
                << list[i].name.toStdString() << " and " << list[j].name.toStdString();
        }
    }
}

class FallbackTest : public ::testing::Test
{
protected:
    // Each call overwrites the same list.xml, so a returned path holds its content only until the
    // next call. The QFile closes as the function returns, which flushes the bytes before the
    // loader opens the file.
    QString write(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("list.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(FallbackTest, UnusableListGivesOneDefaultPreset)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"corrupt", "<?xml version=\"1.0\"?><preset_list version=\"1.0\" useStyle=\"Vyro\"><preset"},
        {"other mode", "<preset_list version=\"1.0\" useStyle=\"Other\"/>"},
        {"no presets", "<preset_list version=\"1.0\" useStyle=\"Vyro\"/>"},
    };
    for (const auto& [what, content] : cases) {
        std::vector<QString> reports;
        // The callback collects the error texts, so the number of reports can be checked for each
        // case.
        const PresetList list = loadBuiltinPresets(
            write(content), [&](QWidget*, const QString& text) { reports.push_back(text); });
        ASSERT_EQ(list.size(), 1u) << what;
        EXPECT_EQ(list[0].name, QStringLiteral("Default")) << what;
        // The fallback is named "Default", not "Kesto Default", yet must convert to the same
        // default record.
        EXPECT_TRUE(differingFields(presetToParams(list[0]), FilterParams{}).empty()) << what;
        EXPECT_EQ(presetChoiceString(list), "Custom|Default") << what;
        // A well-formed list without presets falls back silently, while the other two cases report
        // once each. Wrapping what in a QByteArray compares the text; two plain char pointers
        // would compare addresses.
        EXPECT_EQ(reports.size(), QByteArray(what) == "no presets" ? 0u : 1u) << what;
    }

    std::vector<QString> reports;
    // A file that does not exist is reported once, like a corrupt one.
    const PresetList missing = loadBuiltinPresets(
        dir.filePath(QStringLiteral("missing")),
        [&](QWidget*, const QString& text) { reports.push_back(text); });
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(reports.size(), 1u);
}

struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// The message handler is a plain function pointer and cannot capture, so it records into these
// globals. The mutex is there because messages can come from any thread.
std::mutex loggedMutex;
std::vector<LoggedMessage> logged;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard<std::mutex> lock(loggedMutex);
    // The category is copied into a QString, so the entry does not depend on the context once the
    // handler returns.
    logged.push_back({type, QString::fromLatin1(context.category), text});
}

// Where nobody can answer a modal box, the failure is logged as critical in "default".
TEST_F(FallbackTest, FailureIsLoggedWhereNoBoxCanBeShown)
{
    // Lives as long as the process, as the server's does: tearing the offscreen platform
    // down leaks inside Qt, which the leak checker would blame on this test.
    static int argc = 1;
    // QApplication keeps referring to argc and argv after its constructor, so they are static like
    // the application itself.
    static char name[] = "presets";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    ASSERT_TRUE(app);
    // The platform is not chosen here, so the test run has to select offscreen.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const QString path = write("<preset_list version=\"1.1\"/>");

    // Loads once from a thread other than the one that made the QApplication, then once from that
    // thread itself. Each pass must log exactly one message, so logged is cleared first.
    for (const bool onWorker : {true, false}) {
        logged.clear();
        QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        PresetList list;
        if (onWorker) {
            std::thread worker([&] { list = loadBuiltinPresets(path); });
            // The join comes before logged and list are read, so the checks below need no lock.
            worker.join();
        } else {
            list = loadBuiltinPresets(path);
        }
        // Restored before the checks, so that a failing ASSERT cannot leave the recording handler
        // installed for later tests.
        qInstallMessageHandler(previous);

        EXPECT_EQ(list.size(), 1u);
        ASSERT_EQ(logged.size(), 1u) << onWorker;
        EXPECT_EQ(logged[0].type, QtCriticalMsg);
        EXPECT_EQ(logged[0].category, QStringLiteral("default"));
        EXPECT_TRUE(logged[0].text.startsWith(QStringLiteral("Parse error in file ") + path))
            << logged[0].text.toStdString();
        // A message box still alive, even a hidden one, would be listed here.
        EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    }
}

// The list is built once per process, so the threads compete to build it only if no earlier test
// in the same process has called builtinPresets(). After such a call this checks just concurrent
// reading.
TEST(BuiltinPresetsThreadsTest, FirstUseFromEightThreadsBuildsOneList)
{
    constexpr int kThreads = 8;
    // Each thread writes only the slot of its own index, so the arrays need no lock. The checks
    // below count on startTogether() returning after all the threads are done.
    const PresetList* seen[kThreads] = {};
    size_t sizes[kThreads] = {};
    Kesto::Testing::startTogether(kThreads, [&](int i) {
        const PresetList& list = builtinPresets();
        seen[i] = &list;
        sizes[i] = list.size();
        // Every thread reads the shared names, as the dispatcher and renders do.
        presetChoiceString(list);
    });
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(sizes[i], 67u);
    }
}

} // namespace
