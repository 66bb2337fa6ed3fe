/*
 * Installs a process-wide Qt message handler for the object's lifetime, gathers what it receives
 * under a mutex, and reinstates the earlier handler on destruction.
 */
#pragma once

// Collects the Qt log messages of a scope with their level and category.

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace Kesto::Testing {

struct LoggedMessage
{
    QtMsgType type;
    std::string category;
    std::string text;
};

class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler is installed, so the first message already finds its target.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Returns a copy made under the lock, so the caller can walk it while other threads log.
    std::vector<LoggedMessage> messages() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (!s_current)
            return;
        std::lock_guard<std::mutex> guard(s_current->m_mutex);
        // A null category is stored as an empty string, since std::string cannot be built from
        // null.
        s_current->m_messages.push_back(
            {type, context.category ? context.category : "", text.toStdString()});
    }

    // Qt's handler is a plain function pointer without user data, so the static handler reaches
    // the instance through this.
    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<LoggedMessage> m_messages;
};

} // namespace Kesto::Testing
