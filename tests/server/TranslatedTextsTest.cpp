// The render server's texts in the user's language: the definitions the dispatcher sends
// after a language switch, and the about box, grabbed offscreen into PNG files in the
// build tree (about_<code>.png) for a developer to look at.

#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/ParamTree.h"
#include "framework/Logger.h"
#include "framework/application.h"
#include "gui/KestoMessageBox.h"
#include "server/brokerholder.h"
#include "server/dialog.h"
#include "server/dispatcher.h"
#include "server/servermain.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

using namespace Kesto;

namespace {

// One application object per process, made as the render server makes it, with its
// settings and logs in a scratch home so that a stored language cannot leak in or out.
class ServerApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString dir = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(dir);
            ::setenv(name, dir.toLocal8Bit().constData(), 1);
        }
        ::unsetenv("KESTO_LOG_RULES");
        Logger::setLogFilePath("");
        ensureApplication();
        ASSERT_NE(qobject_cast<KestoApplication*>(QCoreApplication::instance()), nullptr);
    }

private:
    QTemporaryDir home;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerApplication);

KestoApplication& application()
{
    return *qobject_cast<KestoApplication*>(QCoreApplication::instance());
}

// The definitions text the dispatcher answers M2S_ParamsSetup with, as a tree.
VRPC::ParamTree sentDefinitions()
{
    std::mutex mutex;
    std::string text;
    int32_t type = 0;
    setReplySinkForTesting([&](int32_t t, uint64_t, const VRPC::Payload& bytes) {
        std::lock_guard lock(mutex);
        type = t;
        text.assign(bytes.begin(), bytes.end());
    });
    VRPC::Message msg;
    msg.type = VRPC::M2S_ParamsSetup;
    msg.replyTo = 1;
    msg.extra = VRPC::make_params_setup(3);
    msg.xlen = int32_t(msg.extra.size());
    vrpc_dispatcher(msg);
    setReplySinkForTesting({});
    std::lock_guard lock(mutex);
    EXPECT_EQ(type, VRPC::S2M_ParamStr);
    return VRPC::deserialize(text);
}

std::map<int32_t, VRPC::ParamTree> definitionsById(const VRPC::ParamTree& tree)
{
    std::map<int32_t, VRPC::ParamTree> nodes;
    for (const auto& child : tree)
        nodes[child.second.get<int32_t>("id", -1)] = child.second;
    return nodes;
}

TEST(TranslatedTextsTest, DefinitionsCarryTheNamesOfTheChosenLanguage)
{
    struct Case
    {
        const char* language;
        int32_t id;
        const char* name;
    };
    // Ids 4 and 13 share a source text and differ by disambiguation; 26 and 35 likewise.
    const Case cases[] = {
        {"de", 1, "Vorgabe"},
        {"de", 4, "Schärfe-Sigma"},
        {"de", 13, "Schärfe-Sigma"},
        {"de", 19, "Korrektur"},
        {"de", 20, "Helligkeit"},
        {"de", 26, "Stärke"},
        {"de", 35, "Menge"},
        {"de", 41, "Wellenlänge"},
        {"ru", 2, "Основные"},
        {"ru", 11, "Дополнительные"},
        {"ru", 22, "Насыщенность"},
        {"ru", 26, "Сила"},
        {"ru", 27, "Цвет"},
        {"ru", 35, "Количество"},
        {"ru", 42, "Начальное число"},
        {"jp", 7, "暗部レベル"},
        {"jp", 20, "明るさ"},
        {"jp", 26, "適用量"},
        {"jp", 30, "ハイライトの色相シフト"},
        {"jp", 34, "ノイズ"},
        {"jp", 37, "角度"},
        {"en", 19, "Correction"},
        {"en", 26, "Amount"},
    };
    struct Whole
    {
        const char* language;
        const char* seedCaption; // the button's caption: "Random Seed" translated
        const char* custom;      // the first preset choice
    };
    const Whole wholes[] = {
        {"de", "Zufallsstartwert", "Benutzerdefiniert"},
        {"ru", "Начальное число", "Пользовательский"},
        {"jp", "ランダムシード", "カスタム"},
        {"en", "Random Seed", "Custom"},
    };

    for (const Whole& whole : wholes) {
        application().switchLanguage(QString::fromLatin1(whole.language));
        ASSERT_EQ(application().language(), QString::fromLatin1(whole.language));
        const auto nodes = definitionsById(sentDefinitions());
        ASSERT_EQ(nodes.size(), 44u) << whole.language;

        for (const Case& c : cases) {
            if (std::string(c.language) != whole.language)
                continue;
            EXPECT_EQ(nodes.at(c.id).get<std::string>("name"), c.name)
                << c.language << " id " << c.id;
        }
        EXPECT_EQ(nodes.at(43).get<std::string>("name"), "") << whole.language;
        EXPECT_EQ(nodes.at(43).get<std::string>("caption"), whole.seedCaption) << whole.language;
        const std::string choices = nodes.at(1).get<std::string>("values");
        EXPECT_EQ(choices.substr(0, choices.find('|')), whole.custom) << whole.language;
        // Preset names are the presets' own, in every language.
        EXPECT_NE(choices.find("|Kesto Default|"), std::string::npos) << whole.language;
    }
}

// Without fonts for these scripts the boxes would show empty squares.
TEST(TranslatedTextsTest, FontsCoverCyrillicJapaneseAndChinese)
{
    const QFontDatabase fonts;
    for (const auto system : {QFontDatabase::Cyrillic, QFontDatabase::Japanese,
                              QFontDatabase::SimplifiedChinese}) {
        EXPECT_FALSE(fonts.families(system).isEmpty())
            << QFontDatabase::writingSystemName(system).toStdString()
            << ": install fonts-dejavu-core and fonts-noto-cjk (scripts/deps.sh)";
    }
    // The default font of the render server's widgets draws every letter of the texts,
    // through the toolkit's font fallback.
    const QFontMetrics metrics(QApplication::font());
    for (const char* text : {"Версия", "バージョン", "版本"}) {
        for (const QChar c : QString::fromUtf8(text))
            EXPECT_TRUE(metrics.inFont(c)) << text;
    }
}

TEST(TranslatedTextsTest, AboutBoxSpeaksTheChosenLanguage)
{
    struct Case
    {
        const char* language;
        const char* versionLine;
    };
    const Case cases[] = {
        {"de", "Version 1.3.153.28371 plugin"},
        {"ru", "Версия 1.3.153.28371 plugin"},
        {"jp", "バージョン 1.3.153.28371 plugin"},
    };
    const QDir grabDir(QStringLiteral(VYRO_ABOUT_GRAB_DIR));
    ASSERT_TRUE(grabDir.mkpath(QStringLiteral(".")));

    for (const Case& c : cases) {
        application().switchLanguage(QString::fromLatin1(c.language));
        QString text;
        bool grabbed = false;
        // Reads the box once it is open, grabs it and closes it.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = qobject_cast<GUI::KestoMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            text = box->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
            grabbed = box->grab().save(grabDir.filePath(
                QStringLiteral("about_%1.png").arg(QString::fromLatin1(c.language))));
            box->reject();
        });
        probe.start(20);
        showAboutBox();
        probe.stop();

        EXPECT_EQ(text, QStringLiteral("Vyro Video\n") + QString::fromUtf8(c.versionLine))
            << c.language;
        EXPECT_TRUE(grabbed) << c.language;
    }
}

} // namespace
