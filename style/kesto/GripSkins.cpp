#include "style/kesto/GripSkins.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QByteArray>
#include <QHash>
#include <QResource>
#include <QString>

namespace Kesto::Style {

int GripSkins::decodes = 0;

namespace {

// A resource entry as an image was decoded from it: whether the path was registered and
// the bytes it held. An empty path stands for a source that was not consulted.
struct Source
{
    QString path;
    bool registered = false;
    QByteArray bytes;
};

bool inResourceTree(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

Source sourceOf(const QString& path)
{
    Source source{path, false, {}};
    if (inResourceTree(path)) {
        const QResource resource(path);
        source.registered = resource.isValid();
        if (source.registered) {
            // A copy: the bundle's memory may go away when it is unregistered.
            source.bytes = QByteArray(reinterpret_cast<const char*>(resource.data()),
                                      int(resource.size()));
        }
    }
    return source;
}

// Whether the source still holds what the image was decoded from. The lookup walks the
// in-memory resource tree and opens no file; a file outside the tree counts as unchanged
// until a style change drops the image.
bool unchanged(const Source& source)
{
    if (!inResourceTree(source.path)) {
        return true;
    }
    const QResource resource(source.path);
    if (!resource.isValid()) {
        return !source.registered;
    }
    // The bytes as the bundle holds them (compressed or not), compared in place.
    const QByteArray now = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                   int(resource.size()));
    return source.registered && now == source.bytes;
}

struct Entry
{
    QImage image;
    Source resolved;
    Source builtIn; // consulted only when the resolved file did not load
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
    const QString key = resolved + QLatin1Char('@') + QString::number(currentStyleScale());
    const auto found = entries().constFind(key);
    if (found != entries().constEnd() && unchanged(found->resolved) && unchanged(found->builtIn)) {
        return found->image;
    }

    ++decodes;
    Entry entry;
    // The resolved file wins over the built-in one.
    entry.resolved = sourceOf(resolved);
    entry.image = QImage(resolved);
    if (entry.image.isNull()) {
        const QString builtIn = QLatin1String(":/Styles/KestoStyle/") + skin;
        entry.builtIn = sourceOf(builtIn);
        entry.image = QImage(builtIn);
    }
    entries().insert(key, entry);
    return entry.image;
}

void GripSkins::clear()
{
    entries().clear();
}

} // namespace Kesto::Style
