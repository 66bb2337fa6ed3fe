#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>

// Collects every message the toolkit's logging delivers while it lives, with its level, so
// tests can require that a call logs nothing above debug or exactly the given lines.
class QtMessageCapture
{
public:
    explicit QtMessageCapture(const QString& filterRules = QString())
    {
        if (!filterRules.isEmpty()) {
            QLoggingCategory::setFilterRules(filterRules);
        }
        std::lock_guard lock(mutex());
        entries().clear();
        previous = qInstallMessageHandler(&QtMessageCapture::handler);
    }
    ~QtMessageCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    // Messages of warning level and above, less the offscreen platform's notices that it
    // lacks a window operation (size hints, raise), which any shown window triggers.
    QStringList problems() const
    {
        QStringList out = collect(true, nullptr);
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [](const QString& m) { return m.startsWith(QLatin1String("This plugin does not support ")); }),
                  out.end());
        return out;
    }
    // Debug messages of one category.
    QStringList debug(const char* category) const { return collect(false, category); }

private:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QList<Entry>& entries()
    {
        static QList<Entry> list;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        std::lock_guard lock(mutex());
        entries().append({type, QString::fromLatin1(context.category ? context.category : "default"), text});
    }
    static QStringList collect(bool problemsOnly, const char* category)
    {
        std::lock_guard lock(mutex());
        QStringList out;
        for (const Entry& e : entries()) {
            const bool problem = e.type == QtWarningMsg || e.type == QtCriticalMsg || e.type == QtFatalMsg;
            if (problemsOnly ? problem
                             : (e.type == QtDebugMsg && e.category == QLatin1String(category))) {
                out.append(e.text);
            }
        }
        return out;
    }

    QtMessageHandler previous = nullptr;
};

// Captures the messages of the "default" logging category while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        messages().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
        previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }

    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category ? context.category : "default") == QLatin1String("default")) {
            messages().append(message);
        }
    }
    QtMessageHandler previous;
};
