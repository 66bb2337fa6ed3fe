#include "style/StyleFolders.h"

namespace Kesto::Style {

QStringList imageFolders(const QString& applicationStyle, const QString& ownFolder, ImageUse use)
{
    const QString kesto = QStringLiteral(":/Styles/KestoStyle/");
    const QString dark = QStringLiteral(":/Styles/DarkStyle/");
    const auto is = [](const QString& style, const char* name) { return style == QLatin1String(name); };

    QStringList folders;
    if (use == ImageUse::Skin) {
        // Styles without a skin of their own borrow the classic ones; the darker styles take
        // the dark variant first.
        folders << ownFolder;
        if (is(applicationStyle, "ModernGray") || is(applicationStyle, "MidStyle")
            || is(applicationStyle, "ModernDarkShadow")) {
            folders << dark;
        }
        folders << kesto;
        return folders;
    }

    // The shadow styles draw their icons from their base style's folder and go on as that
    // style; what their own folder holds is not used.
    QString style = applicationStyle;
    if (is(style, "ModernDarkShadow") || is(style, "ModernMidShadow")) {
        folders << QStringLiteral(":/Styles/ModernGray/");
        style = QStringLiteral("ModernGray");
    } else if (is(style, "ModernLightShadow")) {
        folders << QStringLiteral(":/Styles/ModernStyle/");
        style = QStringLiteral("ModernStyle");
    } else {
        folders << ownFolder;
    }
    if (is(style, "ModernGray")) {
        folders << dark << QStringLiteral(":/Styles/MidStyle/");
    } else if (is(style, "MidStyle")) {
        folders << dark;
    }
    if (!is(style, "KestoStyle")) {
        folders << kesto;
    }
    return folders;
}

} // namespace Kesto::Style
