#include "style/KestoStyle.h"

#include "style/StyleResources.h"
#include "style/UiScale.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/PaletteReader.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <stdexcept>

namespace Kesto::Style {

namespace {

// Reads one palette file of a style. A missing or unparsable file leaves `cache` as it is,
// with a debug line; an ill-formed one is read as the fallback by the reader itself.
template<typename Palette, typename Read>
void loadPaletteFile(const QString& path, Palette& cache, Read read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can not find standard palette file:" << path;
        return;
    }
    QXmlStreamReader reader(&file);
    try {
        cache = read(reader, Palette());
    } catch (const std::runtime_error&) {
        qDebug() << "Can not parse standard palette file:" << path;
    }
}

} // namespace

KestoStyle::KestoStyle()
{
    initKestoStyleResources();
    setObjectName(QStringLiteral("KestoStyle"));
    setProperty("ResourcePath", QStringLiteral(":/Styles/KestoStyle/"));
}

KestoStyle::~KestoStyle() = default;

void KestoStyle::polish(QApplication* application)
{
    applyFontSizeScaled(application);
    BaseStyle::polish(application);
}

QPalette KestoStyle::standardPalette() const
{
    if (!standardPaletteCache) {
        standardPaletteCache = std::make_unique<QPalette>();
        loadPaletteFile(resourcePath() + QLatin1String("Standard.palette"), *standardPaletteCache,
                        &PaletteReader::readStandard);
    }
    return *standardPaletteCache;
}

const ExtendedPalette* KestoStyle::extendedPalette() const
{
    if (!extendedPaletteCache) {
        extendedPaletteCache = std::make_unique<ExtendedPalette>();
        loadPaletteFile(resourcePath() + QLatin1String("Extended.palette"), *extendedPaletteCache,
                        &PaletteReader::readExtended);
    }
    return extendedPaletteCache.get();
}

int KestoStyle::styleFamily() const
{
    return 0;
}

QString KestoStyle::resourcePath() const
{
    return property("ResourcePath").toString();
}

bool KestoStyle::skinPixmap(const char* /*name*/, QPixmap& out) const
{
    // No skin images are shipped yet; callers fall back to plain drawing.
    out = QPixmap();
    return false;
}

QPixmap KestoStyle::emptyPatternPixmap(int /*cell*/) const
{
    return QPixmap();
}

} // namespace Kesto::Style
