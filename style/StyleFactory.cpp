#include "style/StyleFactory.h"

#include "style/StyleClasses.h"

#include <QApplication>
#include <QString>

namespace Kesto::Style {

QStyle* createStyle(const QString& name)
{
    if (name == QLatin1String("KestoStyle")) {
        return new KestoStyle;
    }
    if (name == QLatin1String("MidStyle")) {
        return new MidStyle;
    }
    if (name == QLatin1String("DarkStyle")) {
        return new DarkStyle;
    }
    if (name == QLatin1String("KestoOldStyle")) {
        return new KestoOldStyle;
    }
    if (name == QLatin1String("ModernStyle")) {
        return new ModernStyle;
    }
    if (name == QLatin1String("ModernGray")) {
        return new ModernGray;
    }
    if (name == QLatin1String("ModernDarkShadow")) {
        return new ModernDarkShadow;
    }
    if (name == QLatin1String("ModernLightShadow")) {
        return new ModernLightShadow;
    }
    if (name == QLatin1String("ModernMidShadow")) {
        return new ModernMidShadow;
    }
    return new KestoStyle;
}

bool isModernStyleActive()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const auto* style = dynamic_cast<const BaseStyle*>(QApplication::style());
    return style && style->styleFamily() == 1;
}

} // namespace Kesto::Style
