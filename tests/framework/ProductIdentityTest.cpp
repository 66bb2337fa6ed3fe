/*
 * Checks the product constants of this build and two helpers of the kernel code, the shared log
 * category and the path join, by comparing results with fixed values. The tests keep no common
 * state, but one of them needs a process in which no QCoreApplication has been created yet.
 */
#include "framework/KernelUtils.h"
#include "framework/ProductIdentity.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ProductIdentity, ValuesOfThisBuild)
{
    EXPECT_EQ(Kesto::appKind(), 1);
    EXPECT_EQ(Kesto::productNumber(), 103);
    EXPECT_EQ(Kesto::productName(), QStringLiteral("Vyro Video"));
    EXPECT_EQ(Kesto::organizationName(), QStringLiteral("KESTO"));
    // Version and the word "plugin", one blank between.
    EXPECT_EQ(Kesto::versionString(), QStringLiteral("1.3.153.28371 plugin"));
}

TEST(ProductIdentity, UsableBeforeTheApplicationObjectExists)
{
    // An existing application object would make the checks below prove nothing, so the test stops
    // here instead of going on.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(Kesto::productName().isEmpty());
    EXPECT_STREQ(Kesto::kernelLog().categoryName(), "lib.kernel");
}

TEST(ProductIdentity, TranslationBaseNameStartsEmptyAndHolds127Characters)
{
    // 127 characters and the terminating zero make 128 bytes.
    ASSERT_EQ(sizeof(Kesto::translationBaseName), 128u);
    EXPECT_EQ(Kesto::translationBaseName[0], '\0');
    for (char c : Kesto::translationBaseName)
        EXPECT_EQ(c, '\0');
}

TEST(KernelUtils, KernelLogIsOneCategoryForAllThreads)
{
    // The vector has its full size before a thread starts, and each thread writes only its own
    // element, so no lock is needed. The elements are read after all joins.
    std::vector<const QLoggingCategory *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Kesto::kernelLog(); });
    for (auto &t : threads)
        t.join();
    for (const auto *category : seen)
        EXPECT_EQ(category, &Kesto::kernelLog());
}

TEST(KernelUtils, JoinPathKeepsExactlyTheSeparatorsGiven)
{
    struct Case {
        const char *base;
        const char *name;
        const char *expected;
    };
    // One slash is added unless the base is empty or already ends in one; nothing is removed. So
    // "a" and "/b" give "a//b", and an empty name still leaves "a/".
    const Case cases[] = {
        {"", "LogRules.txt", "LogRules.txt"},
        {"", "", ""},
        {"", "/abs", "/abs"},
        {"a", "n", "a/n"},
        {"a/", "n", "a/n"},
        {"/", "n", "/n"},
        {"a", "/b", "a//b"},
        {"a/", "/b", "a//b"},
        {"a//", "n", "a//n"},
        {"a", "", "a/"},
        {"/Users/Shared/KESTO", "Vyro Video", "/Users/Shared/KESTO/Vyro Video"},
        {"d\xc3\xa9j\xc3\xa0", "\xe2\x82\xac.txt", "d\xc3\xa9j\xc3\xa0/\xe2\x82\xac.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.name);
        EXPECT_EQ(Kesto::joinPath(QString::fromUtf8(c.base), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(KernelUtils, TrailingSlashAndNoneGiveTheSameJoin)
{
    for (const char *name : {"x", "LogRules.txt", "/lead", "", "a/b"}) {
        const QString n = QString::fromUtf8(name);
        EXPECT_EQ(Kesto::joinPath("base/dir/", n), Kesto::joinPath("base/dir", n)) << name;
    }
}

} // namespace
