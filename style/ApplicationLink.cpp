/*
 * Links style installation to the framework's application object, reading the scale setting from
 * it and reporting the applied scale back.
 */
#include "style/ApplicationLink.h"

#include "framework/application.h"

#include <QCoreApplication>

namespace Kesto::Style::Detail {

namespace {

KestoApplication* frameworkApplication()
{
    // The cast gives null both without an application and for one of another class, so callers
    // need a single test.
    return qobject_cast<KestoApplication*>(QCoreApplication::instance());
}

} // namespace

QVariant uiScaleSetting(const QVariant& automatic)
{
    KestoApplication* application = frameworkApplication();
    if (!application) {
        return automatic;
    }
    // The empty group name is the top level of the application's settings.
    return application->settingsGroup(QString()).value(QStringLiteral("UIScale"), automatic);
}

void announceStyleApplied(double scale)
{
    if (KestoApplication* application = frameworkApplication()) {
        application->setStyleScale(scale);
        application->notifyStyleChanged();
    }
}

} // namespace Kesto::Style::Detail
