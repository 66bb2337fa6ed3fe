#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;
class QSvgRenderer;

namespace Kesto::Style {

// Icons, pixmaps and cursors from the image sets compiled into the style folders. An image
// set is a path prefix plus one file per icon mode and state:
//   SVG:              -normal.svg, -normal-hovered.svg, -normal-clicked.svg,
//                     -normal-disabled.svg, -checked.svg and its three variants
//   PNG, short form:  .png, -hover.png, -clicked.png, -disabled.png
//   PNG, long form:   -normal.png, ... as the SVG set
// Everything runs on the GUI thread.

// A name is absolute when it starts with '$', '/', ':' or '\\', or has ':' second.
bool isAbsoluteIconName(const QString& name);

// Absolute and empty names go to iconByPrefixAbs (with warnings); relative names become a
// StyleIconEngine that follows the application style. Null when nothing was found.
QIcon iconByName(const QString& name, const QSize& size);

// An empty or absolute name unchanged, any other prefixed with the application style's
// "ResourcePath".
QString resolveIconPath(const QString& name);

// The image set of a prefix at the current scale; null for an empty prefix or no set.
QIcon iconByPrefixAbs(const QString& prefix, const QSize& size, bool warn);

// The image set of a relative name, searched through the style folders down to the
// KestoStyle folder; warns when nothing was found.
QIcon loadIconForEngine(const QString& name, const QSize& size);

// One image file to a pixmap: an explicit size is final, an invalid one means the natural
// size at the current scale. Returns !out.isNull(); a failed SVG load leaves out alone.
bool svgToPixmap(QPixmap& out, const QString& path, const QSize& size, bool flag = false);
bool svgToPixmap(QPixmap& out, const QString& path);

// Renders loaded SVG data at trunc(size * scale) (the document's own size when size is not
// positive) onto a transparent ARGB32 image.
QPixmap renderSvgToPixmap(QSvgRenderer& renderer, const QSize& size, double scale);

// A raster file: at scale 1 its natural size whatever size is asked; otherwise scaled to
// trunc(size * scale), or to trunc(height * scale) keeping the aspect ratio when size is
// not positive.
QPixmap loadPixmapScaled(const QString& path, const QSize& size, double scale);

// A translucent copy.
QPixmap pixmapWithOpacity(const QPixmap& source, double opacity);

// A cursor from ":/cursors/" + name; the arrow cursor when the image is missing. The hot
// spot is taken as given, not scaled.
QCursor loadCursor(const char* name, int hotX, int hotY, const QSize& size = QSize(-1, -1));

// Sets "kestoShape", "kestoIcon" and, when both components are positive, "kestoIconSize",
// then the icon by name.
void setButtonIcon(QAbstractButton* button, const char* icon, const char* shape, const QSize& size);

} // namespace Kesto::Style
