#pragma once

#include <QString>
#include <QStringList>

namespace Kesto::Style {

// What an image of a style folder is looked up for.
enum class ImageUse {
    // An icon of the style-following icon engine.
    Icon,
    // A skin that a style draws with.
    Skin,
};

// The resource folders, in search order, that an image is looked up in while
// `applicationStyle` names the application style (not necessarily the style that asks).
// The list starts with `ownFolder`, except for the icons of the shadow styles, which come
// from their base style's folder instead; every list but the KestoStyle's icons ends in the
// KestoStyle folder.
QStringList imageFolders(const QString& applicationStyle, const QString& ownFolder, ImageUse use);

} // namespace Kesto::Style
