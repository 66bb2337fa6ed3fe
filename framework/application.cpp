#include "framework/application.h"

#include "framework/IdentifierPrefix.h"
#include "framework/KernelUtils.h"
#include "framework/Logger.h"
#include "framework/ProductIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMetaType>
#include <QRegularExpression>
#include <QThread>

#include <exception>
#include <mutex>
#include <utility>

// The shared resource bundles are registered by name: they belong to the application
// object's lifetime, unlike the product's own resources, which register when the program
// loads. Q_INIT_RESOURCE must be used outside any namespace.
static void registerSharedResources()
{
    Q_INIT_RESOURCE(kestolib_gui);
    Q_INIT_RESOURCE(kestolib_translations);
}

static void unregisterSharedResources()
{
    Q_CLEANUP_RESOURCE(kestolib_translations);
    Q_CLEANUP_RESOURCE(kestolib_gui);
}

namespace Kesto {

namespace {

// One cross-thread call at a time: the lock makes callers from several threads take
// turns, and the pending call and its outcome are shared with the GUI thread through
// these while the caller holds it.
std::mutex crossThreadCallLock;
std::function<void()> pendingCall;
std::exception_ptr pendingCallError;

// Queued calls carry their arguments through the toolkit's type system, which must know
// the types by the names the meta-object uses.
void registerQueuedArgumentTypes()
{
    qRegisterMetaType<QMessageBox::StandardButtons>("QMessageBox::StandardButtons");
    qRegisterMetaType<QMessageBox::Icon>("QMessageBox::Icon");
    qRegisterMetaType<int *>("int*");
}

} // namespace

KestoApplication::KestoApplication(int &argc, char **argv)
    : KestoApplication(argc, argv, productName())
{
}

KestoApplication::KestoApplication(int &argc, char **argv, const QString &applicationName)
    : QApplication(argc, argv),
      availableLanguages(QStringLiteral("en de fr es ru it pt jp")),
      settings(QSettings::NativeFormat, QSettings::UserScope, Kesto::organizationName(), applicationName),
      settingsAccess(&settings)
{
    init(argc, argv);
}

void KestoApplication::init(int argc, char **argv)
{
    qCDebug(kernelLog(), "KestoApplication ctor\n");

    qCDebug(kernelLog(), "KestoApplication ctor: init logger\n");
    Logger::init();
    qCDebug(kernelLog(), "KestoApplication ctor: logger done\n");

    qCDebug(kernelLog(), "KestoApplication ctor: init qrc\n");
    registerSharedResources();
    qCDebug(kernelLog(), "KestoApplication ctor: qrc done\n");

    registerQueuedArgumentTypes();

    // Installed still empty; the toolkit asks the most recently installed one first, so
    // the application's texts win over the library's and those over the toolkit's.
    qCDebug(kernelLog(), "KestoApplication ctor: init translations\n");
    installTranslator(&qtTranslator);
    installTranslator(&libTranslator);
    installTranslator(&appTranslator);
    qCDebug(kernelLog(), "KestoApplication ctor: translations done\n");

    qCDebug(kernelLog(), "KestoApplication ctor: set lang\n");
    startLanguage();
    qCDebug(kernelLog(), "KestoApplication ctor: lang done\n");

    setOrganizationName(Kesto::organizationName());
    setOrganizationDomain(QString::fromStdString(Kesto::organizationDomain()));
    setApplicationName(productName());
    // The render server has no main window; its own main loop decides when it ends.
    setQuitOnLastWindowClosed(false);
    appWindowIcon = loadAppIcon();
    setWindowIcon(appWindowIcon);
    qCDebug(kernelLog(), "KestoApplication ctor: icon done\n");

    for (int i = 0; i < argc && argv && argv[i]; ++i)
        argumentList.append(QString::fromUtf8(argv[i]));
    qCDebug(kernelLog(), "KestoApplication ctor: params done\n");

    qCDebug(kernelLog(), "KestoApplication ctor: done\n");
}

KestoApplication::~KestoApplication()
{
    qCDebug(kernelLog(), "KestoApplication dtor.0\n");
    removeTranslator(&appTranslator);
    removeTranslator(&libTranslator);
    removeTranslator(&qtTranslator);
    settings.sync();
    unregisterSharedResources();
    qCDebug(kernelLog(), "KestoApplication dtor.+\n");
}

SettingsGroupRW KestoApplication::settingsGroup(const QString &name)
{
    QString group;
    if (settingsPrefix.isEmpty())
        group = name;
    else if (name.isEmpty())
        group = settingsPrefix;
    else
        group = settingsPrefix + QLatin1Char('/') + name;
    return SettingsGroupRW(&settingsAccess, group);
}

void KestoApplication::setStyleScale(double scale)
{
    // A NaN on either side always counts as a change.
    if (scale != appStyleScale || qIsNaN(scale) || qIsNaN(appStyleScale)) {
        appStyleScale = scale;
        emit styleScaleChanged(scale);
    }
}

void KestoApplication::notifyStyleChanged()
{
    emit styleChanged();
}

void KestoApplication::quit()
{
    emit quitting();
    QApplication::quit();
}

void KestoApplication::translateUi()
{
}

void KestoApplication::show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon ico, int *pRes)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "show_dialog", Qt::BlockingQueuedConnection,
                                  Q_ARG(QString, title), Q_ARG(QString, msg),
                                  Q_ARG(QMessageBox::StandardButtons, buttons),
                                  Q_ARG(QMessageBox::Icon, ico), Q_ARG(int *, pRes));
        return;
    }
    QMessageBox box(ico, title, msg, buttons, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const int result = box.exec();
    if (pRes)
        *pRes = result;
}

void KestoApplication::do_in_gui_thread(std::function<void()> fn)
{
    if (!fn)
        return;
    // On the GUI thread fn runs inline, without the lock: a fn that the GUI thread runs
    // for a caller holding the lock may itself call back here.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    std::unique_lock<std::mutex> lock(crossThreadCallLock);
    pendingCall = std::move(fn);
    pendingCallError = nullptr;
    QMetaObject::invokeMethod(this, "do_in_gui_thread_internal", Qt::BlockingQueuedConnection);
    pendingCall = nullptr;
    std::exception_ptr error = std::exchange(pendingCallError, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void KestoApplication::do_in_gui_thread_internal()
{
    // An exception must not unwind through the toolkit's delivery of the queued call;
    // it travels back to the waiting caller instead.
    if (!pendingCall)
        return;
    try {
        pendingCall();
    } catch (...) {
        pendingCallError = std::current_exception();
    }
}

bool KestoApplication::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(e)->file();
        if (QFileInfo::exists(path)) {
            if (fileOpenTarget) {
                QCoreApplication::postEvent(fileOpenTarget, new QFileOpenEvent(path));
                return true;
            }
            pendingOpenFiles.append(path);
        }
    }
    return QApplication::event(e);
}

QIcon KestoApplication::loadAppIcon() const
{
    const QString stem = productName().remove(QLatin1Char(' '));
    static const QRegularExpression sizePattern(QStringLiteral("^([0-9]+)x([0-9]+)$"));
    const QDir directory(QStringLiteral(":/appicon/Resources"));
    QIcon icon;
    const QStringList names =
        directory.entryList({QStringLiteral("*_*x*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const int underscore = name.indexOf(QLatin1Char('_'));
        if (name.left(underscore).compare(stem, Qt::CaseInsensitive) != 0)
            continue;
        const QString sizeText = name.mid(underscore + 1, name.size() - underscore - 1 - 4);
        const QRegularExpressionMatch match = sizePattern.match(sizeText);
        if (!match.hasMatch())
            continue;
        bool widthOk = false, heightOk = false;
        const int side = match.captured(1).toInt(&widthOk);
        if (!widthOk || side != match.captured(2).toInt(&heightOk) || !heightOk)
            continue;
        icon.addFile(directory.filePath(name), QSize(side, side), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

} // namespace Kesto
