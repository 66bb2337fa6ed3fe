#pragma once

#include <QLoggingCategory>
#include <QStringList>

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
