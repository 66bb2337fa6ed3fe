// Every text the code marks for translation has a finished translation in every language.
// lupdate runs over the source folders into scratch copies of the .ts files; anything it
// leaves unfinished (a new text) or marks vanished or obsolete (a translated text the
// code no longer has) fails, named by language and source text.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// One message element of a .ts file, together with the name of the context it stands in.
struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // empty when finished
};

struct TsFile
{
    QString language; // the TS element's attribute
    std::vector<Message> messages;
    // Stays empty when the file was opened and parsed to its end; callers check it before they use
    // the messages.
    QString error;
};

// Walks the file once and acts on start elements only. A file that cannot be opened returns at
// once with its error; a parse error ends the loop and is reported along with the messages read so
// far.
TsFile readTs(const QString& path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = file.errorString();
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("name")) {
            // The context name comes once, ahead of its messages, so it is kept and copied into
            // each message until the next name.
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting from a fresh record keeps the comment of one message from passing to the
            // next, since the comment element is optional.
            message = Message{context, {}, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            // The message is stored at its translation element, so source and comment must come
            // before it, as they do in .ts files.
            ts.messages.push_back(message);
        }
    }
    if (xml.hasError())
        ts.error = xml.errorString();
    return ts;
}

QStringList splitList(const char* list)
{
    // Empty parts are dropped, so an empty list gives no entries and a trailing comma adds none.
    return QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The %1..%99 markers of a text, sorted and once each: a translation may reorder them,
// not drop one.
std::set<std::string> placeholders(const QString& text)
{
    // "%1 of %2" and "%2: %1, %1" both give the set of %1 and %2, so neither order nor repetition
    // matters. The first digit cannot be zero, and at most two digits are taken.
    static const QRegularExpression marker(QStringLiteral("%[1-9][0-9]?"));
    std::set<std::string> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured().toStdString());
    return found;
}

// Builds a text such as: de: Dialog "Open" [menu]. The bracketed part appears only when the
// message has a comment.
std::string describe(const QString& code, const Message& m)
{
    QString where = m.context + QStringLiteral(" \"") + m.source + QLatin1Char('"');
    if (!m.comment.isEmpty())
        where += QStringLiteral(" [") + m.comment + QLatin1Char(']');
    return (code + QStringLiteral(": ") + where).toStdString();
}

// One group of .ts files: the start of their names, before the underscore and language code, and
// the comma-separated source folders their texts come from.
struct TranslationSet
{
    const char* base;
    const char* folders;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter;
// it has to stay in the namespace of TranslationSet.
void PrintTo(const TranslationSet& set, std::ostream* out)
{
    *out << set.base << " from " << set.folders;
}

class TranslationsCompleteTest : public ::testing::TestWithParam<TranslationSet>
{};

TEST_P(TranslationsCompleteTest, EveryTextTranslatedInEveryLanguage)
{
    const TranslationSet set = GetParam();
    const QDir sourceRoot(QStringLiteral(VYRO_SOURCE_DIR));
    const QDir tsDir(QStringLiteral(VYRO_TS_DIR));
    const QStringList codes = splitList(VYRO_LANGUAGE_CODES);
    // The number is fixed, so adding or removing a language code also means changing it here.
    ASSERT_EQ(codes.size(), 9);

    QStringList folders;
    for (const QString& folder : splitList(set.folders)) {
        // Folders that do not exist are left out, so the list can end up empty even when the set
        // names some.
        if (sourceRoot.exists(folder))
            folders << sourceRoot.filePath(folder);
    }

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QStringList copies;
    for (const QString& code : codes) {
        const QString name = QString::fromLatin1(set.base) + QLatin1Char('_') + code
            + QStringLiteral(".ts");
        const QString copy = QDir(scratch.path()).filePath(name);
        ASSERT_TRUE(QFile::copy(tsDir.filePath(name), copy)) << name.toStdString();
        // Copies are added in the order of the codes; the loop that reads them pairs the two lists
        // by index.
        copies << copy;
    }

    // Without a folder there is nothing to scan; the files must then hold no message.
    if (!folders.isEmpty()) {
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // The folders must come before -ts, because lupdate takes the names after it as
        // translation files. It updates those files in place.
        lupdate.start(QStringLiteral(VYRO_LUPDATE),
                      QStringList{QStringLiteral("-locations"), QStringLiteral("none")} + folders
                          + QStringList{QStringLiteral("-ts")} + copies);
        // The limit is two minutes. The wait also fails when the program could not be started.
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(lupdate.readAll());
        // The exit status is checked first because the exit code means nothing after a crash.
        ASSERT_EQ(lupdate.exitStatus(), QProcess::NormalExit) << output.toStdString();
        ASSERT_EQ(lupdate.exitCode(), 0) << output.toStdString();
    }

    // -1 means that no language has been counted yet; zero is a valid count. The first language
    // sets the number the others must match.
    int sourceTexts = -1;
    for (int i = 0; i < codes.size(); ++i) {
        const QString& code = codes[i];
        const TsFile ts = readTs(copies[i]);
        ASSERT_TRUE(ts.error.isEmpty()) << code.toStdString() << ": " << ts.error.toStdString();

        int current = 0;
        for (const Message& m : ts.messages) {
            if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete")) {
                ADD_FAILURE() << describe(code, m) << " is translated but no longer in the code";
                continue;
            }
            // Unfinished texts are counted too, so a missing translation is reported once and does
            // not also upset the comparison of counts. Vanished and obsolete ones were skipped
            // above.
            ++current;
            if (m.type == QLatin1String("unfinished") || m.translation.isEmpty()) {
                ADD_FAILURE() << describe(code, m) << " has no finished translation";
                continue;
            }
            // English keeps the source texts.
            if (code == QLatin1String("en")) {
                EXPECT_EQ(m.translation, m.source) << describe(code, m);
            }
            EXPECT_EQ(placeholders(m.translation), placeholders(m.source))
                << describe(code, m) << " -> \"" << m.translation.toStdString() << '"';
        }
        // Every language holds the same texts.
        if (sourceTexts < 0)
            sourceTexts = current;
        EXPECT_EQ(current, sourceTexts) << code.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, TranslationsCompleteTest,
                         ::testing::Values(TranslationSet{"vyro_for_ae", VYRO_APP_TEXT_DIRS},
                                           TranslationSet{"kestolib", VYRO_LIB_TEXT_DIRS}),
                         [](const ::testing::TestParamInfo<TranslationSet>& info) {
                             // The base becomes the end of the test's name, where GoogleTest
                             // allows only letters, digits and underscores.
                             return std::string(info.param.base);
                         });

} // namespace
