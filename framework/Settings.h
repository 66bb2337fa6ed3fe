#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Kesto {

// Settings access for framework and style code, independent of the store behind it.
// Keys are '/'-joined paths.
class ISettings {
public:
    virtual ~ISettings();
    virtual void clear() = 0;
    virtual void sync() = 0;
    virtual QSettings::Status status() const = 0;
    virtual bool isWritable() const = 0;
    virtual QString group() const = 0;
    virtual bool hasKeys() const = 0;
    virtual QStringList allKeys() const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
};

// Forwards to a toolkit settings object it does not own, and remembers whether
// anything was changed through it since the last sync.
template <class Store>
class TSettings : public ISettings {
public:
    explicit TSettings(Store *target) : target(target) {}
    ~TSettings() override {}

    void clear() override
    {
        modified = true;
        target->clear();
    }
    void sync() override
    {
        target->sync();
        modified = false;
    }
    QSettings::Status status() const override { return target->status(); }
    bool isWritable() const override { return target->isWritable(); }
    QString group() const override { return target->group(); }
    bool hasKeys() const override { return !target->allKeys().isEmpty(); }
    QStringList allKeys() const override { return target->allKeys(); }
    void setValue(const QString &key, const QVariant &value) override
    {
        modified = true;
        target->setValue(key, value);
    }
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const override
    {
        return target->value(key, defaultValue);
    }
    void remove(const QString &key) override
    {
        modified = true;
        target->remove(key);
    }
    bool contains(const QString &key) const override { return target->contains(key); }

    bool isModified() const { return modified; }

private:
    bool modified = false;
    Store *target;
};

// Removes every leading and then every trailing '/'.
QString trimSlashes(const QString &path);

// A read-only view of the settings below a group path. Views are light values, made
// on the stack for one lookup; the settings they read are not owned.
class SettingsGroupRO {
public:
    SettingsGroupRO(ISettings *settings, const QString &group);
    virtual ~SettingsGroupRO();

    // Always false: a read-only view never writes, whatever the store allows.
    virtual bool isWritable() const;

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;

    // prefix() followed by the key without leading and trailing '/'.
    QString fullKey(const QString &key) const;

    // The group followed by '/' (empty for the top level), and in array mode with an
    // entry above 0 the entry's index and '/'.
    QString prefix() const;

    // The group path without leading and trailing '/'.
    const QString &groupPath() const { return group; }

    // Array mode: keys of entry `index` live below "<group>/<index>/"; entry 0 shares
    // the group's own level.
    void setArrayIndex(int index);
    void endArray();

protected:
    ISettings *settings;
    QString group;
    QString groupPrefix;
    int arrayIndex = 0;
    bool arrayMode = false;
};

// A view that may also write; it is as writable as the store.
class SettingsGroupRW : public SettingsGroupRO {
public:
    using SettingsGroupRO::SettingsGroupRO;

    bool isWritable() const override;
    void setValue(const QString &key, const QVariant &value);
};

} // namespace Kesto
