/*
 * Provides one shared logging category and a way to join paths that works on the text alone,
 * without file-system access.
 */
#include "framework/KernelUtils.h"

namespace Kesto {

const QLoggingCategory &kernelLog()
{
    static const QLoggingCategory category("lib.kernel");
    return category;
}

QString joinPath(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return name;
    if (base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

} // namespace Kesto
