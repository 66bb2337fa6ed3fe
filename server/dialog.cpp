#include "server/dialog.h"

#include "server/brokerholder.h"

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"
#include "framework/ProductIdentity.h"
#include "gui/KestoMessageBox.h"

#include <QApplication>
#include <QTimer>

#include <deque>
#include <mutex>

namespace Kesto {

namespace {

constexpr int kShutdownPollMs = 100;

struct DialogSync
{
    std::mutex mutex;
    std::deque<uint64_t> requests; // reply tokens in arrival order
    bool closing = false;
    std::optional<bool> realDisplay;
};

// Never destroyed: the receiver thread may still ask while static destruction runs.
DialogSync& dialogSync()
{
    static auto* sync = new DialogSync;
    return *sync;
}

void answer(uint64_t replyTo)
{
    sendReply(VRPC::S2M_Ok, replyTo);
}

bool platformIsReal()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

bool hasRealDisplay()
{
    {
        DialogSync& sync = dialogSync();
        std::lock_guard lock(sync.mutex);
        if (sync.realDisplay)
            return *sync.realDisplay;
    }
    return platformIsReal();
}

void setRealDisplayForTesting(std::optional<bool> real)
{
    DialogSync& sync = dialogSync();
    std::lock_guard lock(sync.mutex);
    sync.realDisplay = real;
}

void requestDialog(uint64_t replyTo)
{
    if (hasRealDisplay()) {
        DialogSync& sync = dialogSync();
        std::lock_guard lock(sync.mutex);
        if (!sync.closing) {
            sync.requests.push_back(replyTo);
            return;
        }
    }
    answer(replyTo);
}

bool pollDialogRequest(const DialogRunner& runner)
{
    uint64_t replyTo = 0;
    {
        DialogSync& sync = dialogSync();
        std::lock_guard lock(sync.mutex);
        if (sync.requests.empty())
            return false;
        replyTo = sync.requests.front();
        sync.requests.pop_front();
    }
    // Not under the mutex: the receiver keeps queueing while the dialog is open.
    if (runner)
        runner();
    answer(replyTo);
    return true;
}

void closeDialogs()
{
    std::deque<uint64_t> pending;
    {
        DialogSync& sync = dialogSync();
        std::lock_guard lock(sync.mutex);
        sync.closing = true;
        pending.swap(sync.requests);
    }
    for (uint64_t replyTo : pending)
        answer(replyTo);
}

void resetDialogsForTesting()
{
    DialogSync& sync = dialogSync();
    std::lock_guard lock(sync.mutex);
    sync.closing = false;
    sync.requests.clear();
}

void showAboutBox()
{
    // The box lives inside information(); while it runs it is the active modal window.
    const auto openBox = [] { return qobject_cast<GUI::KestoMessageBox*>(QApplication::activeModalWidget()); };
    QTimer shutdownWatch;
    QObject::connect(&shutdownWatch, &QTimer::timeout, [openBox] {
        if (!VRPC::processShutdown)
            return;
        if (GUI::KestoMessageBox* box = openBox())
            box->reject();
    });
    shutdownWatch.start(kShutdownPollMs);
    // Bring the box to the front once it is on screen: the render server has no window of
    // its own, so the box would otherwise open behind the host.
    QTimer::singleShot(0, [openBox] {
        if (GUI::KestoMessageBox* box = openBox()) {
            box->raise();
            box->activateWindow();
        }
    });
    GUI::KestoMessageBox::information(nullptr, productName(),
                                      productName() + QLatin1Char('\n')
                                          + QCoreApplication::translate("AboutBox", "Version %1")
                                                .arg(versionString()),
                                      QString(), QString(), QString());
}

} // namespace Kesto
