// Draws the raster skins of the classic styles at their exact pixel sizes. Small grips and
// handles are drawn pixel by pixel, where a vector picture would blur at these sizes.
//
//   vyro_skingen <KestoStyle|DarkStyle|MidStyle> <output folder>
//       writes <folder>/skin/statusbar-resizeico{,-hover,-clicked,-disabled}.png (15 x 21)
//       and the palette images <folder>/skin/toolbar-handle.png (6 x 6) and
//       <folder>/skin/toolbar-handle-simple.png (3 x 3)
//   vyro_skingen --swatch <width> <height> <#rrggbb> <output.png>
//       a plain opaque rectangle (test resources)

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct StyleGreys
{
    const char* name;
    // Grip dots: normal, hovered, pressed, disabled.
    QRgb grip[4];
    // The three shades of the tool-bar handle: shadow, middle, light. The drawing code
    // replaces them with colours of the current palette; these show the intent.
    QRgb handle[3];
};

const StyleGreys kStyles[] = {
    {"KestoStyle", {qRgb(140, 140, 140), qRgb(90, 90, 90), qRgb(60, 60, 60), qRgb(195, 195, 195)},
     {qRgb(120, 120, 120), qRgb(180, 180, 180), qRgb(245, 245, 245)}},
    {"DarkStyle", {qRgb(130, 130, 130), qRgb(175, 175, 175), qRgb(210, 210, 210), qRgb(85, 85, 85)},
     {qRgb(25, 25, 25), qRgb(70, 70, 70), qRgb(120, 120, 120)}},
    {"MidStyle", {qRgb(150, 150, 150), qRgb(190, 190, 190), qRgb(220, 220, 220), qRgb(105, 105, 105)},
     {qRgb(45, 45, 45), qRgb(95, 95, 95), qRgb(150, 150, 150)}},
};

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// 15 x 21 with a triangle of 2 x 2 dots in the lower right corner, pointing at the corner
// the window is dragged by. The top five rows stay empty: the grip is drawn five pixels
// above its cell.
QImage resizeGrip(QRgb grey)
{
    QImage image(15, 21, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (row + col < 3) {
                continue;
            }
            const int x = 3 + 3 * col;
            const int y = 8 + 3 * row;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    image.setPixel(x + dx, y + dy, grey);
                }
            }
        }
    }
    return image;
}

// A raised dot: shadow at the top left, light at the bottom right. Index 0 is transparent.
const uchar kDot[3][3] = {{1, 1, 2}, {1, 2, 3}, {2, 3, 3}};

QImage paletteImage(int side, const QRgb (&shades)[3], bool twoDots)
{
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable({qRgba(0, 0, 0, 0), shades[0], shades[1], shades[2]});
    image.fill(0);
    const int dots = twoDots ? 2 : 1;
    for (int d = 0; d < dots; ++d) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                image.setPixel(3 * d + x, 3 * d + y, kDot[y][x]);
            }
        }
    }
    return image;
}

int writeStyle(const char* styleName, const QString& folder)
{
    const StyleGreys* style = nullptr;
    for (const StyleGreys& s : kStyles) {
        if (std::strcmp(s.name, styleName) == 0) {
            style = &s;
        }
    }
    if (!style) {
        std::fprintf(stderr, "unknown style %s\n", styleName);
        return 2;
    }
    const QString skin = folder + QStringLiteral("/skin/");
    if (!QDir().mkpath(skin)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(skin));
        return 1;
    }
    const char* const grips[] = {"statusbar-resizeico.png", "statusbar-resizeico-hover.png",
                                 "statusbar-resizeico-clicked.png", "statusbar-resizeico-disabled.png"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        ok = save(resizeGrip(style->grip[i]), skin + QLatin1String(grips[i])) && ok;
    }
    ok = save(paletteImage(6, style->handle, true), skin + QStringLiteral("toolbar-handle.png")) && ok;
    ok = save(paletteImage(3, style->handle, false), skin + QStringLiteral("toolbar-handle-simple.png")) && ok;
    return ok ? 0 : 1;
}

int writeSwatch(int width, int height, const char* colour, const char* path)
{
    const QColor fill(QString::fromLatin1(colour));
    if (width <= 0 || height <= 0 || !fill.isValid()) {
        std::fprintf(stderr, "bad swatch %dx%d %s\n", width, height, colour);
        return 2;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return save(image, QString::fromLocal8Bit(path)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // No application object: images are written without a platform.
    if (argc == 6 && std::strcmp(argv[1], "--swatch") == 0) {
        return writeSwatch(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
    }
    if (argc == 3) {
        return writeStyle(argv[1], QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr,
                 "usage: %s <style> <output folder>\n"
                 "       %s --swatch <width> <height> <#rrggbb> <output.png>\n",
                 argv[0], argv[0]);
    return 2;
}
