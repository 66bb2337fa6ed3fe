#include "style/ApplicationLink.h"

#include "framework/ProductIdentity.h"
#include "framework/Settings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSettings>

namespace Kesto::Style::Detail {

bool isFrameworkApplication()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->inherits("Kesto::KestoApplication");
}

QVariant uiScaleSetting(const QVariant& automatic)
{
    // The application's own store: native format, user scope, the maker's organisation and
    // the product name (on Linux "$XDG_CONFIG_HOME/KESTO/Vyro Video.conf", key in [General]).
    // This is the store the application object owns; its settingsGroup("") is this view.
    QSettings store(organizationName(), productName());
    TSettings<QSettings> access(&store);
    return SettingsGroupRW(&access, QString()).value(QStringLiteral("UIScale"), automatic);
}

void announceStyleApplied(double scale)
{
    if (!isFrameworkApplication()) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // setStyleScale emits styleScaleChanged only when the scale changes; invoking the
    // styleChanged signal is what notifyStyleChanged does.
    QMetaObject::invokeMethod(application, "setStyleScale", Qt::DirectConnection,
                              Q_ARG(double, scale));
    QMetaObject::invokeMethod(application, "styleChanged", Qt::DirectConnection);
}

} // namespace Kesto::Style::Detail
