/*
 * Turns a rule file into two rule texts, one for the shared section and one for the application's
 * own. Reading checks that the path can be opened and hands the bytes to the splitter, which
 * remembers the current section while it walks the lines. Rule syntax is not checked here; faulty
 * lines pass through unchanged.
 */
#include "framework/LogRuleFile.h"

#include "framework/ProductIdentity.h"

#include <QFile>
#include <QFileInfo>

namespace Kesto {

QString applicationLogSection()
{
    // "Vyro Video" becomes "vyrovideo". Blanks inside a section header are kept, so [VyroVideo]
    // matches and [Vyro Video] does not.
    return productName().remove(QLatin1Char(' ')).toLower();
}

LogRuleFileText parseLogRuleFile(const QByteArray &content, const QString &applicationSection)
{
    enum class Section { None, Common, Application, Other };
    const QString commonSection = QStringLiteral("common");

    LogRuleFileText result;
    Section section = Section::None;
    for (QByteArray line : content.split('\n')) {
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        // Trimming also removes the carriage return of CRLF files.
        const QByteArray text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith('[') && text.endsWith(']')) {
            const QString name =
                QString::fromLatin1(text.mid(1, text.size() - 2).trimmed()).toLower();
            if (name == commonSection)
                section = Section::Common;
            else if (name == applicationSection)
                section = Section::Application;
            else
                section = Section::Other;
            continue;
        }
        QByteArray *target = section == Section::Common        ? &result.common
                             : section == Section::Application ? &result.application
                                                               : nullptr;
        if (target) {
            // Appending lets a section that occurs twice contribute both parts, in file order.
            target->append(QString::fromLatin1(text).toUtf8());
            target->append(';');
        }
    }
    return result;
}

LogRuleFileText readLogRuleFile(const QString &path, const QString &applicationSection,
                                QString &errors)
{
    QFile file(path);
    // A directory opens fine for reading on Linux but yields no text; it is as unreadable
    // as a file without permission.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        errors += QStringLiteral("Error opening \"") + path + QStringLiteral("\"\n");
        return LogRuleFileText();
    }
    return parseLogRuleFile(file.readAll(), applicationSection);
}

} // namespace Kesto
