#pragma once

#include "framework/Settings.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <functional>

class QComboBox;

namespace Kesto {

// The render server's application object. Constructing it starts the framework (logger,
// shared resources, translators, language, identity, window icon, arguments); destroying
// it undoes what needs undoing. One instance per process, made and destroyed on the main
// thread.
//
// The toolkit keeps a reference to the argument count and the vector for the object's
// whole life, so both must outlive it (static storage, not a caller's stack frame).
class KestoApplication : public QApplication {
    Q_OBJECT

public:
    KestoApplication(int &argc, char **argv);
    KestoApplication(int &argc, char **argv, const QString &applicationName);
    ~KestoApplication() override;

    // A view on the settings below `name`, put behind the settings prefix when one is set.
    SettingsGroupRW settingsGroup(const QString &name);
    void setSettingsPrefix(const QString &prefix) { settingsPrefix = prefix; }

    // Called by the style code after it applied a style.
    void notifyStyleChanged();

    double styleScale() const { return appStyleScale; }

    // Fills a language picker with the available languages and selects the current one;
    // disabled while a language is forced.
    void fillLanguageCombo(QComboBox *box) const;

    const QString &language() const { return currentLanguage; }
    const QString &forcedLanguageCode() const { return forcedLanguage; }
    const QString &availableLanguageCodes() const { return availableLanguages; }

    // The command-line arguments given to the constructor, each taken as UTF-8.
    const QStringList &commandArguments() const { return argumentList; }

    // Receiver of the platform's file-open requests; without one, requests for existing
    // paths are kept in pendingFileOpens(). The pointer is cleared when the object dies.
    void setFileOpenTarget(QObject *target) { fileOpenTarget = target; }
    const QStringList &pendingFileOpens() const { return pendingOpenFiles; }

signals:
    void languageChanged(QString code);
    void styleScaleChanged(double scale);
    void styleChanged();
    void quitting();

public slots:
    void switchLanguage(QString code);
    void setStyleScale(double scale);
    void quit();
    // A modal standard message box on the GUI thread. From another thread the call blocks
    // until the box is closed; `pRes` receives the pressed button.
    void show_dialog(QString title, QString msg,
                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                     QMessageBox::Icon ico = QMessageBox::NoIcon, int *pRes = nullptr);
    // Runs fn on the GUI thread and returns when it has run; an exception thrown by fn
    // reaches the caller. From another thread it is served only while the GUI thread
    // processes events; callers from several threads take turns.
    void do_in_gui_thread(std::function<void()> fn);
    void translateUi();

protected:
    bool event(QEvent *e) override;

private slots:
    void do_in_gui_thread_internal();

private:
    void init(int argc, char **argv);
    // The language at start-up: forced, else stored under "LangNo", else the system's.
    void startLanguage();
    void initForcedLanguage();
    QIcon loadAppIcon() const;

    QString availableLanguages;
    QString forcedLanguage;
    QTranslator appTranslator;
    QTranslator libTranslator;
    QTranslator qtTranslator;
    QString settingsPrefix;
    QSettings settings;
    TSettings<QSettings> settingsAccess;
    QString currentLanguage;
    // Named apart from QCoreApplication::arguments() and QGuiApplication::windowIcon(),
    // which a field of the same name would hide.
    QStringList argumentList;
    QIcon appWindowIcon;
    QStringList pendingOpenFiles;
    double appStyleScale = 1.0;
    QPointer<QObject> fileOpenTarget;
};

} // namespace Kesto
