#include "gui/FontLoader.h"

#include "gui/GuiLog.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

namespace Kesto::GUI {

namespace Detail {

QString RobotoFontLoader::family()
{
    // Each registration of the same file adds another application font, so the file is
    // registered once and its outcome, failure included, is kept.
    std::call_once(once, [this] {
        const int id = QFontDatabase::addApplicationFont(path);
        qCDebug(guiLog) << "getRobotoFont(): add font, id0" << id;
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            familyName = QFontDatabase().font(QStringLiteral("Verdana"), QString(), 10).family();
            qCDebug(guiLog) << "getRobotoFont(): fallback, str_Robot set to" << familyName;
            return;
        }
        qCDebug(guiLog) << "getRobotoFont(): family" << families.first();
        familyName = families.first();
        qCDebug(guiLog) << "getRobotoFont(): str_Robot set to" << familyName;
    });
    return familyName;
}

} // namespace Detail

QFont getRobotoFont()
{
    static Detail::RobotoFontLoader loader(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
    return QFont(loader.family(), -1, -1, false);
}

} // namespace Kesto::GUI
