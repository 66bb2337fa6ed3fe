/*
 * Checks the style classes against one table: each row builds its class directly and through
 * createStyle, and the name, resource folder, family and class must agree with the row. Separate
 * tests cover inheritance, the fallback for unknown names and the ResourcePath property. The last
 * three run in child processes, because they depend on what a process has not done yet: built a
 * style before, or created an application.
 */
#include "TestApplication.h"

#include "style/DockLayoutItem.h"
#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Kesto::Style;

namespace {

struct ClassRow
{
    const char* name;
    // Gives a new style that the caller owns; the tests put it in a unique_ptr at once.
    std::function<QStyle*()> make;
    const char* resourcePath;
    int family; // -1: not in the KestoStyle family
};

// Family 0 is KestoStyle with its dark and mid variants, family 1 the Modern classes; a new class
// needs a row here to be covered by the table tests.
const ClassRow kClassRows[] = {
    {"KestoStyle", [] { return new KestoStyle; }, ":/Styles/KestoStyle/", 0},
    {"DarkStyle", [] { return new DarkStyle; }, ":/Styles/DarkStyle/", 0},
    {"MidStyle", [] { return new MidStyle; }, ":/Styles/MidStyle/", 0},
    {"ModernStyle", [] { return new ModernStyle; }, ":/Styles/ModernStyle/", 1},
    {"ModernGray", [] { return new ModernGray; }, ":/Styles/ModernGray/", 1},
    {"ModernDarkShadow", [] { return new ModernDarkShadow; }, ":/Styles/ModernDarkShadow/", 1},
    {"ModernLightShadow", [] { return new ModernLightShadow; }, ":/Styles/ModernLightShadow/", 1},
    {"ModernMidShadow", [] { return new ModernMidShadow; }, ":/Styles/ModernMidShadow/", 1},
    {"KestoOldStyle", [] { return new KestoOldStyle; }, ":/OldStyle/", -1},
};

// GoogleTest finds this overload through the row's namespace and prints the class name in failures
// instead of the struct's raw bytes.
void PrintTo(const ClassRow& row, std::ostream* out)
{
    *out << row.name;
}

class StyleClassTable : public ::testing::TestWithParam<ClassRow>
{
protected:
    // Every case asks for the application before it builds a style, so a case also works when it
    // is run alone.
    void SetUp() override { testApplication(); }
};

TEST_P(StyleClassTable, ConstructionNamesFolderFamilyAndScale)
{
    const ClassRow& row = GetParam();
    std::unique_ptr<QStyle> style(row.make());
    EXPECT_EQ(style->objectName(), QLatin1String(row.name));
    EXPECT_EQ(style->property("ResourcePath").toString(), QLatin1String(row.resourcePath));

    auto* kesto = qobject_cast<KestoStyle*>(style.get());
    auto* base = dynamic_cast<BaseStyle*>(style.get());
    // KestoOldStyle is neither a KestoStyle nor a BaseStyle, so its folder is read through its own
    // type and the family checks below are left out.
    if (row.family < 0) {
        EXPECT_EQ(kesto, nullptr);
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(static_cast<KestoOldStyle*>(style.get())->resourcePath(),
                  QLatin1String(row.resourcePath));
        return;
    }
    ASSERT_NE(kesto, nullptr);
    ASSERT_NE(base, nullptr);
    // styleFamily() is what separates the two groups here, since the cast to KestoStyle succeeds
    // for both of them.
    EXPECT_EQ(base->styleFamily(), row.family);
    EXPECT_EQ(base->resourcePath(), QLatin1String(row.resourcePath));
    EXPECT_EQ(kesto->scale(), 1.0);
    EXPECT_EQ(kesto->scaled(2), 2.0);
    // Both caches exist after use and are freed with the style (checked under ASan).
    EXPECT_NE(kesto->extendedPalette(), nullptr);
    (void)kesto->standardPalette();
}

TEST_P(StyleClassTable, DockSeparatorsSkipPlaceholderItems)
{
    const ClassRow& row = GetParam();
    if (row.family < 0)
        GTEST_SKIP() << "no dock separators outside the family";
    std::unique_ptr<QStyle> style(row.make());
    // Items without a widget, in every area: nothing to draw, and nothing may read the widget.
    DockLayoutItem top(nullptr, QRect(10, 10, 30, 10));
    DockLayoutItem bottom(nullptr, QRect(10, 80, 30, 10));
    DockLayoutItem left(nullptr, QRect(10, 30, 20, 20));
    DockLayoutItem right(nullptr, QRect(60, 30, 20, 20));
    EXPECT_TRUE(top.isEmpty());
    DockSeparatorsOption option;
    option.rect = QRect(0, 0, 100, 100);
    option.palette = style->standardPalette();
    option.topItems = {&top};
    option.bottomItems = {&bottom};
    option.leftItems = {&left};
    option.rightItems = {&right};
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter, so all drawing is finished before the image is
        // compared.
        QPainter painter(&image);
        style->drawComplexControl(CustomComplexControl::DockSeparators, &option, &painter, nullptr);
    }
    QImage blank(image.size(), image.format());
    blank.fill(Qt::transparent);
    // Compares the whole image, so a single pixel painted for a placeholder in any of the four
    // areas fails the case.
    EXPECT_EQ(image, blank);
}

TEST_P(StyleClassTable, FactoryMakesTheClassOfTheName)
{
    const ClassRow& row = GetParam();
    std::unique_ptr<QStyle> style(createStyle(QLatin1String(row.name)));
    EXPECT_EQ(style->objectName(), QLatin1String(row.name));
    // KestoOldStyle has no meta-object of its own.
    EXPECT_EQ(style->metaObject()->className(),
              row.family < 0 ? QByteArray("QProxyStyle") : QByteArray("Kesto::Style::") + row.name);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, StyleClassTable, ::testing::ValuesIn(kClassRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StyleClasses, SubclassNamesReplaceTheBaseNames)
{
    testApplication();
    ModernMidShadow style;
    EXPECT_EQ(style.objectName(), QLatin1String("ModernMidShadow"));
    // The mid shadow style derives from the dark shadow style, so the inherited constructors run
    // first and the last one has to leave its own name.
    EXPECT_NE(dynamic_cast<ModernDarkShadow*>(&style), nullptr);
    EXPECT_NE(qobject_cast<ModernStyle*>(&style), nullptr);
    EXPECT_EQ(qobject_cast<DarkStyle*>(&style), nullptr);
}

TEST(StyleClasses, ResourcePathFollowsTheProperty)
{
    testApplication();
    DarkStyle style;
    // The property is changed after construction, so a path remembered by the constructor would
    // fail here.
    style.setProperty("ResourcePath", QStringLiteral(":/Styles/MidStyle/"));
    EXPECT_EQ(style.resourcePath(), QLatin1String(":/Styles/MidStyle/"));
}

TEST(StyleFactoryNames, UnknownOrMiscasedNamesGiveKestoStyle)
{
    testApplication();
    // Names are matched exactly: neither a different case nor a leading space is forgiven.
    for (const char* name : {"kestostyle", "", "Foo", "DARKSTYLE", " KestoStyle"}) {
        std::unique_ptr<QStyle> style(createStyle(QLatin1String(name)));
        EXPECT_EQ(style->metaObject()->className(), QByteArray("Kesto::Style::KestoStyle"))
            << '"' << name << '"';
        EXPECT_EQ(style->objectName(), QLatin1String("KestoStyle"));
    }
}

// A program that links the style library statically must still find the compiled-in
// palettes; the linker keeps them only because the constructors reference them. Each case
// runs in a fresh process whose first style is the one under test.
TEST(StaticResources, KestoStyleRegistersThePalettes)
{
    // The threadsafe style starts the test binary again for the child instead of only forking, so
    // resources registered by earlier tests are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testApplication();
            const KestoStyle style;
            std::exit(QFile::exists(QStringLiteral(":/Styles/KestoStyle/Standard.palette")) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StaticResources, KestoOldStyleFirstRegistersEveryFolder)
{
    // The same restart is needed here. One folder of each family is looked up, although
    // KestoOldStyle belongs to neither.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testApplication();
            const KestoOldStyle style;
            const bool after = QFile::exists(QStringLiteral(":/Styles/KestoStyle/Standard.palette"))
                && QFile::exists(QStringLiteral(":/Styles/ModernMidShadow/Extended.palette"));
            std::exit(after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without a GUI application there is no screen: the scale falls back to step 1 at 72 DPI.
TEST(NoScreen, AutomaticScaleIsOne)
{
    // The restarted child skips testApplication(), so no application exists in it even if earlier
    // tests created one in the parent. The scale is asked for twice because the second answer must
    // not differ from the first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const double first = automaticUiScale();
            const double second = automaticUiScale();
            std::exit(first == 1.0 && second == 1.0 && currentStyleScale() == 1.0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
