/*
 * Looks up extended colours by role number and role numbers by name; a colour that cannot be found
 * becomes the caller's fallback.
 */
#include "style/palette/ExtendedPalette.h"

#include "style/kesto/KestoStyle.h"

#include <QApplication>
#include <QHash>
#include <QString>

namespace Kesto::Style {

QColor ExtendedPalette::color(int role, const QColor& fallback) const
{
    const auto it = colors.constFind(role);
    if (it == colors.constEnd()) {
        return fallback;
    }
    // Keeps the stored alpha, which QColor's QRgb constructor would drop: 0x80ff0000 stays half
    // transparent.
    return QColor::fromRgba(it.value());
}

int extendedRoleByName(const QString& name)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> table;
        // The array index becomes the role number, so the names must stay in role order.
        for (int i = 0; i < kExtendedRoleCount; ++i) {
            table.insert(QString::fromLatin1(kExtendedRoleNames[i]), i);
        }
        return table;
    }();
    return byName.value(name, -1);
}

QColor extendedColor(int role, const QColor& fallback)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return fallback; // no widget application, so no application style
    }
    // A proxy style wrapping a KestoStyle fails this cast too and yields the fallback.
    const auto* style = qobject_cast<const KestoStyle*>(QApplication::style());
    if (!style) {
        return fallback;
    }
    return style->extendedPalette()->color(role, fallback);
}

} // namespace Kesto::Style
