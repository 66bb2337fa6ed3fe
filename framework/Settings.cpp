/*
 * Translates keys relative to a settings group into full '/'-joined paths and passes them to the
 * store. Reading and writing build the path the same way, so a value is found again under the same
 * group, key and array index.
 */
#include "framework/Settings.h"

namespace Kesto {

ISettings::~ISettings() = default;

QString trimSlashes(const QString &path)
{
    // "//a/b/" becomes "a/b"; a path of slashes alone becomes empty.
    int begin = 0;
    int end = path.size();
    while (begin < end && path.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.mid(begin, end - begin);
}

// The prefix is built from the trimmed member, which is declared, and so initialized, before it.
SettingsGroupRO::SettingsGroupRO(ISettings *settings, const QString &group)
    : settings(settings),
      group(trimSlashes(group)),
      groupPrefix(this->group.isEmpty() ? QString() : this->group + QLatin1Char('/'))
{
}

SettingsGroupRO::~SettingsGroupRO() = default;

bool SettingsGroupRO::isWritable() const
{
    return false;
}

QVariant SettingsGroupRO::value(const QString &key, const QVariant &defaultValue) const
{
    return settings->value(fullKey(key), defaultValue);
}

QString SettingsGroupRO::fullKey(const QString &key) const
{
    return prefix() + trimSlashes(key);
}

QString SettingsGroupRO::prefix() const
{
    // Group "list" gives "list/3/" at index 3 but "list/" at index 0.
    if (arrayMode && arrayIndex > 0)
        return groupPrefix + QString::number(arrayIndex) + QLatin1Char('/');
    return groupPrefix;
}

void SettingsGroupRO::setArrayIndex(int index)
{
    arrayMode = true;
    arrayIndex = index;
}

void SettingsGroupRO::endArray()
{
    arrayMode = false;
    arrayIndex = 0;
}

bool SettingsGroupRW::isWritable() const
{
    return settings->isWritable();
}

void SettingsGroupRW::setValue(const QString &key, const QVariant &value)
{
    settings->setValue(fullKey(key), value);
}

} // namespace Kesto
