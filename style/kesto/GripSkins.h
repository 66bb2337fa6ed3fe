#pragma once

#include <QImage>

namespace Kesto::Style {

class KestoStyleTestAccess;

// The grip skins of the classic style's tool-bar handles and splitter dots, decoded once and
// kept. They are loaded as images, not pixmaps, because their colour tables get recoloured
// for each palette, and a pixmap drops the table.
//
// An image is kept per resolved path and style scale. It is used while the files it came
// from are as they were: a resource that is registered or unregistered later makes the next
// use decode again. Everything runs on the GUI thread.
class GripSkins
{
public:
    // The skin `name` from the application style's folder, else the built-in one of the
    // KestoStyle folder; null when neither loads.
    static QImage decoded(const char* name);

private:
    friend class KestoStyleTestAccess;

    static int decodes;
};

} // namespace Kesto::Style
