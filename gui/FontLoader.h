#pragma once

#include <QFont>
#include <QString>

#include <mutex>
#include <utility>

namespace Kesto::GUI {

// The Roboto font of the shared GUI bundle (":/fonts/Roboto-Regular.ttf") at the default
// point size and weight, not italic. The file is registered with the font database once
// per process; when that fails, the database's substitute for "Verdana" is used instead.
// Every call returns a font of the same family; calls that race on the first use still
// register the file once.
QFont getRobotoFont();

namespace Detail {

// The registration behind getRobotoFont for one font file: the first family() registers
// the file and settles the family (the file's first family, or the fallback), later calls
// return the settled family without registering again.
class RobotoFontLoader
{
public:
    explicit RobotoFontLoader(QString fontPath) : path(std::move(fontPath)) {}

    QString family();

private:
    QString path;
    QString familyName = QStringLiteral("Roboto");
    std::once_flag once;
};

} // namespace Detail

} // namespace Kesto::GUI
