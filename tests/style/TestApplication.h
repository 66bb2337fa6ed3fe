#pragma once

#include <QApplication>

// One QApplication per test process. Qt keeps references to argc and argv for the life of
// the application, so both live in static storage.
inline QApplication* testApplication()
{
    static int argc = 1;
    static char name[] = "style_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return application;
}
