/*
 * Turns the prefix of an image set into a QIcon, and single files into pixmaps and cursors. A
 * relative name goes from iconByName into a StyleIconEngine, which calls back into
 * loadIconForEngine when it is built and again once the style folder or scale has changed; that
 * tries iconByPrefixAbs in one folder after another. An absolute name goes to iconByPrefixAbs
 * directly, so its icon keeps the scale it was loaded at. svgSet and pngSet then fill the gaps of
 * a set from the images it does have.
 */
#include "style/StyleIcons.h"

#include "style/StyleFactory.h"
#include "style/StyleFolders.h"
#include "style/StyleIconEngine.h"
#include "style/UiScale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QVariant>

#include <cmath>
#include <memory>

namespace Kesto::Style {

namespace {

QString applicationResourcePath()
{
    const QStyle* style = QApplication::style();
    return style ? style->property("ResourcePath").toString() : QString();
}

// One SVG image: exists and loads, rendered at the size and scale. A missing file is
// normal (an image set's optional forms, a style's missing skin); asking the renderer would
// log for each one.
bool loadSvg(const QString& path, const QSize& size, double scale, QPixmap& out)
{
    if (!QFile::exists(path)) {
        return false;
    }
    QSvgRenderer renderer;
    if (!renderer.load(path)) {
        return false;
    }
    // Written only here, so the caller's pixmap survives a failed load.
    out = renderSvgToPixmap(renderer, size, scale);
    return true;
}

// Adds base and its "-hovered", "-clicked" and "-disabled" forms under state. A missing
// hovered form is base, a missing clicked form the hovered one, a missing disabled form base
// at a quarter opacity. Returns the clicked form.
QPixmap addStateForms(QIcon& icon, const QString& stem, const QPixmap& base, QIcon::State state,
                      const QSize& size, double scale)
{
    // Hovered has to be settled before clicked, which falls back on it. With only x-normal.svg and
    // x-normal-clicked.svg present, stem x-normal gives Active the normal image and Selected the
    // clicked one.
    QPixmap hovered;
    if (!loadSvg(stem + QLatin1String("-hovered.svg"), size, scale, hovered)) {
        hovered = base;
    }
    QPixmap clicked;
    if (!loadSvg(stem + QLatin1String("-clicked.svg"), size, scale, clicked)) {
        clicked = hovered;
    }
    QPixmap disabled;
    if (!loadSvg(stem + QLatin1String("-disabled.svg"), size, scale, disabled)) {
        disabled = pixmapWithOpacity(base, 0.25);
    }
    icon.addPixmap(base, QIcon::Normal, state);
    icon.addPixmap(hovered, QIcon::Active, state);
    icon.addPixmap(clicked, QIcon::Selected, state);
    icon.addPixmap(disabled, QIcon::Disabled, state);
    return clicked;
}

QIcon svgSet(const QString& prefix, const QSize& size, double scale, bool warn)
{
    QIcon icon;
    QPixmap normal;
    if (!loadSvg(prefix + QLatin1String("-normal.svg"), size, scale, normal)) {
        if (warn) {
            qWarning("Style::iconByPrefixAbsSvg('%s') is failed\n",
                     qUtf8Printable(prefix + QLatin1String("-normal.svg")));
        }
        return QIcon();
    }
    // The clicked image is kept to stand for the On state when the set has no usable checked
    // image.
    const QPixmap clicked
        = addStateForms(icon, prefix + QLatin1String("-normal"), normal, QIcon::Off, size, scale);

    const QString checkedPath = prefix + QLatin1String("-checked.svg");
    QPixmap checked;
    // Existence is tested apart from loading, so that a set without a checked form stays silent
    // while one that is there but does not load can warn.
    if (!QFile::exists(checkedPath)) {
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
        return icon;
    }
    if (!loadSvg(checkedPath, size, scale, checked)) {
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
        if (warn) {
            qWarning("Style::iconByPrefixAbsSvg('%s') is failed\n", qUtf8Printable(checkedPath));
        }
        return icon;
    }
    addStateForms(icon, prefix + QLatin1String("-checked"), checked, QIcon::On, size, scale);
    return icon;
}

// A missing disabled image adds no entry, and QIcon then derives the disabled look from another
// one; the SVG sets store a faded copy instead.
void addIfLoaded(QIcon& icon, const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    if (!pixmap.isNull()) {
        icon.addPixmap(pixmap, mode, state);
    }
}

// The pressed image of the short form goes to (Active, On), that of the long form to
// (Selected, Off): the two forms come from different generations of artwork.
QIcon pngSet(const QString& prefix, const QSize& size, double scale, bool warn)
{
    const auto load = [&](const char* suffix) {
        return loadPixmapScaled(prefix + QLatin1String(suffix), size, scale);
    };
    QIcon icon;
    const QPixmap plain = load(".png");
    // The short form wins: once prefix.png loads, no file of the long form is read, not even a
    // checked one.
    if (!plain.isNull()) {
        QPixmap hover = load("-hover.png");
        QPixmap clicked = load("-clicked.png");
        const QPixmap disabled = load("-disabled.png");
        if (hover.isNull()) {
            hover = plain;
        }
        if (clicked.isNull()) {
            clicked = hover;
        }
        icon.addPixmap(plain, QIcon::Normal, QIcon::Off);
        icon.addPixmap(hover, QIcon::Active, QIcon::Off);
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
        addIfLoaded(icon, disabled, QIcon::Disabled, QIcon::Off);
        return icon;
    }

    const QPixmap normal = load("-normal.png");
    if (normal.isNull()) {
        if (warn) {
            qWarning("Style::iconByPrefixAbs('%s') is failed\n",
                     qUtf8Printable(prefix + QLatin1String("-normal.*")));
        }
        return QIcon();
    }
    // Hovered falls back on normal, then clicked on hovered, so a set of just -normal.png has the
    // same image in its Normal, Active and Selected entries for Off.
    QPixmap hovered = load("-normal-hovered.png");
    if (hovered.isNull()) {
        hovered = normal;
    }
    QPixmap clicked = load("-normal-clicked.png");
    if (clicked.isNull()) {
        clicked = hovered;
    }
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    icon.addPixmap(hovered, QIcon::Active, QIcon::Off);
    icon.addPixmap(clicked, QIcon::Selected, QIcon::Off);
    addIfLoaded(icon, load("-normal-disabled.png"), QIcon::Disabled, QIcon::Off);

    const QPixmap checked = load("-checked.png");
    if (checked.isNull()) {
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
        return icon;
    }
    QPixmap checkedHovered = load("-checked-hovered.png");
    if (checkedHovered.isNull()) {
        checkedHovered = checked;
    }
    QPixmap checkedClicked = load("-checked-clicked.png");
    if (checkedClicked.isNull()) {
        checkedClicked = checkedHovered;
    }
    icon.addPixmap(checked, QIcon::Normal, QIcon::On);
    icon.addPixmap(checkedHovered, QIcon::Active, QIcon::On);
    icon.addPixmap(checkedClicked, QIcon::Selected, QIcon::On);
    addIfLoaded(icon, load("-checked-disabled.png"), QIcon::Disabled, QIcon::On);
    return icon;
}

} // namespace

bool isAbsoluteIconName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    const QChar first = name.at(0);
    // The last test takes drive paths such as C:/icons/a; the size check keeps at(1) in range for
    // a one-letter name.
    return first == QLatin1Char('$') || first == QLatin1Char('/') || first == QLatin1Char(':')
        || first == QLatin1Char('\\') || (name.size() > 1 && name.at(1) == QLatin1Char(':'));
}

QIcon iconByName(const QString& name, const QSize& size)
{
    if (name.isEmpty() || isAbsoluteIconName(name)) {
        return iconByPrefixAbs(name, size, true);
    }
    // The constructor has already loaded the image set, so hasIcon is known at once. On failure
    // the engine is dropped and the caller gets a null icon to test for; otherwise QIcon takes the
    // engine over, hence release.
    auto engine = std::make_unique<StyleIconEngine>(name, size);
    if (!engine->hasIcon()) {
        return QIcon();
    }
    return QIcon(engine.release());
}

QString resolveIconPath(const QString& name)
{
    if (name.isEmpty() || isAbsoluteIconName(name)) {
        return name;
    }
    // Joined as they are, so the property has to end in a slash. Neither the fallback folders nor
    // the file's existence are looked at.
    return applicationResourcePath() + name;
}

QIcon iconByPrefixAbs(const QString& prefix, const QSize& size, bool warn)
{
    if (prefix.isEmpty()) {
        return QIcon();
    }
    const double scale = currentStyleScale();
    // An existing -normal.svg decides for SVG alone: if it does not load, the PNG files of the
    // same prefix are not tried.
    if (QFile::exists(prefix + QLatin1String("-normal.svg"))) {
        return svgSet(prefix, size, scale, warn);
    }
    return pngSet(prefix, size, scale, warn);
}

QIcon loadIconForEngine(const QString& name, const QSize& size)
{
    const QStringList folders = imageFolders(applicationStyleName(), applicationResourcePath(), ImageUse::Icon);
    for (const QString& folder : folders) {
        // The first folder with a usable set supplies the whole icon; a form missing there is not
        // taken from a later folder. Warnings are off because a miss in one folder is normal.
        QIcon icon = iconByPrefixAbs(folder + name, size, false);
        if (!icon.isNull()) {
            return icon;
        }
    }
    qWarning("Style::loadIconForEngine('%s') is failed\n", qUtf8Printable(name));
    return QIcon();
}

bool svgToPixmap(QPixmap& out, const QString& path, const QSize& size, bool /*flag*/)
{
    // At a style scale of 1.5 an SVG asked for at 16x16 comes out 16x16, while a 20x20 document
    // without a size comes out 30x30.
    const double scale = (size.width() <= 0 || size.height() <= 0) ? currentStyleScale() : 1.0;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        if (!loadSvg(path, size, scale, out)) {
            return false;
        }
    } else {
        out = loadPixmapScaled(path, size, scale);
    }
    return !out.isNull();
}

bool svgToPixmap(QPixmap& out, const QString& path)
{
    return svgToPixmap(out, path, QSize(-1, -1));
}

QPixmap renderSvgToPixmap(QSvgRenderer& renderer, const QSize& size, double scale)
{
    const QSize base = (size.width() < 1 || size.height() < 1) ? renderer.defaultSize() : size;
    // Truncated, not rounded: 15 pixels at 1.5 is 22.5 and becomes 22.
    const QSize target(int(std::trunc(base.width() * scale)), int(std::trunc(base.height() * scale)));
    QImage image(target, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
    }
    return QPixmap::fromImage(image);
}

QPixmap loadPixmapScaled(const QString& path, const QSize& size, double scale)
{
    QPixmap pixmap(path);
    // The null test keeps a missing file from the scaling calls, which log for a null pixmap.
    if (scale == 1.0 || pixmap.isNull()) {
        return pixmap;
    }
    // At 1.5 a 40x20 file asked for at 16x16 becomes 24x24, its proportions lost; without a size
    // it becomes 60x30.
    if (size.width() > 0 && size.height() > 0) {
        return pixmap.scaled(int(std::trunc(scale * size.width())), int(std::trunc(scale * size.height())),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return pixmap.scaledToHeight(int(std::trunc(pixmap.height() * scale)), Qt::SmoothTransformation);
}

QPixmap pixmapWithOpacity(const QPixmap& source, double opacity)
{
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Multiplies with the alpha the source already has: a pixel of alpha 200 at opacity 0.25
        // ends near 50.
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, source);
    }
    return QPixmap::fromImage(image);
}

QCursor loadCursor(const char* name, int hotX, int hotY, const QSize& size)
{
    // The name carries its extension: .svg goes to the SVG renderer, anything else to the raster
    // loader.
    const QString path = QLatin1String(":/cursors/") + QString::fromUtf8(name);
    const QSize wanted = (size.width() < 0 || size.height() < 0) ? QSize(-1, -1) : size;
    QPixmap pixmap;
    svgToPixmap(pixmap, path, wanted);
    if (pixmap.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(pixmap, hotX, hotY);
}

void setButtonIcon(QAbstractButton* button, const char* icon, const char* shape, const QSize& size)
{
    button->setProperty("kestoShape", QString::fromLatin1(shape));
    button->setProperty("kestoIcon", QString::fromLatin1(icon));
    if (size.width() > 0 && size.height() > 0) {
        button->setProperty("kestoIconSize", size);
    }
    // A relative name gives an icon that follows later style changes by itself, so this need not
    // be called again for them.
    button->setIcon(iconByName(QString::fromLatin1(icon), size));
}

} // namespace Kesto::Style
