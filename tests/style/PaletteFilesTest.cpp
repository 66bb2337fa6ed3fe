/*
 * Checks the resources and colour tables the styles depend on. One table of resource paths feeds a
 * parameterised test that opens the entries, and a scan of the style sources looks up the names
 * found there in the same table. The palette tests create styles by name and compare colours,
 * entry counts and contrast with fixed values. The loading tests redirect a style through its
 * ResourcePath property and read the log; a style keeps its palettes after the first read, so the
 * redirect must come before it.
 */
#include "MessageCapture.h"
#include "TestApplication.h"
#include "TestResources.h"

#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/PaletteReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

// The shared GUI bundle belongs to the application object; this program has none.
static void registerSharedGuiBundle()
{
    // This macro declares an external function, so it must be used outside any namespace; that is
    // why the helper stands before the anonymous one.
    Q_INIT_RESOURCE(kestolib_gui);
}

using namespace Kesto::Style;

namespace {

// Used both as names for createStyle and as folder names under :/Styles, so the two must stay the
// same.
const char* const kStyleNames[] = {"KestoStyle",       "DarkStyle",         "MidStyle",
                                   "ModernStyle",      "ModernGray",        "ModernDarkShadow",
                                   "ModernLightShadow", "ModernMidShadow"};

// The caller owns the style. The cast gives null for a style that is not a KestoStyle, and the
// tests use the result without checking, so pass only names of that family.
std::unique_ptr<KestoStyle> makeStyle(const char* name)
{
    testApplication();
    return std::unique_ptr<KestoStyle>(qobject_cast<KestoStyle*>(createStyle(QLatin1String(name))));
}

QColor active(const QPalette& palette, QPalette::ColorRole role)
{
    return palette.color(QPalette::Active, role);
}

// Every resource the code loads by name: each must open, parse and have its natural size.
struct ManifestRow
{
    // Also the source of the test name and of the printed parameter, so it must be unique in the
    // table.
    QString path;
    QSize size;           // natural size of an image; invalid for a palette file
    bool indexed = false; // a palette image whose colours are replaced at draw time
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ManifestRow. Failures then show the path instead of raw bytes.
void PrintTo(const ManifestRow& row, std::ostream* out)
{
    *out << row.path.toStdString();
}

// The styles that have skin images of their own; the Modern styles add only their two palette
// files to the table.
const char* const kClassicFolders[] = {"KestoStyle", "DarkStyle", "MidStyle"};

// The check-box and radio-button skins of a classic folder, one per state.
QStringList classicSkinNames()
{
    QStringList names;
    for (const char* kind : {"checkbox-normal", "checkbox-checked", "checkbox-partial", "radiobutton-normal",
                             "radiobutton-checked"}) {
        // The empty variant is the resting state, so five kinds and four variants give 20 names,
        // such as skin/checkbox-normal.svg and skin/checkbox-normal-hovered.svg.
        for (const char* variant : {"", "-hovered", "-clicked", "-disabled"}) {
            names << QStringLiteral("skin/%1%2.svg").arg(QLatin1String(kind), QLatin1String(variant));
        }
    }
    return names;
}

// Builds 108 rows: 16 palettes, 26 images for each of the three classic folders, 12 standard
// icons, a cursor and a font. GoogleTest calls this before any SetUp has registered the resources,
// so it must only put strings together and open nothing.
std::vector<ManifestRow> manifestRows()
{
    std::vector<ManifestRow> rows;
    for (const char* style : kStyleNames) {
        for (const char* file : {"Standard.palette", "Extended.palette"}) {
            // The empty braces leave the size invalid, which later sends the row to checkPalette
            // instead of the image checks.
            rows.push_back({QStringLiteral(":/Styles/%1/%2").arg(QLatin1String(style), QLatin1String(file)), {}});
        }
    }
    for (const char* style : kClassicFolders) {
        const QString folder = QStringLiteral(":/Styles/%1/").arg(QLatin1String(style));
        for (const QString& skin : classicSkinNames()) {
            rows.push_back({folder + skin, {12, 12}});
        }
        for (const char* grip : {"skin/statusbar-resizeico.png", "skin/statusbar-resizeico-hover.png",
                                 "skin/statusbar-resizeico-clicked.png", "skin/statusbar-resizeico-disabled.png"}) {
            rows.push_back({folder + QLatin1String(grip), {15, 21}});
        }
        // The last value marks the image as indexed, which adds the colour-table checks to the
        // size check.
        rows.push_back({folder + QStringLiteral("skin/toolbar-handle.png"), {6, 6}, true});
        rows.push_back({folder + QStringLiteral("skin/toolbar-handle-simple.png"), {3, 3}, true});
    }
    for (const char* icon : {"MessageBoxInformation", "MessageBoxWarning", "MessageBoxCritical", "MessageBoxQuestion"}) {
        rows.push_back({QStringLiteral(":/Styles/KestoStyle/std/%1-normal.svg").arg(QLatin1String(icon)), {32, 32}});
    }
    for (const char* icon : {"to_parent", "new_folder", "view_detail", "view_thumb", "view_list", "arrow_back",
                             "arrow_forward", "new_doc"}) {
        rows.push_back({QStringLiteral(":/Styles/KestoStyle/std/%1-normal.svg").arg(QLatin1String(icon)), {16, 16}});
    }
    rows.push_back({QStringLiteral(":/cursors/slider_cursor.svg"), {36, 12}});
    // The font has no natural size either, so it takes the palette route and is recognised there
    // by its extension.
    rows.push_back({QStringLiteral(":/fonts/Roboto-Regular.ttf"), {}});
    return rows;
}

class ResourceManifest : public ::testing::TestWithParam<ManifestRow>
{
protected:
    void SetUp() override
    {
        testApplication();
        registerTestResources();
        // Constructing a style registers the style resources. The object itself is not needed
        // afterwards; the registration stays when it goes out of scope.
        KestoStyle registersTheResources;
        registerSharedGuiBundle();
    }
};

// Handles the rows without a size: the font and both palette formats, told apart by the end of the
// path.
void checkPalette(const QString& path)
{
    QFile file(path);
    if (path.endsWith(QLatin1String(".ttf"))) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end.
        EXPECT_EQ(file.read(4), QByteArray("\x00\x01\x00\x00", 4)); // a TrueType font
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QXmlStreamReader reader(&file);
    if (path.endsWith(QLatin1String("Standard.palette"))) {
        QPalette fallback;
        // A marker colour: if Window still has it afterwards, the reader took nothing from the
        // file for that role.
        fallback.setColor(QPalette::Window, QColor(1, 2, 3));
        const QPalette palette = PaletteReader::readStandard(reader, fallback);
        EXPECT_NE(palette.color(QPalette::Window), QColor(1, 2, 3));
    } else {
        EXPECT_GT(PaletteReader::readExtended(reader, {}).size(), 0);
    }
    // Asked after reading, because the stream reader reports errors only for the part it has
    // consumed.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

// The order of the branches matters: rows without a size leave first, then SVG files, and what
// remains is read as a raster image.
TEST_P(ResourceManifest, OpensAtItsNaturalSize)
{
    const ManifestRow& row = GetParam();
    if (!row.size.isValid()) {
        checkPalette(row.path);
        return;
    }
    if (row.path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer;
        // Asserted, because the default size of a renderer that loaded nothing would only produce
        // a misleading second failure.
        ASSERT_TRUE(renderer.load(row.path));
        EXPECT_EQ(renderer.defaultSize(), row.size);
        return;
    }
    const QImage image(row.path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), row.size);
    if (row.indexed) {
        // Read as QImage by the drawing code: a QPixmap would drop the colour table.
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        // The table needs at least four colours with the first fully transparent, and the loop
        // below makes sure no pixel refers to an entry beyond those four.
        EXPECT_GE(image.colorCount(), 4);
        EXPECT_EQ(qAlpha(image.color(0)), 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                EXPECT_LT(image.pixelIndex(x, y), 4);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourceManifest, ::testing::ValuesIn(manifestRows()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a name,
                             // so :/fonts/Roboto-Regular.ttf becomes __fonts_Roboto_Regular_ttf.
                             // Two paths that differ only in punctuation would clash.
                             QString name = info.param.path;
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// The string literals of a C++ source, comments and character literals left out.
QStringList stringLiterals(const QString& text)
{
    // One pass over the text. A branch that recognises a comment or literal leaves `i` on its last
    // character, and the loop's own increment then steps past it.
    QStringList literals;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            i = text.indexOf(QLatin1Char('\n'), i);
            // A line comment at the very end of the text has no newline after it, so the scan is
            // over.
            if (i < 0) {
                break;
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            i = text.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) {
                break;
            }
            // The search stopped on the star; this moves to the slash, which would otherwise be
            // looked at again as the possible start of a comment.
            ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Character literals go through the same loop and are dropped at the end. Without
            // that, the quote in '"' would open a string and shift all the literals after it.
            QString literal;
            int j = i + 1;
            for (; j < n && text.at(j) != c; ++j) {
                // The backslash is dropped and the next character is taken as it is, so an escaped
                // quote does not end the literal: x\"y is read as x"y.
                if (text.at(j) == QLatin1Char('\\') && j + 1 < n) {
                    ++j;
                }
                literal += text.at(j);
            }
            if (c == QLatin1Char('"')) {
                literals << literal;
            }
            // Continues from the closing quote. For an unterminated literal `j` equals `n`, which
            // ends the outer loop.
            i = j;
        }
    }
    return literals;
}

// Picks the literals to look up. Those starting with "-" or "." are suffixes and those with "%"
// are patterns; neither is a name until the code completes it, so they are left out before the
// positive tests.
bool namesResource(const QString& literal)
{
    if (literal.startsWith(QLatin1Char('-')) || literal.startsWith(QLatin1Char('.')) || literal.contains(QLatin1Char('%'))) {
        return false;
    }
    return literal.startsWith(QLatin1String("skin/")) || literal.startsWith(QLatin1String("std/"))
        || literal.startsWith(QLatin1String("components/")) || literal.endsWith(QLatin1String(".svg"))
        || literal.endsWith(QLatin1String(".png")) || literal.endsWith(QLatin1String(".palette"));
}

// A literal names a row when, after some "/", the row's path continues with the literal and
// then ends or goes on with a suffix ("-normal.svg" of an image set, for example).
bool matchesRow(const QString& literal, const std::vector<ManifestRow>& rows)
{
    for (const ManifestRow& row : rows) {
        // Tries the text behind each slash of the path in turn, so a literal may start at any
        // folder level.
        for (int at = row.path.indexOf(QLatin1Char('/')); at >= 0; at = row.path.indexOf(QLatin1Char('/'), at + 1)) {
            if (row.path.midRef(at + 1).startsWith(literal)) {
                // For "std/new_doc" the rest is "-normal.svg", which is accepted. For "std/new" it
                // is "_doc-normal.svg" or "_folder-normal.svg", so half a name does not match.
                const QStringRef rest = row.path.midRef(at + 1 + literal.size());
                if (rest.isEmpty() || rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('.'))) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Links the table to the code: a new resource name in the sources fails here until manifestRows()
// lists it, and the parameterised test then checks the file itself.
TEST(ResourceManifestScan, EveryResourceNamedInTheStyleSourcesIsInTheTable)
{
    const std::vector<ManifestRow> rows = manifestRows();
    QDirIterator files(QStringLiteral(VYRO_SOURCE_DIR "/style"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        ++scanned;
        for (const QString& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            if (namesResource(literal)) {
                EXPECT_TRUE(matchesRow(literal, rows)) << path.toStdString() << ": \"" << literal.toStdString() << "\"";
            }
        }
    }
    // A wrong source folder would yield no files and let the loop pass without checking anything.
    EXPECT_GT(scanned, 0);
}

// Tests the helpers of the scan above on a small source that holds both comment kinds, a quote as
// a character literal and an escaped quote.
TEST(ResourceManifestScan, ScannerReadsLiteralsOnly)
{
    const QString source = QStringLiteral("// \"skin/commented.svg\"\n"
                                          "/* \"std/block\" */ f(\"skin/a.svg\", '\"', \"x\\\"y\");\n"
                                          "g(\"-normal.svg\", \"%1.png\");\n");
    EXPECT_EQ(stringLiterals(source),
              (QStringList{QStringLiteral("skin/a.svg"), QStringLiteral("x\"y"), QStringLiteral("-normal.svg"),
                           QStringLiteral("%1.png")}));
    EXPECT_FALSE(namesResource(QStringLiteral("-normal.svg")));
    EXPECT_FALSE(namesResource(QStringLiteral("%1.png")));
    EXPECT_TRUE(namesResource(QStringLiteral("std/new_doc")));
    // Covers both ways a row may go on after the literal: a suffix for std/new_doc and the end of
    // the path for slider_cursor.svg.
    const std::vector<ManifestRow> rows = manifestRows();
    EXPECT_TRUE(matchesRow(QStringLiteral("std/new_doc"), rows));
    EXPECT_TRUE(matchesRow(QStringLiteral("slider_cursor.svg"), rows));
    EXPECT_TRUE(matchesRow(QStringLiteral("Standard.palette"), rows));
    EXPECT_FALSE(matchesRow(QStringLiteral("std/new"), rows));
    EXPECT_FALSE(matchesRow(QStringLiteral("skin/checkbox-missing.svg"), rows));
}

// The states must be told apart on screen, so no two skins of a folder may look alike.
TEST(ClassicSkins, DifferPairwiseWithinEachFolder)
{
    testApplication();
    // Needed for its constructor, which makes the :/Styles paths readable.
    KestoStyle registersTheResources;
    for (const char* style : kClassicFolders) {
        SCOPED_TRACE(style);
        const QString folder = QStringLiteral(":/Styles/%1/").arg(QLatin1String(style));
        QStringList names = classicSkinNames();
        for (const char* grip : {"skin/statusbar-resizeico.png", "skin/statusbar-resizeico-hover.png",
                                 "skin/statusbar-resizeico-clicked.png", "skin/statusbar-resizeico-disabled.png"}) {
            names << QLatin1String(grip);
        }
        std::vector<QImage> images;
        for (const QString& name : names) {
            // 12 x 12 is the natural size of the SVG skins. The grips replace this image with
            // their own of 15 x 21, so they can only be equal to one another.
            QImage image(12, 12, QImage::Format_ARGB32);
            if (name.endsWith(QLatin1String(".svg"))) {
                // A new QImage has undefined pixels, which would make equal drawings compare as
                // different.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                QSvgRenderer(folder + name).render(&painter);
            } else {
                // Brought to the format of the SVG images, so that all comparisons are between
                // like formats.
                image = QImage(folder + name).convertToFormat(QImage::Format_ARGB32);
            }
            images.push_back(image);
        }
        // Compares each pair once: 24 images give 276 pairs per folder.
        for (size_t a = 0; a < images.size(); ++a) {
            for (size_t b = a + 1; b < images.size(); ++b) {
                EXPECT_NE(images[a], images[b]) << names[int(a)].toStdString() << " = " << names[int(b)].toStdString();
            }
        }
    }
}

// The three colour groups are checked separately because they differ in places: Mid is 199 when
// active but 203 when inactive.
TEST(KestoStylePalettes, StandardIsTheDesignTable)
{
    struct Row
    {
        QPalette::ColorRole role;
        // Compared together with alpha. qRgb sets it to 255, so a translucent entry with the right
        // colour also fails.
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
    // The style is a temporary and is gone after this statement; the palette is returned by value
    // and can be used on.
    const QPalette palette = makeStyle("KestoStyle")->standardPalette();
    for (const Row& row : rows) {
        EXPECT_EQ(palette.color(QPalette::Active, row.role).rgba(), row.active) << row.role;
        EXPECT_EQ(palette.color(QPalette::Inactive, row.role).rgba(), row.inactive) << row.role;
        EXPECT_EQ(palette.color(QPalette::Disabled, row.role).rgba(), row.disabled) << row.role;
    }
}

TEST(KestoStylePalettes, ExtendedHasExactlyTheGivenEntries)
{
    // The style is kept in a variable because extendedPalette() returns a pointer, which is used
    // down to the end of the test.
    const auto style = makeStyle("KestoStyle");
    const ExtendedPalette* palette = style->extendedPalette();
    EXPECT_EQ(palette->size(), 83);
    // Red is the fallback for a missing role, so an entry that was not read shows up as red. The
    // expected value also has alpha 0, so the colour part must survive in a fully transparent
    // entry.
    EXPECT_EQ(palette->color(ExtendedColorRole::ColorPaletteGradient2, Qt::red).rgba(), qRgba(0, 0, 3, 0));
    EXPECT_EQ(palette->color(ExtendedColorRole::NavigatorImageFrameColor, Qt::red).rgba(),
              qRgba(190, 60, 60, 255));
    EXPECT_EQ(palette->color(ExtendedColorRole::Splitter1, Qt::red).rgba(), qRgba(255, 255, 255, 128));
    EXPECT_EQ(palette->color(66, Qt::red), QColor(Qt::red)); // ViewportBackground: absent
    EXPECT_FALSE(palette->contains(ExtendedColorRole::Button1));
}

TEST(ShippedPalettes, ActiveColoursGiveEachStyleItsCharacter)
{
    // The standard colours here are all greys, so one number stands for red, green and blue.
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

// Counts the colour elements as text, without the palette reader, so repeated and unknown names
// are included. A file that does not open gives -1, which equals no expected count.
int colorLines(const char* style)
{
    QFile file(QStringLiteral(":/Styles/%1/Extended.palette").arg(QLatin1String(style)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    // The space after the tag name keeps closing tags and longer element names out of the count.
    return QString::fromUtf8(file.readAll()).count(QLatin1String("<color "));
}

// Complements the entry counts above: ModernDarkShadow has 118 elements but 116 entries, one lost
// to an unknown name and one to a repeated one.
TEST(ShippedPalettes, ExtendedFilesHoldTheDesignedNumberOfLines)
{
    // The result is dropped; creating a style makes the palette files readable for colorLines().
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

// Picks roles whose groups differ, so a reader that filled all groups from the active colour would
// fail here.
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
    // The fallback is an invalid colour, which reads as opaque black and so differs from the
    // expected value if the role is missing.
    EXPECT_EQ(makeStyle("ModernGray")->extendedPalette()->color(ExtendedColorRole::ActiveTabHeaderColor, QColor()).rgba(),
              qRgba(108, 109, 109, 255));
    EXPECT_EQ(makeStyle("ModernLightShadow")->extendedPalette()->color(ExtendedColorRole::SliderHandleColor, QColor()).rgba(),
              qRgba(130, 131, 131, 255));
    // The file names TabBorder twice; the second entry is the real one.
    const auto darkShadow = makeStyle("ModernDarkShadow");
    const auto gray = makeStyle("ModernGray");
    // The two fallbacks differ on purpose of the comparison: if the role were missing in both
    // palettes, equal fallbacks would still compare as equal.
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

// Checked in addition to the classic roles, and only for styles whose styleFamily() is 1.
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
        // Applies to the Modern styles as well, so a role added to the classic list must be
        // present in their files too.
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

// The weights add up to 32, so a grey keeps its own value: 230 gives 230. Green counts most and
// blue least.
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
        // Absolute difference, so light text on dark and dark text on light are treated alike. For
        // DarkStyle, WindowText 230 against Window 45 gives 185, well over the 100 required.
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
    // Covers all the styles, including those not held to the text limits above. If both
    // progress-bar roles were missing, both would count as 0 and the difference would fail the
    // limit.
    for (const char* name : kStyleNames) {
        const auto style = makeStyle(name);
        const ExtendedPalette* e = style->extendedPalette();
        EXPECT_GE(std::abs(luma(e->color(ProgressBarItem, QColor())) - luma(e->color(ProgressBarBackground, QColor()))), 30)
            << name;
    }
}

TEST(PaletteLoading, MissingFolderLogsOnceAndKeepsTheDefaults)
{
    const auto style = makeStyle("KestoStyle");
    // Set before the first palette read; later it would have no effect.
    style->setProperty("ResourcePath", QStringLiteral(":/none/"));
    // Created after the style, so messages from its construction are not in the list.
    MessageCapture capture;

    const ExtendedPalette* first = style->extendedPalette();
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Can not find standard palette file: \":/none/Extended.palette\"")});
    EXPECT_TRUE(first->isEmpty());

    MessageCapture::messages().clear();
    // The same pointer and an empty log show that the failed load is remembered and not tried
    // again.
    EXPECT_EQ(style->extendedPalette(), first);
    EXPECT_TRUE(MessageCapture::messages().isEmpty());

    // The standard palette is loaded separately from the extended one, so it logs its own message
    // the first time and none the second.
    EXPECT_EQ(style->standardPalette(), QPalette());
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Can not find standard palette file: \":/none/Standard.palette\"")});
    MessageCapture::messages().clear();
    (void)style->standardPalette();
    EXPECT_TRUE(MessageCapture::messages().isEmpty());
}

// The files exist and hold colour entries, but their document type is "style". The palettes must
// stay at their defaults and the message must differ from the one for a missing file.
TEST(PaletteLoading, WrongDocumentTypeLogsParseFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* file : {"Standard.palette", "Extended.palette"}) {
        // Closed and flushed at the end of the iteration, before the style reads the file.
        QFile out(folder.filePath(QLatin1String(file)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?>\n<!DOCTYPE style>\n<palette version=\"1.0\">\n"
                  "<color name=\"Window\" active=\"1;2;3\" inactive=\"1;2;3\" disabled=\"1;2;3\"/>\n"
                  "<color name=\"SliderFrame\" active=\"1;2;3\"/>\n</palette>\n");
    }
    const auto style = makeStyle("DarkStyle");
    // Folder and file name are joined without a separator, so the path needs its trailing slash.
    const QString folderPath = folder.path() + QLatin1Char('/');
    style->setProperty("ResourcePath", folderPath);
    MessageCapture capture;

    // The extended palette is read first, which fixes the order of the two messages expected
    // below.
    EXPECT_TRUE(style->extendedPalette()->isEmpty());
    EXPECT_EQ(style->standardPalette(), QPalette());
    EXPECT_EQ(MessageCapture::messages(),
              (QStringList{QStringLiteral("Can not parse standard palette file: \"%1Extended.palette\"").arg(folderPath),
                           QStringLiteral("Can not parse standard palette file: \"%1Standard.palette\"").arg(folderPath)}));
}

TEST(PaletteLoading, FolderIsFollowedOnlyUntilTheFirstLoad)
{
    const auto style = makeStyle("KestoStyle");
    // This read loads the palette, so the property change that follows comes too late.
    const QColor before = style->extendedPalette()->color(TopBarBackground, QColor());
    style->setProperty("ResourcePath", QStringLiteral(":/Styles/ModernStyle/"));
    EXPECT_EQ(style->extendedPalette()->color(TopBarBackground, QColor()), before);
    // 83 is the entry count of KestoStyle; ModernStyle would give 117.
    EXPECT_EQ(style->extendedPalette()->size(), 83);
}

TEST(ExtendedColor, FollowsTheApplicationStyle)
{
    testApplication();
    // Fusion has no extended palette, so the helper must return the caller's fallback.
    QApplication::setStyle(QStringLiteral("Fusion"));
    EXPECT_EQ(extendedColor(SliderFrame, Qt::red), QColor(Qt::red));

    // QApplication takes ownership of the style, so the test does not delete it.
    QApplication::setStyle(createStyle(QStringLiteral("KestoStyle")));
    EXPECT_EQ(extendedColor(SliderFrame, Qt::red), QColor(100, 100, 100));
    // KestoStyle has no entry for this role, so the fallback also applies when the right kind of
    // style is installed.
    EXPECT_EQ(extendedColor(ViewportBackground, Qt::red), QColor(Qt::red));
}

TEST(ExtendedColorRoles, NumbersFollowTheNameList)
{
    // Fixed samples across the list: a name inserted or removed before one of them shifts its
    // number and fails here.
    EXPECT_EQ(ToolButtonHighlight, 1);
    EXPECT_EQ(TopBarBackground, 60);
    EXPECT_EQ(SliderHandleColor, 88);
    EXPECT_EQ(SliderHandleFrameColor, 100);
    EXPECT_EQ(OnKeyBoardFocusColor, 115);
    EXPECT_EQ(SliderRightColor, 128);
    // Looks each name up again. A name listed twice would fail, because one lookup cannot return
    // both positions.
    for (int role = 0; role < kExtendedRoleCount; ++role) {
        EXPECT_EQ(extendedRoleByName(QLatin1String(kExtendedRoleNames[role])), role);
    }
    // Unknown names give -1, and so does a known name written in lower case with spaces.
    EXPECT_EQ(extendedRoleByName(QStringLiteral("TabTextColor")), -1);
    EXPECT_EQ(extendedRoleByName(QStringLiteral("slider right color")), -1);
}

} // namespace
