#include "style/kesto/GripSkins.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QFile>
#include <QHash>
#include <QString>

namespace Kesto::Style {

int GripSkins::decodes = 0;

namespace {

struct Entry
{
    QImage image;
    // Whether the resolved and the built-in file existed when the image was decoded.
    bool resolvedExisted = false;
    bool builtInExisted = false;
};

QHash<QString, Entry>& entries()
{
    // Lives as long as the process, like the resources it mirrors.
    static auto* const cache = new QHash<QString, Entry>;
    return *cache;
}

} // namespace

QImage GripSkins::decoded(const char* name)
{
    const QString skin = QLatin1String(name);
    const QString resolved = resolveIconPath(skin);
    const QString builtIn = QLatin1String(":/Styles/KestoStyle/") + skin;
    const bool resolvedExists = QFile::exists(resolved);
    const bool builtInExists = QFile::exists(builtIn);

    const QString key = resolved + QLatin1Char('@') + QString::number(currentStyleScale());
    auto found = entries().constFind(key);
    if (found != entries().constEnd() && found->resolvedExisted == resolvedExists
        && found->builtInExisted == builtInExists) {
        return found->image;
    }

    ++decodes;
    // The resolved file wins over the built-in one.
    QImage image(resolved);
    if (image.isNull()) {
        image = QImage(builtIn);
    }
    entries().insert(key, Entry{image, resolvedExists, builtInExists});
    return image;
}

} // namespace Kesto::Style
