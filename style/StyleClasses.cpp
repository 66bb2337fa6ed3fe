#include "style/StyleClasses.h"

#include "style/StyleResources.h"

#include <QStyleFactory>
#include <QVariant>

namespace Kesto::Style {

namespace {

void name(QObject* style, const char* objectName)
{
    const QString text = QString::fromLatin1(objectName);
    style->setObjectName(text);
    style->setProperty("ResourcePath", QStringLiteral(":/Styles/") + text + QLatin1Char('/'));
}

} // namespace

DarkStyle::DarkStyle()
{
    name(this, "DarkStyle");
}

MidStyle::MidStyle()
{
    name(this, "MidStyle");
}

ModernStyle::ModernStyle()
{
    name(this, "ModernStyle");
}

int ModernStyle::styleFamily() const
{
    return 1;
}

ModernGray::ModernGray()
{
    name(this, "ModernGray");
}

ModernDarkShadow::ModernDarkShadow()
{
    name(this, "ModernDarkShadow");
}

ModernLightShadow::ModernLightShadow()
{
    name(this, "ModernLightShadow");
}

ModernMidShadow::ModernMidShadow()
{
    name(this, "ModernMidShadow");
}

// The platform default style on this system is Fusion; naming it keeps the look the same
// whatever platform theme the process happens to find.
KestoOldStyle::KestoOldStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // A process may build this style before any KestoStyle; it needs the resources too.
    initKestoStyleResources();
    setObjectName(QStringLiteral("KestoOldStyle"));
    setProperty("ResourcePath", QStringLiteral(":/OldStyle/"));
}

bool KestoOldStyle::skinPixmap(const char* /*name*/, QPixmap& out) const
{
    out = QPixmap();
    return false;
}

QString KestoOldStyle::resourcePath() const
{
    return property("ResourcePath").toString();
}

} // namespace Kesto::Style
