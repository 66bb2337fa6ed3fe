/*
 * Checks how settings paths are built and how reads and writes pass through the adapter to a real
 * QSettings. The path tests use views without a store; the store tests use a fixture with an INI
 * file in a temporary directory. A group view turns its group and a key into one full key, the
 * adapter hands that to QSettings, and the modified flag is followed from a change to the next
 * sync.
 */
#include "framework/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace {

TEST(Settings, TrimSlashes)
{
    // Slashes go from both ends, however many there are, while inner ones stay: "//a//b//" becomes
    // "a//b".
    const std::pair<const char *, const char *> cases[] = {
        {"/a/b/", "a/b"}, {"///", ""}, {"/", ""}, {"", ""}, {"a", "a"}, {"//a//b//", "a//b"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(Kesto::trimSlashes(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(Settings, GroupViewKeys)
{
    struct Case {
        const char *group;
        const char *key;
        const char *groupPath;
        const char *prefix;
        const char *fullKey;
    };
    // Group and key are both trimmed before they are joined: "/a/b/" gives the prefix "a/b/", and
    // "/c/" adds "c". An empty group has no prefix at all, not a lone slash, and the key "/" trims
    // to nothing, leaving "a/".
    const Case cases[] = {
        {"/a/b/", "/c/", "a/b", "a/b/", "a/b/c"},
        {"", "UIScale", "", "", "UIScale"},
        {"///", "x", "", "", "x"},
        {"a", "/", "a", "a/", "a/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        const Kesto::SettingsGroupRO view(nullptr, QString::fromLatin1(c.group));
        EXPECT_EQ(view.groupPath(), QString::fromLatin1(c.groupPath));
        EXPECT_EQ(view.prefix(), QString::fromLatin1(c.prefix));
        EXPECT_EQ(view.fullKey(QString::fromLatin1(c.key)), QString::fromLatin1(c.fullKey));
    }
}

TEST(Settings, ArrayIndexJoinsThePrefixOnlyAboveZeroInArrayMode)
{
    // Index 0 leaves the prefix at "list/", index 3 makes it "list/3/", and endArray takes the
    // index out again.
    Kesto::SettingsGroupRO view(nullptr, QStringLiteral("list"));
    view.setArrayIndex(0);
    EXPECT_EQ(view.prefix(), QStringLiteral("list/"));
    view.setArrayIndex(3);
    EXPECT_EQ(view.fullKey(QStringLiteral("name")), QStringLiteral("list/3/name"));
    view.endArray();
    EXPECT_EQ(view.prefix(), QStringLiteral("list/"));
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QTemporaryDir tmp;
    // The members depend on this order: the file path needs the directory, and the adapter points
    // at the store. Destruction runs backwards, so the store is gone before its directory is
    // removed.
    QSettings store{tmp.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
    Kesto::TSettings<QSettings> settings{&store};
};

TEST_F(SettingsStore, ViewsReadAndWriteThroughTheAdapter)
{
    Kesto::SettingsGroupRW rw(&settings, QStringLiteral("/a/b/"));
    const Kesto::SettingsGroupRO ro(&settings, QStringLiteral("a/b"));
    const Kesto::SettingsGroupRW top(&settings, QString());
    ASSERT_TRUE(settings.isWritable());
    EXPECT_TRUE(rw.isWritable());
    EXPECT_FALSE(ro.isWritable());

    // The value is written through one view and read back in three ways, which shows that "/a/b/",
    // "a/b" and the empty group all reach the same stored key, a/b/c.
    rw.setValue(QStringLiteral("/c/"), 7);
    EXPECT_EQ(store.value(QStringLiteral("a/b/c")).toInt(), 7);
    EXPECT_EQ(ro.value(QStringLiteral("c")).toInt(), 7);
    EXPECT_EQ(ro.value(QStringLiteral("missing"), 42).toInt(), 42);
    EXPECT_EQ(top.value(QStringLiteral("a/b/c")).toInt(), 7);
}

TEST_F(SettingsStore, ModifiedFollowsChangesUntilSync)
{
    EXPECT_FALSE(settings.isModified());
    EXPECT_FALSE(settings.hasKeys());
    settings.setValue(QStringLiteral("k"), 1);
    EXPECT_TRUE(settings.isModified());
    EXPECT_TRUE(settings.hasKeys());
    EXPECT_TRUE(settings.contains(QStringLiteral("k")));
    settings.sync();
    EXPECT_FALSE(settings.isModified());
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(QSettings(store.fileName(), QSettings::IniFormat).value(QStringLiteral("k")).toInt(), 1);

    settings.remove(QStringLiteral("k"));
    EXPECT_TRUE(settings.isModified());
    EXPECT_FALSE(settings.hasKeys());
    settings.sync();
    // The store is already empty and synced here, yet clear still counts as a change.
    settings.clear();
    EXPECT_TRUE(settings.isModified());
    // Reading does not count as a change.
    settings.sync();
    settings.value(QStringLiteral("k"));
    settings.allKeys();
    EXPECT_FALSE(settings.isModified());
}

} // namespace
