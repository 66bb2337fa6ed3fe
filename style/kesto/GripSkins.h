#pragma once

#include <QImage>

namespace Kesto::Style {

class KestoStyleTestAccess;

// The grip skins of the classic style's tool-bar handles and splitter dots, decoded once and
// kept. They are loaded as images, not pixmaps, because their colour tables get recoloured
// for each palette, and a pixmap drops the table.
//
// An image is kept per resolved path and style scale, and all of them are dropped when a
// style of the family is polished onto the application or unpolished from it. Between
// those, a use compares the resource entries the image came from with the ones registered
// now, in memory, so a bundle that is unregistered, or replaced by another at the same path,
// is seen without reading a file or decoding. A file outside the resource tree is read
// again only after such a style change. Everything runs on the GUI thread.
class GripSkins
{
public:
    // The skin `name` from the application style's folder, else the built-in one of the
    // KestoStyle folder; null when neither loads.
    static QImage decoded(const char* name);

    // Forgets every kept image.
    static void clear();

private:
    friend class KestoStyleTestAccess;

    static int decodes;
};

} // namespace Kesto::Style
