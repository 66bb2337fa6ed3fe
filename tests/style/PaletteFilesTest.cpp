#include "TestApplication.h"

#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/PaletteReader.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

// The shared GUI bundle belongs to the application object; this program has none.
static void registerSharedGuiBundle()
{
    Q_INIT_RESOURCE(kestolib_gui);
}

using namespace Kesto::Style;

namespace {

const char* const kStyleNames[] = {"KestoStyle",       "DarkStyle",         "MidStyle",
                                   "ModernStyle",      "ModernGray",        "ModernDarkShadow",
                                   "ModernLightShadow", "ModernMidShadow"};

std::unique_ptr<KestoStyle> makeStyle(const char* name)
{
    testApplication();
    return std::unique_ptr<KestoStyle>(qobject_cast<KestoStyle*>(createStyle(QLatin1String(name))));
}

QColor active(const QPalette& palette, QPalette::ColorRole role)
{
    return palette.color(QPalette::Active, role);
}

// Every resource the code loads by name: each must open and parse.
struct ManifestRow
{
    QString path;
};

void PrintTo(const ManifestRow& row, std::ostream* out)
{
    *out << row.path.toStdString();
}

std::vector<ManifestRow> manifestRows()
{
    std::vector<ManifestRow> rows;
    for (const char* style : kStyleNames) {
        for (const char* file : {"Standard.palette", "Extended.palette"}) {
            rows.push_back({QStringLiteral(":/Styles/%1/%2").arg(QLatin1String(style), QLatin1String(file))});
        }
    }
    rows.push_back({QStringLiteral(":/fonts/Roboto-Regular.ttf")});
    return rows;
}

class ResourceManifest : public ::testing::TestWithParam<ManifestRow>
{
protected:
    void SetUp() override
    {
        testApplication();
        KestoStyle registersTheResources;
        registerSharedGuiBundle();
    }
};

TEST_P(ResourceManifest, OpensAndParses)
{
    const QString path = GetParam().path;
    QFile file(path);
    if (path.endsWith(QLatin1String(".ttf"))) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.read(4), QByteArray("\x00\x01\x00\x00", 4)); // a TrueType font
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QXmlStreamReader reader(&file);
    if (path.endsWith(QLatin1String("Standard.palette"))) {
        QPalette fallback;
        fallback.setColor(QPalette::Window, QColor(1, 2, 3));
        const QPalette palette = PaletteReader::readStandard(reader, fallback);
        EXPECT_NE(palette.color(QPalette::Window), QColor(1, 2, 3));
    } else {
        EXPECT_GT(PaletteReader::readExtended(reader, {}).size(), 0);
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(PaletteFiles, ResourceManifest, ::testing::ValuesIn(manifestRows()),
                         [](const auto& info) {
                             const QString& path = info.param.path;
                             QString name = path.mid(path.startsWith(QLatin1String(":/Styles/")) ? 9 : 2);
                             name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(KestoStylePalettes, StandardIsTheDesignTable)
{
    struct Row
    {
        QPalette::ColorRole role;
        QRgb active, inactive, disabled;
    };
    const Row rows[] = {
        {QPalette::WindowText, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(128, 128, 128)},
        {QPalette::Button, qRgb(185, 185, 185), qRgb(185, 185, 185), qRgb(205, 207, 210)},
        {QPalette::Light, qRgb(245, 245, 245), qRgb(245, 245, 245), qRgb(245, 245, 245)},
        {QPalette::Midlight, qRgb(125, 125, 125), qRgb(125, 125, 125), qRgb(144, 144, 144)},
        {QPalette::Dark, qRgb(85, 85, 85), qRgb(85, 85, 85), qRgb(85, 85, 85)},
        {QPalette::Mid, qRgb(199, 199, 199), qRgb(203, 203, 203), qRgb(199, 199, 199)},
        {QPalette::Text, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(199, 199, 199)},
        {QPalette::BrightText, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {QPalette::ButtonText, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(128, 128, 128)},
        {QPalette::Base, qRgb(246, 246, 246), qRgb(246, 246, 246), qRgb(239, 239, 239)},
        {QPalette::Window, qRgb(230, 230, 230), qRgb(230, 230, 230), qRgb(230, 230, 230)},
        {QPalette::Shadow, qRgb(125, 125, 125), qRgb(125, 125, 125), qRgb(125, 125, 125)},
        {QPalette::Highlight, qRgb(174, 174, 174), qRgb(174, 174, 174), qRgb(174, 174, 174)},
        {QPalette::HighlightedText, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {QPalette::Link, qRgb(0, 140, 17), qRgb(0, 140, 17), qRgb(0, 0, 238)},
        {QPalette::LinkVisited, qRgb(0, 140, 17), qRgb(0, 140, 17), qRgb(82, 24, 139)},
        {QPalette::AlternateBase, qRgb(224, 224, 224), qRgb(224, 224, 224), qRgb(224, 224, 224)},
        {QPalette::ToolTipBase, qRgb(255, 255, 220), qRgb(255, 255, 220), qRgb(255, 255, 220)},
        {QPalette::ToolTipText, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
    };
    const QPalette palette = makeStyle("KestoStyle")->standardPalette();
    for (const Row& row : rows) {
        EXPECT_EQ(palette.color(QPalette::Active, row.role).rgba(), row.active) << row.role;
        EXPECT_EQ(palette.color(QPalette::Inactive, row.role).rgba(), row.inactive) << row.role;
        EXPECT_EQ(palette.color(QPalette::Disabled, row.role).rgba(), row.disabled) << row.role;
    }
}

TEST(KestoStylePalettes, ExtendedHasExactlyTheGivenEntries)
{
    const auto style = makeStyle("KestoStyle");
    const ExtendedPalette* palette = style->extendedPalette();
    EXPECT_EQ(palette->size(), 83);
    EXPECT_EQ(palette->color(ExtendedColorRole::ColorPaletteGradient2, Qt::red).rgba(), qRgba(0, 0, 3, 0));
    EXPECT_EQ(palette->color(ExtendedColorRole::NavigatorImageFrameColor, Qt::red).rgba(),
              qRgba(190, 60, 60, 255));
    EXPECT_EQ(palette->color(ExtendedColorRole::Splitter1, Qt::red).rgba(), qRgba(255, 255, 255, 128));
    EXPECT_EQ(palette->color(66, Qt::red), QColor(Qt::red)); // ViewportBackground: absent
    EXPECT_FALSE(palette->contains(ExtendedColorRole::Button1));
}

TEST(ShippedPalettes, ActiveColoursGiveEachStyleItsCharacter)
{
    struct Row
    {
        const char* style;
        int window, windowText, base, button, highlight;
        int extendedEntries;
    };
    // Entries as read: the Modern files' "TabTextColor" and the repeated TabBorder of
    // ModernDarkShadow add a line each but no entry.
    const Row rows[] = {
        {"DarkStyle", 45, 230, 66, 67, 130, 85},         {"MidStyle", 74, 230, 106, 77, 150, 85},
        {"ModernStyle", 215, 51, 228, 215, 127, 117},    {"ModernGray", 74, 220, 96, 74, 52, 117},
        {"ModernDarkShadow", 47, 225, 63, 47, 96, 116},  {"ModernLightShadow", 199, 0, 243, 47, 224, 115},
        {"ModernMidShadow", 65, 255, 85, 47, 127, 115},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        const auto style = makeStyle(row.style);
        const QPalette palette = style->standardPalette();
        const auto grey = [](int v) { return QColor(v, v, v); };
        EXPECT_EQ(active(palette, QPalette::Window), grey(row.window));
        EXPECT_EQ(active(palette, QPalette::WindowText), grey(row.windowText));
        EXPECT_EQ(active(palette, QPalette::Base), grey(row.base));
        EXPECT_EQ(active(palette, QPalette::Button), grey(row.button));
        EXPECT_EQ(active(palette, QPalette::Highlight), grey(row.highlight));
        EXPECT_EQ(style->extendedPalette()->size(), row.extendedEntries);
    }
}

int colorLines(const char* style)
{
    QFile file(QStringLiteral(":/Styles/%1/Extended.palette").arg(QLatin1String(style)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    return QString::fromUtf8(file.readAll()).count(QLatin1String("<color "));
}

TEST(ShippedPalettes, ExtendedFilesHoldTheDesignedNumberOfLines)
{
    makeStyle("KestoStyle");
    const std::pair<const char*, int> rows[] = {
        {"KestoStyle", 83},        {"DarkStyle", 85},        {"MidStyle", 85},
        {"ModernStyle", 118},      {"ModernGray", 118},      {"ModernDarkShadow", 118},
        {"ModernLightShadow", 116}, {"ModernMidShadow", 116},
    };
    for (const auto& [style, lines] : rows) {
        EXPECT_EQ(colorLines(style), lines) << style;
    }
}

TEST(ShippedPalettes, GroupsAreNotCopiesOfActive)
{
    const QPalette modern = makeStyle("ModernStyle")->standardPalette();
    EXPECT_EQ(modern.color(QPalette::Active, QPalette::BrightText), QColor(255, 255, 255));
    EXPECT_EQ(modern.color(QPalette::Inactive, QPalette::BrightText), QColor(127, 127, 127));
    EXPECT_EQ(modern.color(QPalette::Active, QPalette::AlternateBase), QColor(127, 127, 127));
    EXPECT_EQ(modern.color(QPalette::Inactive, QPalette::AlternateBase), QColor(90, 90, 90));

    const QPalette darkShadow = makeStyle("ModernDarkShadow")->standardPalette();
    EXPECT_EQ(darkShadow.color(QPalette::Disabled, QPalette::WindowText), QColor(105, 105, 105));
    EXPECT_EQ(darkShadow.color(QPalette::Inactive, QPalette::WindowText), QColor(225, 225, 225));
}

TEST(ShippedPalettes, GivenExtendedValues)
{
    EXPECT_EQ(makeStyle("ModernGray")->extendedPalette()->color(ExtendedColorRole::ActiveTabHeaderColor, QColor()).rgba(),
              qRgba(108, 109, 109, 255));
    EXPECT_EQ(makeStyle("ModernLightShadow")->extendedPalette()->color(ExtendedColorRole::SliderHandleColor, QColor()).rgba(),
              qRgba(130, 131, 131, 255));
    // The file names TabBorder twice; the second entry is the real one.
    const auto darkShadow = makeStyle("ModernDarkShadow");
    const auto gray = makeStyle("ModernGray");
    EXPECT_EQ(darkShadow->extendedPalette()->color(ExtendedColorRole::TabBorder, QColor()),
              gray->extendedPalette()->color(ExtendedColorRole::TabBorder, Qt::red));
}

// Roles the drawing code reads: a missing one would paint opaque black.
const int kClassicDrawingRoles[] = {
    TopBarBackground, ToolButtonHighlight, TabLineHighlight, IndicatorArrowBase,
    IndicatorArrowHidhlight, IndicatorArrowDisabled, IndicatorArrowShadow, MenuItemHighlight,
    NotificationsNewsItemBackgroundColor, TabLineShadow, TabShadow, ProgressBarBackground,
    ProgressBarItem, Splitter1, SliderArrow, SliderFrame, WindowBase, ComboBoxFrameColor,
    ColorWidget2Pen, ColorPalette1, ColorPalette2, ColorPaletteGradient0, ColorPaletteGradient1,
    ColorPaletteGradient2, ColorPaletteInnerFrame, ColorPaletteDelimiter, NavigatorTicks,
    RGBSliderHandleColor, DualSliderMiddleArea,
};

const int kModernDrawingRoles[] = {
    // Read by the Modern drawing and by the shadow styles.
    ToolButtonHighlight, MenuItemHighlight, TabLineHighlight, TabLineShadow, TabShadow,
    WindowBorder, IndicatorArrowBase, IndicatorArrowDisabled, SliderFrame, SliderArrow,
    TopBarBackground, WindowBase, ViewportBackground, DualSliderMiddleArea, ActiveTabHeaderColor,
    TabSelectedTextColor, ButtonNormalColor, ButtonHoveredColor, ButtonClickedColor,
    ButtonCheckedColor, TooLButtonBorder, SpinBoxBackgroundColor, ComboBoxFrameColor,
    SliderHandleColor, SliderLeftColor, SpinBoxFrameColor, RGBSliderHandleColor,
    BrushPresetUncheckedColor, SliderHandleFrameColor, MenuAndComboboxSplittersColor,
    FloatingDockFrameColor, SliderDisableHandleFrameColor, SliderDisableHandleColor,
    NotificationsNewsItemBackgroundColor, ProductModeHoveredColor, OnKeyBoardFocusColor,
    ScrollSliderColor, TabBackgroundColor, TabRealBackgroundColor, ToolBarBackground,
    ButtonHoveredFrame, ButtonClickedFrame, ToolButtonBG, ComboboxNormalColor,
    ComboboxHoveredColor, ComboboxClickedColor, SliderRightColor, TabBorder, WindowTitle,
};

TEST(ShippedPalettes, NoDrawnRoleIsAbsent)
{
    for (const char* name : kStyleNames) {
        if (QLatin1String(name) == QLatin1String("KestoStyle")) {
            continue; // shipped exactly as designed, gaps included
        }
        SCOPED_TRACE(name);
        const auto style = makeStyle(name);
        const ExtendedPalette* palette = style->extendedPalette();
        for (const int role : kClassicDrawingRoles) {
            EXPECT_TRUE(palette->contains(role)) << kExtendedRoleNames[role];
        }
        if (style->styleFamily() == 1) {
            for (const int role : kModernDrawingRoles) {
                EXPECT_TRUE(palette->contains(role)) << kExtendedRoleNames[role];
            }
        }
    }
}

double luma(const QColor& c)
{
    return (11.0 * c.red() + 16.0 * c.green() + 5.0 * c.blue()) / 32.0;
}

TEST(ShippedPalettes, ContrastIsReadable)
{
    for (const char* name : {"DarkStyle", "MidStyle"}) {
        SCOPED_TRACE(name);
        const auto style = makeStyle(name);
        const QPalette p = style->standardPalette();
        const auto distance = [&](QPalette::ColorRole a, QPalette::ColorRole b) {
            return std::abs(luma(active(p, a)) - luma(active(p, b)));
        };
        EXPECT_GE(distance(QPalette::WindowText, QPalette::Window), 100);
        EXPECT_GE(distance(QPalette::Text, QPalette::Base), 100);
        EXPECT_GE(distance(QPalette::ButtonText, QPalette::Button), 100);
        EXPECT_GE(distance(QPalette::Midlight, QPalette::Button), 15);
        const QColor arrow = style->extendedPalette()->color(SliderArrow, QColor());
        EXPECT_GE(std::abs(luma(arrow) - luma(active(p, QPalette::Window))), 40);
    }
    for (const char* name : kStyleNames) {
        const auto style = makeStyle(name);
        const ExtendedPalette* e = style->extendedPalette();
        EXPECT_GE(std::abs(luma(e->color(ProgressBarItem, QColor())) - luma(e->color(ProgressBarBackground, QColor()))), 30)
            << name;
    }
}

// Captures the messages of the "default" category while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        messages().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
        previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }

    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category ? context.category : "default") == QLatin1String("default")) {
            messages().append(message);
        }
    }
    QtMessageHandler previous;
};

TEST(PaletteLoading, MissingFolderLogsOnceAndKeepsTheDefaults)
{
    const auto style = makeStyle("KestoStyle");
    style->setProperty("ResourcePath", QStringLiteral(":/none/"));
    MessageCapture capture;

    const ExtendedPalette* first = style->extendedPalette();
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Can not find standard palette file: \":/none/Extended.palette\"")});
    EXPECT_TRUE(first->isEmpty());

    MessageCapture::messages().clear();
    EXPECT_EQ(style->extendedPalette(), first);
    EXPECT_TRUE(MessageCapture::messages().isEmpty());

    EXPECT_EQ(style->standardPalette(), QPalette());
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Can not find standard palette file: \":/none/Standard.palette\"")});
    MessageCapture::messages().clear();
    (void)style->standardPalette();
    EXPECT_TRUE(MessageCapture::messages().isEmpty());
}

TEST(PaletteLoading, WrongDocumentTypeLogsParseFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* file : {"Standard.palette", "Extended.palette"}) {
        QFile out(folder.filePath(QLatin1String(file)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?>\n<!DOCTYPE style>\n<palette version=\"1.0\">\n"
                  "<color name=\"Window\" active=\"1;2;3\" inactive=\"1;2;3\" disabled=\"1;2;3\"/>\n"
                  "<color name=\"SliderFrame\" active=\"1;2;3\"/>\n</palette>\n");
    }
    const auto style = makeStyle("DarkStyle");
    const QString folderPath = folder.path() + QLatin1Char('/');
    style->setProperty("ResourcePath", folderPath);
    MessageCapture capture;

    EXPECT_TRUE(style->extendedPalette()->isEmpty());
    EXPECT_EQ(style->standardPalette(), QPalette());
    EXPECT_EQ(MessageCapture::messages(),
              (QStringList{QStringLiteral("Can not parse standard palette file: \"%1Extended.palette\"").arg(folderPath),
                           QStringLiteral("Can not parse standard palette file: \"%1Standard.palette\"").arg(folderPath)}));
}

TEST(PaletteLoading, FolderIsFollowedOnlyUntilTheFirstLoad)
{
    const auto style = makeStyle("KestoStyle");
    const QColor before = style->extendedPalette()->color(TopBarBackground, QColor());
    style->setProperty("ResourcePath", QStringLiteral(":/Styles/ModernStyle/"));
    EXPECT_EQ(style->extendedPalette()->color(TopBarBackground, QColor()), before);
    EXPECT_EQ(style->extendedPalette()->size(), 83);
}

TEST(ExtendedColor, FollowsTheApplicationStyle)
{
    testApplication();
    QApplication::setStyle(QStringLiteral("Fusion"));
    EXPECT_EQ(extendedColor(SliderFrame, Qt::red), QColor(Qt::red));

    QApplication::setStyle(createStyle(QStringLiteral("KestoStyle")));
    EXPECT_EQ(extendedColor(SliderFrame, Qt::red), QColor(100, 100, 100));
    EXPECT_EQ(extendedColor(ViewportBackground, Qt::red), QColor(Qt::red));
}

TEST(ExtendedColorRoles, NumbersFollowTheNameList)
{
    EXPECT_EQ(ToolButtonHighlight, 1);
    EXPECT_EQ(TopBarBackground, 60);
    EXPECT_EQ(SliderHandleColor, 88);
    EXPECT_EQ(SliderHandleFrameColor, 100);
    EXPECT_EQ(OnKeyBoardFocusColor, 115);
    EXPECT_EQ(SliderRightColor, 128);
    for (int role = 0; role < kExtendedRoleCount; ++role) {
        EXPECT_EQ(extendedRoleByName(QLatin1String(kExtendedRoleNames[role])), role);
    }
    EXPECT_EQ(extendedRoleByName(QStringLiteral("TabTextColor")), -1);
    EXPECT_EQ(extendedRoleByName(QStringLiteral("slider right color")), -1);
}

} // namespace
