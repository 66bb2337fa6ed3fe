/*
 * Checks how icons, pixmaps and cursors are found, scaled and reloaded. The ImageFolder tests
 * write flat-coloured files to a temporary folder and read back the centre pixel, so the colour
 * tells which file an icon took for a mode and state. The StyleIcons tests go through the
 * installed style and its resource folders, where an icon engine loads images again after a
 * change. Installed style and scale are shared by the whole process: each test starts with
 * install(), and those that change the scale set it back to 1.0.
 */
#include "KestoStyleTestAccess.h"
#include "MessageCapture.h"
#include "TestApplication.h"
#include "TestResources.h"

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Kesto::Style;

namespace {

// Fully opaque colours, so a centre pixel can be compared exactly; a faded one differs in its
// alpha.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0);

// The application has to exist before a style is applied. Applying at 1.0 also gives the test a
// known scale, whatever the display's own would be.
void install(const char* style)
{
    testApplication();
    registerTestResources();
    applyStyle(createStyle(QLatin1String(style)), 1.0);
}

// Converting to ARGB32 gives plain, not premultiplied, colour values. The middle pixel, (8, 8) for
// a 16 by 16 image, stays clear of smoothed edges.
QRgb centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    return image.pixel(image.width() / 2, image.height() / 2);
}

QRgb centre(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    return centre(icon.pixmap(QSize(16, 16), mode, state));
}

// Image files written into a temporary folder; names are absolute prefixes there.
class ImageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        install("KestoStyle");
        ASSERT_TRUE(folder.isValid());
    }

    // The result carries no suffix: the loaders add endings such as "-normal.svg" or "-hover.png"
    // themselves.
    QString prefix(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void writePng(const QString& path, QSize size, QRgb colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }

    void writeSvg(const QString& path, QSize size, const char* colour)
    {
        // The file is closed when the helper returns, so the whole text is on disk before an icon
        // is loaded from it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                  "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>\n")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QLatin1String(colour))
                       .toUtf8());
    }

    QTemporaryDir folder;
};

TEST_F(ImageFolder, SvgSetWithOnlyTheNormalImage)
{
    writeSvg(prefix("a-normal.svg"), {16, 16}, "#ff0000");
    const QIcon icon = iconByPrefixAbs(prefix("a"), {16, 16}, true);
    ASSERT_FALSE(icon.isNull());

    const QImage normal = icon.pixmap({16, 16}, QIcon::Normal, QIcon::Off).toImage();
    // With no hovered or clicked file, both modes must give the very image of the normal one, not
    // a tinted copy made by the style.
    for (const auto mode : {QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(icon.pixmap({16, 16}, mode, QIcon::Off).toImage(), normal) << mode;
    }
    EXPECT_EQ(icon.pixmap({16, 16}, QIcon::Active, QIcon::On).toImage(), normal);
    const QRgb disabled = centre(icon, QIcon::Disabled, QIcon::Off);
    // The disabled image is derived from the normal one at a quarter of its opacity: 255 * 0.25 is
    // about 64.
    EXPECT_NEAR(qAlpha(disabled), 64, 2);
    EXPECT_EQ(qAlpha(centre(icon, QIcon::Normal, QIcon::Off)), 255);
}

TEST_F(ImageFolder, SvgSetTakesItsVariantsAndCheckedImages)
{
    writeSvg(prefix("b-normal.svg"), {16, 16}, "#ff0000");
    writeSvg(prefix("b-normal-clicked.svg"), {16, 16}, "#0000ff");
    writeSvg(prefix("b-checked.svg"), {16, 16}, "#00ff00");
    writeSvg(prefix("b-checked-hovered.svg"), {16, 16}, "#ffff00");
    const QIcon icon = iconByPrefixAbs(prefix("b"), {16, 16}, false);
    // No "-normal-hovered" file exists, so hovering falls back to the normal red, while Selected
    // takes the clicked blue.
    EXPECT_EQ(centre(icon, QIcon::Active, QIcon::Off), kRed);
    EXPECT_EQ(centre(icon, QIcon::Selected, QIcon::Off), kBlue);
    EXPECT_EQ(centre(icon, QIcon::Normal, QIcon::On), kGreen);
    EXPECT_EQ(centre(icon, QIcon::Active, QIcon::On), kYellow);
    // The checked clicked image falls back to the checked hovered one.
    EXPECT_EQ(centre(icon, QIcon::Selected, QIcon::On), kYellow);
    // The disabled checked image is missing too, and is made by fading just as in the unchecked
    // case.
    EXPECT_NEAR(qAlpha(centre(icon, QIcon::Disabled, QIcon::On)), 64, 2);
}

// The two PNG forms put the pressed image at different places.
TEST_F(ImageFolder, PngFormsPlaceThePressedImageDifferently)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, QRgb>> files;
        std::vector<std::tuple<QIcon::Mode, QIcon::State, QRgb>> expected;
    };
    // Short sets start from ".png", long ones from "-normal.png". A short set's clicked image
    // lands at (Active, On), a long set's at (Selected, Off). Without a clicked or checked image,
    // (Active, On) takes the hover image, and without that the plain one: green for "short-hover",
    // red for "short-plain". In "long-unchecked" the hovered green also fills (Selected, Off).
    const Row rows[] = {
        {"short-hover",
         {{".png", kRed}, {"-hover.png", kGreen}},
         {{QIcon::Normal, QIcon::Off, kRed}, {QIcon::Active, QIcon::Off, kGreen}, {QIcon::Active, QIcon::On, kGreen}}},
        {"short-plain",
         {{".png", kRed}},
         {{QIcon::Active, QIcon::Off, kRed}, {QIcon::Active, QIcon::On, kRed}}},
        {"short-clicked",
         {{".png", kRed}, {"-clicked.png", kBlue}},
         {{QIcon::Active, QIcon::On, kBlue}}},
        {"long-checked",
         {{"-normal.png", kRed}, {"-normal-clicked.png", kBlue}, {"-checked.png", kYellow}},
         {{QIcon::Normal, QIcon::Off, kRed},
          {QIcon::Selected, QIcon::Off, kBlue},
          {QIcon::Active, QIcon::On, kYellow},
          {QIcon::Normal, QIcon::On, kYellow}}},
        {"long-unchecked",
         {{"-normal.png", kRed}, {"-normal-hovered.png", kGreen}},
         {{QIcon::Active, QIcon::Off, kGreen}, {QIcon::Selected, QIcon::Off, kGreen}, {QIcon::Active, QIcon::On, kGreen}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [suffix, colour] : row.files) {
            // Each row writes under its own name, because all rows share the folder and a leftover
            // variant would change the next row's fallbacks.
            writePng(prefix(row.name) + QLatin1String(suffix), {16, 16}, colour);
        }
        const QIcon icon = iconByPrefixAbs(prefix(row.name), {16, 16}, false);
        ASSERT_FALSE(icon.isNull());
        for (const auto& [mode, state, colour] : row.expected) {
            EXPECT_EQ(centre(icon, mode, state), colour) << "mode " << mode << " state " << state;
        }
    }
    // The short form has no pressed image of its own at (Selected, Off).
    EXPECT_NE(centre(iconByPrefixAbs(prefix("short-clicked"), {16, 16}, false), QIcon::Selected, QIcon::Off), kBlue);
}

TEST_F(ImageFolder, PngSetsFollowTheScale)
{
    writePng(prefix("p.png"), {10, 20}, kRed);
    KestoStyleTestAccess::setStyleScale(1.5);
    const QIcon scaled = iconByPrefixAbs(prefix("p"), {16, 16}, false);
    // At 1.5 the asked size is scaled, 16 * 1.5 = 24, and the 10 by 20 image is stretched to that
    // square without keeping its proportions.
    EXPECT_EQ(scaled.availableSizes(), QList<QSize>{QSize(24, 24)});
    KestoStyleTestAccess::setStyleScale(1.0);
    const QIcon natural = iconByPrefixAbs(prefix("p"), {16, 16}, false);
    // At scale 1 the asked size is ignored and the image keeps its own 10 by 20.
    EXPECT_EQ(natural.availableSizes(), QList<QSize>{QSize(10, 20)});
}

TEST_F(ImageFolder, LoadPixmapScaled)
{
    const QString path = prefix("tall.png");
    writePng(path, {10, 20}, kRed);
    struct Row
    {
        QSize asked;
        double scale;
        QSize expected;
    };
    // At scale 1 the file's own size is always kept. Otherwise the asked size is multiplied by the
    // scale, and one dimension that is not positive is enough to use the file's size instead: {16,
    // 0} at 2.0 gives 20 by 40. Fractions are dropped, so 5 * 1.25 = 6.25 becomes 6.
    const Row rows[] = {
        {{16, 16}, 1.0, {10, 20}},  {{-1, -1}, 1.0, {10, 20}}, {{16, 16}, 1.5, {24, 24}},
        {{-1, -1}, 1.5, {15, 30}},  {{0, 0}, 1.5, {15, 30}},   {{16, 0}, 2.0, {20, 40}},
        {{5, 5}, 1.25, {6, 6}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(loadPixmapScaled(path, row.asked, row.scale).size(), row.expected)
            << row.asked.width() << "x" << row.asked.height() << " at " << row.scale;
    }
    EXPECT_TRUE(loadPixmapScaled(prefix("none.png"), {16, 16}, 1.5).isNull());
}

TEST_F(ImageFolder, SvgToPixmapTakesAnExplicitSizeAsFinal)
{
    // The upper-case ending is deliberate: it must be accepted as SVG as well.
    const QString path = prefix("shape.SVG");
    writeSvg(path, {10, 20}, "#00ff00");
    KestoStyleTestAccess::setStyleScale(1.5);
    QPixmap out;
    ASSERT_TRUE(svgToPixmap(out, path));
    // Without a size, the drawing's own 10 by 20 is multiplied by 1.5.
    EXPECT_EQ(out.size(), QSize(15, 30));
    ASSERT_TRUE(svgToPixmap(out, path, {8, 8}));
    EXPECT_EQ(out.size(), QSize(8, 8));
    EXPECT_EQ(centre(out), kGreen);

    // A file that is not SVG inside keeps the previous result.
    const QString broken = prefix("broken.svg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the text; otherwise the loader could find an empty file instead of the
    // broken one.
    file.close();
    EXPECT_FALSE(svgToPixmap(out, broken));
    // Still the 8 by 8 of the last success, so a caller can keep using its pixmap after a false
    // return.
    EXPECT_EQ(out.size(), QSize(8, 8));
    KestoStyleTestAccess::setStyleScale(1.0);
}

TEST_F(ImageFolder, RenderSvgTruncatesTheScaledSize)
{
    writeSvg(prefix("r.svg"), {10, 20}, "#ff0000");
    QSvgRenderer renderer(prefix("r.svg"));
    const QPixmap rendered = renderSvgToPixmap(renderer, {10, 10}, 1.55);
    // 10 * 1.55 = 15.5 is cut to 15, where rounding would give 16.
    EXPECT_EQ(rendered.size(), QSize(15, 15));
    // A size that is not positive stands for the SVG's default size, which the scale still
    // multiplies: 10 by 20 at 2.0 gives 20 by 40.
    EXPECT_EQ(renderSvgToPixmap(renderer, {0, 0}, 1.0).size(), QSize(10, 20));
    EXPECT_EQ(renderSvgToPixmap(renderer, {-1, -1}, 2.0).size(), QSize(20, 40));
    EXPECT_EQ(rendered.toImage().pixel(7, 7), kRed);
}

TEST_F(ImageFolder, PixmapWithOpacity)
{
    QPixmap source(4, 4);
    source.fill(Qt::white);
    const QImage image = pixmapWithOpacity(source, 0.25).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(4, 4));
    // 255 * 0.25 = 63.75, with one step allowed for rounding.
    EXPECT_NEAR(qAlpha(image.pixel(1, 1)), 64, 1);
}

TEST_F(ImageFolder, BrokenSvgWarnsOnlyWhenAsked)
{
    const QString set = prefix("bad");
    QFile file(set + QLatin1String("-normal.svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg");
    file.close();
    writePng(set + QLatin1String("-normal.png"), {8, 8}, kRed); // never reached: SVG wins
    MessageCapture capture;
    // The last argument turns the warning on. Both calls return a null icon, but this one must
    // stay silent, so the single message below comes from the second call.
    EXPECT_TRUE(iconByPrefixAbs(set, {16, 16}, false).isNull());
    EXPECT_TRUE(MessageCapture::messages().isEmpty());
    EXPECT_TRUE(iconByPrefixAbs(set, {16, 16}, true).isNull());
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Style::iconByPrefixAbsSvg('%1-normal.svg') is failed\n").arg(set)});
}

TEST_F(ImageFolder, AbsoluteNamesAndEmptyName)
{
    writeSvg(prefix("abs-normal.svg"), {16, 16}, "#0000ff");
    MessageCapture capture;
    // An empty name means that no icon is wanted, so it gives a null icon without a warning.
    EXPECT_TRUE(iconByName(QString(), {16, 16}).isNull());
    EXPECT_TRUE(MessageCapture::messages().isEmpty());

    const QIcon found = iconByName(prefix("abs"), {-1, -1});
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(centre(found, QIcon::Normal, QIcon::Off), kBlue);

    // Absolute names warn as image sets, not as engine searches.
    for (const char* name : {"$x", "C:x", ":/nowhere/x", "\\x"}) {
        // Cleared for each name, since the whole list is compared and an earlier warning would
        // fail the next name.
        MessageCapture::messages().clear();
        EXPECT_TRUE(isAbsoluteIconName(QLatin1String(name))) << name;
        EXPECT_TRUE(iconByName(QLatin1String(name), {16, 16}).isNull()) << name;
        EXPECT_EQ(MessageCapture::messages(),
                  QStringList{QStringLiteral("Style::iconByPrefixAbs('%1-normal.*') is failed\n").arg(QLatin1String(name))});
    }
    EXPECT_FALSE(isAbsoluteIconName(QStringLiteral("std/new_doc")));
    // Only relative names get the installed style's folder in front; absolute and empty ones come
    // back unchanged.
    EXPECT_EQ(resolveIconPath(QStringLiteral("std/new_doc")), QStringLiteral(":/Styles/KestoStyle/std/new_doc"));
    EXPECT_EQ(resolveIconPath(QStringLiteral("C:x")), QStringLiteral("C:x"));
    EXPECT_EQ(resolveIconPath(QString()), QString());
}

TEST(StyleIcons, RelativeNamesFollowTheStyleFolderDownToKestoStyle)
{
    install("KestoStyle");
    for (const QSize size : {QSize(-1, -1), QSize(0, 0), QSize(24, 24)}) {
        const QIcon icon = iconByName(QStringLiteral("std/new_doc"), size);
        ASSERT_FALSE(icon.isNull());
        // isEmpty() holds for both (-1, -1) and (0, 0), and both must fall back to 16 by 16.
        // Asking for 512 shows that the icon reports its own size and does not grow to fill the
        // request.
        const QSize expected = size.isEmpty() ? QSize(16, 16) : size;
        EXPECT_EQ(icon.actualSize({512, 512}), expected);
    }
    install("MidStyle"); // MidStyle -> DarkStyle -> KestoStyle
    EXPECT_FALSE(iconByName(QStringLiteral("std/MessageBoxWarning"), {32, 32}).isNull());
}

TEST(StyleIcons, ShadowStylesReplaceTheirOwnFolderByTheBaseFolder)
{
    install("ModernDarkShadow");
    // The colour shows which folder's copy was taken when the name could be found in more than
    // one.
    const QIcon both = iconByName(QStringLiteral("chain/both"), {16, 16});
    ASSERT_FALSE(both.isNull());
    EXPECT_EQ(centre(both, QIcon::Normal, QIcon::Off), kGreen);

    MessageCapture capture;
    // The style's own folder is not part of the search, so a name that only it could supply fails
    // with the engine's warning.
    EXPECT_TRUE(iconByName(QStringLiteral("chain/own"), {16, 16}).isNull());
    EXPECT_EQ(MessageCapture::messages(), QStringList{QStringLiteral("Style::loadIconForEngine('chain/own') is failed\n")});

    // The chain still ends in the KestoStyle folder.
    EXPECT_FALSE(iconByName(QStringLiteral("std/new_doc"), {16, 16}).isNull());
}

TEST(StyleIcons, BrokenSetThroughTheEngineWarnsOnceAtTheEnd)
{
    install("KestoStyle");
    MessageCapture capture;
    EXPECT_TRUE(iconByName(QStringLiteral("chain/broken"), {16, 16}).isNull());
    // The broken set itself is tried silently; unlike a direct iconByPrefixAbs call with warnings
    // on, the only message names the icon that was asked for.
    EXPECT_EQ(MessageCapture::messages(),
              QStringList{QStringLiteral("Style::loadIconForEngine('chain/broken') is failed\n")});
}

TEST(StyleIcons, EngineReloadsOnlyWhenStyleOrScaleChanges)
{
    install("KestoStyle");
    QIcon icon = iconByName(QStringLiteral("chain/swap"), {16, 16});
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(centre(icon, QIcon::Normal, QIcon::Off), kBlue);

    // The counter covers every engine in the process, so the test compares differences. It is read
    // after the first pixmap, when the icon has already been loaded.
    const int loads = StyleIconEngineTestAccess::loads();
    QImage target(16, 16, QImage::Format_ARGB32);
    {
        QPainter painter(&target);
        icon.paint(&painter, target.rect());
        icon.paint(&painter, target.rect());
    }
    (void)icon.actualSize({16, 16});
    EXPECT_EQ(StyleIconEngineTestAccess::loads(), loads);

    applyStyle(createStyle(QStringLiteral("DarkStyle")), 1.0);
    // Clears the blue left by the earlier paints, so the yellow can only come from the reload.
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        icon.paint(&painter, target.rect());
    }
    EXPECT_EQ(target.pixel(8, 8), kYellow);
    EXPECT_EQ(StyleIconEngineTestAccess::loads(), loads + 1);

    // A copy of the icon carries the engine's state along.
    QIcon copy = icon;
    // Detaching a shared icon clones its engine. The clone shows the new style's yellow without
    // another load, so it took over the loaded images and the state they belong to.
    copy.detach();
    EXPECT_EQ(centre(copy, QIcon::Normal, QIcon::Off), kYellow);
    EXPECT_EQ(StyleIconEngineTestAccess::loads(), loads + 1);

    // Redirecting the installed style's folder counts as a change too.
    QApplication::style()->setProperty("ResourcePath", QStringLiteral(":/Styles/KestoStyle/"));
    EXPECT_EQ(centre(icon, QIcon::Normal, QIcon::Off), kBlue);
    EXPECT_EQ(StyleIconEngineTestAccess::loads(), loads + 2);

    KestoStyleTestAccess::setStyleScale(2.0);
    // The 16 by 16 asked for at creation becomes 32 by 32 at scale 2, and asking for the size
    // alone is enough to cause the reload.
    EXPECT_EQ(icon.actualSize({64, 64}), QSize(32, 32));
    EXPECT_EQ(StyleIconEngineTestAccess::loads(), loads + 3);
    KestoStyleTestAccess::setStyleScale(1.0);
}

TEST(StyleIcons, Cursors)
{
    install("KestoStyle");
    // A file that cannot be loaded gives the ordinary arrow rather than an empty cursor.
    EXPECT_EQ(loadCursor("missing.svg", 3, 3).shape(), Qt::ArrowCursor);
    const QCursor slider = loadCursor("slider_cursor.svg", 18, 6);
    EXPECT_EQ(slider.shape(), Qt::BitmapCursor);
    EXPECT_EQ(slider.hotSpot(), QPoint(18, 6));
    EXPECT_EQ(slider.pixmap().size(), QSize(36, 12));

    // The hot spot stays where it was given when the image grows with the scale.
    KestoStyleTestAccess::setStyleScale(2.0);
    // One side of {-1, 5} is not positive, so the file's own 36 by 12 is used and doubled to 72 by
    // 24; the 5 has no effect.
    const QCursor large = loadCursor("slider_cursor.svg", 18, 6, {-1, 5});
    EXPECT_EQ(large.pixmap().size(), QSize(72, 24));
    EXPECT_EQ(large.hotSpot(), QPoint(18, 6));
    KestoStyleTestAccess::setStyleScale(1.0);
}

TEST(StyleIcons, SetButtonIconWritesTheSizeOnlyWhenPositive)
{
    install("KestoStyle");
    QPushButton sized;
    setButtonIcon(&sized, "std/new_doc", "ToolButton", {20, 20});
    EXPECT_EQ(sized.property("kestoShape").toString(), QStringLiteral("ToolButton"));
    EXPECT_EQ(sized.property("kestoIcon").toString(), QStringLiteral("std/new_doc"));
    EXPECT_EQ(sized.property("kestoIconSize").toSize(), QSize(20, 20));
    EXPECT_FALSE(sized.icon().isNull());

    QPushButton unsized;
    // A height of 0 makes the size unusable as a whole: the property is not written at all, but
    // the button still gets its icon.
    setButtonIcon(&unsized, "std/new_doc", "", {20, 0});
    EXPECT_FALSE(unsized.property("kestoIconSize").isValid());
    EXPECT_FALSE(unsized.icon().isNull());
}

} // namespace
