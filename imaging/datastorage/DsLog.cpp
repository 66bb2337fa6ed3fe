/*
 * Callers share one function-local static logging category, returned by reference.
 */
#include "imaging/datastorage/DsLog.h"

namespace Kesto::DataStorage {

const QLoggingCategory &dsLog()
{
    static const QLoggingCategory category("lib.ds");
    return category;
}

} // namespace Kesto::DataStorage
