/*
 * Creates styles by name from a fixed table and answers questions about the application's current
 * style. Each table entry pairs a name with an instance of one template function, so a new style
 * needs only a new entry.
 */
#include "style/StyleFactory.h"

#include "style/StyleClasses.h"

#include <QApplication>
#include <QString>

namespace Kesto::Style {

namespace {

template<typename Style>
QStyle* make()
{
    return new Style;
}

// Looked up in this order, by exact name.
const struct {
    const char* name;
    QStyle* (*make)();
} kStyles[] = {
    {"KestoStyle", &make<KestoStyle>},
    {"MidStyle", &make<MidStyle>},
    {"DarkStyle", &make<DarkStyle>},
    {"KestoOldStyle", &make<KestoOldStyle>},
    {"ModernStyle", &make<ModernStyle>},
    {"ModernGray", &make<ModernGray>},
    {"ModernDarkShadow", &make<ModernDarkShadow>},
    {"ModernLightShadow", &make<ModernLightShadow>},
    {"ModernMidShadow", &make<ModernMidShadow>},
};

} // namespace

QStyle* createStyle(const QString& name)
{
    for (const auto& style : kStyles) {
        if (name == QLatin1String(style.name)) {
            return style.make();
        }
    }
    // An unknown name, or one in different case, gets the classic style, so the result is never
    // null.
    return new KestoStyle;
}

bool isModernStyleActive()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    // A style from outside the family fails the cast and counts as not Modern.
    const auto* style = dynamic_cast<const BaseStyle*>(QApplication::style());
    return style && style->styleFamily() == 1;
}

QString applicationStyleName()
{
    const QStyle* style = QApplication::style();
    return style ? style->objectName() : QString();
}

} // namespace Kesto::Style
