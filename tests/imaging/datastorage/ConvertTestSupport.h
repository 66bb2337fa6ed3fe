#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/datastorage/ConvertElements.h"
#include "imaging/datastorage/ElementType.h"

namespace Kesto::test {

template <class T>
constexpr int typeOf()
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return DataStorage::kTypeU8;
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return DataStorage::kTypeU16;
    else if constexpr (std::is_same_v<T, float>)
        return DataStorage::kTypeF32;
    else
        return DataStorage::kTypeF64;
}

enum class Form { Vector, Scalar };

// Converts one value where the given form handles it: index 0 of a 16-element aligned
// run (vector kernel) or index 16 of a 20-element run (scalar tail).
template <class D, class S>
D convertOne(S value, Form form)
{
    alignas(16) S src[20] = {};
    alignas(16) D dst[20] = {};
    const int index = form == Form::Vector ? 0 : 16;
    const int count = form == Form::Vector ? 16 : 20;
    src[index] = value;
    DataStorage::convertElements(dst, src, typeOf<D>(), typeOf<S>(), count);
    return dst[index];
}

inline float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

struct LogLine {
    QtMsgType type;
    std::string category;
    std::string message;
};

// Captures every Qt log message while it lives, with "lib.ds" critical enabled.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("lib.ds.critical=true"));
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    static std::vector<LogLine> &lines()
    {
        static std::vector<LogLine> captured;
        return captured;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        lines().push_back({type, context.category ? context.category : "", message.toStdString()});
    }

    QtMessageHandler previous_ = nullptr;
};

// Restores the vector form when a test that forced the scalar one ends.
struct ScalarOnly {
    ScalarOnly() { DataStorage::forceScalarConversionForTesting(true); }
    ~ScalarOnly() { DataStorage::forceScalarConversionForTesting(false); }
};

} // namespace Kesto::test
