#include "server/servermain.h"

#include "VRPC/Broker.h"
#include "VRPC/Linux/Process.h"
#include "VRPC/Thunk.h"
#include "framework/CmdLine.h"
#include "framework/Logger.h"
#include "framework/ProductIdentity.h"
#include "framework/application.h"
#include "server/brokerholder.h"
#include "server/dialog.h"
#include "server/dispatcher.h"
#include "server/platform_linux.h"
#include "server/presets/presets.h"
#include "server/renderer.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace Kesto {

namespace {

constexpr auto kLoopInterval = std::chrono::milliseconds(20);

std::atomic<int64_t> shutdownWaitMs {30000};

// The toolkit keeps references to both for the application object's whole life.
int applicationArgc = 0;
char *applicationArgv[] = {nullptr};

// A render thread or a reply still holds what the normal tear-down would destroy: leave
// without running any destructor, static ones included.
[[noreturn]] void abandonProcess()
{
    VRPC::thunkTrace("[VMain] Finish\n");
    std::fflush(nullptr);
    ::_exit(0);
}

void runMainLoop()
{
    while (!VRPC::processShutdown) {
        if (!VRPC::isProcessAlive(VRPC::thunkParent))
            break;
        // A display sends the process events whether or not it shows a window (every change
        // of a root-window property or of a selection's owner, for one); the toolkit reads
        // them into the GUI thread's queue, which only processing empties. Left alone they
        // pile up for the life of the server. Work handed to the GUI thread
        // (do_in_gui_thread, show_dialog) is served here as well.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pollDialogRequest();
        std::this_thread::sleep_for(kLoopInterval);
    }
}

// Broker teardown on the main thread, once no render and no reply can reach it any more.
// Returns false when a bounded wait ran out.
bool shutDownBroker()
{
    closeDialogs();
    std::shared_ptr<VRPC::Broker> held = takeBroker();
    if (held) {
        // Signals the master at once, even while renders still run; their replies are dropped.
        held->stop();
    }
    if (!waitRendersIdle(shutdownWait()))
        return false;
    if (held && !waitLastHandle(held, shutdownWait()))
        return false;
    held.reset();
    return true;
}

} // namespace

void setShutdownWait(std::chrono::milliseconds wait)
{
    shutdownWaitMs = wait.count();
}

std::chrono::milliseconds shutdownWait()
{
    return std::chrono::milliseconds(shutdownWaitMs.load());
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    Logger::init();
    std::snprintf(translationBaseName, sizeof translationBaseName, "%s", "vyro_for_ae");
    selectQtPlatform();
    new KestoApplication(applicationArgc, applicationArgv);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Style::applyStyleWithUiScale(Style::createStyle(QStringLiteral("KestoStyle")));
}

void destroyApplication()
{
    delete QCoreApplication::instance();
}

int serverMain(int argc, char **argv)
{
    if (handleCommandLine(argc, argv))
        return 0;

    // The arguments as handleCommandLine left them: a removed option no longer takes a place.
    if (argc < 4) {
        ensureApplication();
        destroyApplication();
        return 1;
    }
    const std::string basePath = argv[1];
    const std::string traceLogPath = argv[2];
    const std::string logPath = argv[3];

    VRPC::setThunkPaths(traceLogPath.c_str(), logPath.c_str());
    Logger::setLogFilePath(logPath.c_str());
    Logger::init();

    VRPC::thunkTrace("System info:\n\t%s\n", systemInfo().c_str());
    VRPC::thunkTrace("[VMain] Start\n");

    ensureApplication();
    // The one-time read of the preset list happens here, on the GUI thread, before any
    // request can ask for it.
    builtinPresets();

    bool brokerMade = false;
    std::string brokerError;
    {
        // Held across the construction: a reply to a request that arrives meanwhile waits in
        // broker() until the holder is filled.
        std::lock_guard lock(VRPC::brokerMutex);
        try {
            setBroker(std::make_shared<VRPC::Broker>(basePath, VRPC::Slave, vrpc_dispatcher));
            brokerMade = true;
        } catch (const std::exception &e) {
            brokerError = e.what();
        } catch (...) {
            brokerError = "unknown exception";
        }
    }
    if (!brokerMade) {
        VRPC::thunkError("[VMain] cannot create the broker: %s\n", brokerError.c_str());
        destroyApplication();
        return 2;
    }

    runMainLoop();

    // A master that died left its mailbox files behind, each as large as the largest frame so
    // far and possibly in memory. Its base path is unique to it, so no later connection can
    // be using them.
    if (!VRPC::isProcessAlive(VRPC::thunkParent))
        VRPC::remove_mailbox_files(basePath);

    if (!shutDownBroker())
        abandonProcess();
    destroyApplication();
    VRPC::thunkTrace("[VMain] Finish\n");
    return 0;
}

} // namespace Kesto
