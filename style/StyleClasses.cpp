/*
 * Constructors of the named styles, which differ only in the name they pass to one helper. It runs
 * after the base constructor, so its values replace any the base has set.
 */
#include "style/StyleClasses.h"

#include "style/StyleResources.h"

#include <QVariant>

namespace Kesto::Style {

namespace {

void name(QObject* style, const char* objectName)
{
    const QString text = QString::fromLatin1(objectName);
    style->setObjectName(text);
    // The closing slash is needed because palette file names are appended directly, as in
    // ":/Styles/DarkStyle/Standard.palette".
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

} // namespace Kesto::Style
