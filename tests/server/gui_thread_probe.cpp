// The render server's main as VyroVideoMain runs it, plus a thread that waits until the
// server serves its connection, then hands a piece of work to the GUI thread and prints
// "served" once the GUI thread has run it. The arguments are the server's.

#include "server/brokerholder.h"
#include "server/servermain.h"

#include "framework/application.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    std::thread([] {
        // The holder is filled only once the application object is complete.
        while (!Kesto::broker())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto *app = qobject_cast<Kesto::KestoApplication *>(QCoreApplication::instance());
        if (!app)
            return;
        app->do_in_gui_thread([] {
            std::printf("served\n");
            std::fflush(stdout);
        });
    }).detach();
    return Kesto::serverMain(argc, argv);
}
