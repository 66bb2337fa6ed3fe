#pragma once

#include "framework/application.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"

// The render server's start-up as far as the styles take part: the application object with
// no arguments, one round of events, then the named style at the configured scale.
struct StartUpSequence
{
    Kesto::KestoApplication* application = nullptr;
    int styleChanged = 0;
    int styleScaleChanged = 0;

    void run()
    {
        static int argc = 0;
        static char* argv[] = {nullptr};
        application = new Kesto::KestoApplication(argc, argv);
        QObject::connect(application, &Kesto::KestoApplication::styleChanged,
                         [this] { ++styleChanged; });
        QObject::connect(application, &Kesto::KestoApplication::styleScaleChanged,
                         [this](double) { ++styleScaleChanged; });
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        Kesto::Style::applyStyleWithUiScale(Kesto::Style::createStyle(QStringLiteral("KestoStyle")));
    }
};
