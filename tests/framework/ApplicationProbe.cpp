// A program that tests run as a child process: there is one application object per
// process, and the settings paths are fixed at their first use, so every scenario needs
// a process of its own. Results go to stdout as "key=value" lines; the log goes to stderr,
// where "@<step>" lines mark the steps of a scenario.
//
//   framework_app_probe <scenario> [--base NAME]
//
// Scenarios: startup, language, switching, forced, resources, threads, misc.
// --base sets the base name of the application's translation files (default
// "vyro_for_ae", as the render server does); an empty NAME leaves it unset.

#include "framework/Logger.h"
#include "framework/ProductIdentity.h"
#include "framework/application.h"
#include "framework/platform/SystemLog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kesto::KestoApplication;

// The toolkit keeps a reference to the count and the vector for the object's lifetime.
int appArgc = 0;
// With a count of 0 the array holds only the terminating null, so the toolkit sees none of the
// probe's own arguments, such as "--base".
char *appArgv[] = {nullptr};

// Each line is flushed as it is written: stdout is fully buffered when it goes to a pipe, and
// results printed before a crash or a hang would otherwise be lost. The value must hold no
// newline, since one line is one result.
void put(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

void put(const char *key, long long value)
{
    put(key, QString::number(value));
}

// Flushing both streams keeps results and log in step, even where the two go to the same place. A
// log line belongs to the last mark above it.
void mark(const char *step)
{
    std::fflush(stdout);
    std::fprintf(stderr, "@%s\n", step);
    std::fflush(stderr);
}

// QCoreApplication::translate gives back the source text when no installed translator knows it, so
// "Close" in a language other than English means that no translation was found.
QString closeText()
{
    return QCoreApplication::translate("QPlatformTheme", "Close");
}

void putCombo(KestoApplication &app)
{
    QComboBox box;
    app.fillLanguageCombo(&box);
    QStringList items;
    // Each entry is written as text|data and the entries are joined by commas, so two languages
    // read as "A|a,B|b". An index of -1 in comboCurrent means that nothing is selected.
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i) + QLatin1Char('|') + box.itemData(i).toString();
    put("combo", items.join(QLatin1Char(',')));
    put("comboCurrent", box.currentIndex());
    put("comboEnabled", box.isEnabled() ? 1 : 0);
}

int runStartup()
{
    auto *app = new KestoApplication(appArgc, appArgv);
    put("language", app->language());
    put("domain", QCoreApplication::organizationDomain());
    put("quitOnLastWindowClosed", QGuiApplication::quitOnLastWindowClosed() ? 1 : 0);
    delete app;
    return 0;
}

int runLanguage()
{
    KestoApplication app(appArgc, appArgv);
    put("language", app.language());
    put("close", closeText());
    return 0;
}

int runSwitching()
{
    KestoApplication app(appArgc, appArgv);
    // The count runs on through the whole scenario and is never reset, so a step that emits
    // nothing repeats the number of the step before: afterFirst=1 followed by afterSame=1 means
    // that the second call was silent.
    int changes = 0;
    QObject::connect(&app, &KestoApplication::languageChanged, [&changes] { ++changes; });
    mark("first");
    app.switchLanguage(QStringLiteral("de"));
    put("afterFirst", changes);
    mark("same");
    app.switchLanguage(QStringLiteral("de"));
    put("afterSame", changes);
    mark("upper");
    // Only the case of the code differs from the call before, so the count tells whether "DE" is
    // taken as a change from "de".
    app.switchLanguage(QStringLiteral("DE"));
    put("afterUpper", changes);
    mark("cn");
    app.switchLanguage(QStringLiteral("cn"));
    put("language", app.language());
    put("close", closeText());
    putCombo(app);
    mark("end");
    return 0;
}

int runForced()
{
    KestoApplication app(appArgc, appArgv);
    int changes = 0;
    QObject::connect(&app, &KestoApplication::languageChanged, [&changes] { ++changes; });
    mark("switch");
    app.switchLanguage(QStringLiteral("de"));
    // The step is closed before the results are read, so that log lines caused by filling the
    // combo box do not count as part of the switch.
    mark("end");
    put("signals", changes);
    put("language", app.language());
    put("close", closeText());
    putCombo(app);
    return 0;
}

int runResources()
{
    // On the heap, because the application object has to be destroyed halfway through: the last
    // checks look at the resources after it is gone.
    auto *app = new KestoApplication(appArgc, appArgv);
    QFile list(QStringLiteral(":/translate/Translations/lang.txt"));
    list.open(QIODevice::ReadOnly);
    // Hex keeps the exact bytes, line ends included, on a single output line. A file that cannot
    // be read gives an empty value.
    put("langTxtHex", QString::fromLatin1(list.readAll().toHex()));

    QStringList failed;
    int loaded = 0;
    // Nine codes times three bases make 27 files, so a complete set gives qmLoaded=27 and an empty
    // qmFailed. The base ends in an underscore: "qt_" and "de" give qt_de.qm.
    for (const char *code : {"en", "de", "fr", "es", "it", "pt", "jp", "ru", "cn"}) {
        for (const char *base : {"qt_", "kestolib_", "vyro_for_ae_"}) {
            const QString path = QStringLiteral(":/translate/Translations/") + QLatin1String(base)
                                 + QLatin1String(code) + QStringLiteral(".qm");
            // A new translator for each file, never installed, so that loading it does not change
            // the language of the running application.
            QTranslator translator;
            if (translator.load(path))
                ++loaded;
            else
                failed << path;
        }
    }
    put("qmLoaded", loaded);
    put("qmFailed", failed.join(QLatin1Char(',')));

    QStringList pngs;
    for (int side : {16, 24, 32, 48, 64, 96, 128, 256}) {
        // One arg() call replaces both %1 markers, so 16 gives VyroVideo_16x16.png. An image that
        // fails to load is null and has size 0, which shows as "16:0x0".
        const QImage image(QStringLiteral(":/appicon/Resources/VyroVideo_%1x%1.png").arg(side));
        pngs << QStringLiteral("%1:%2x%3").arg(side).arg(image.width()).arg(image.height());
    }
    put("pngs", pngs.join(QLatin1Char(',')));
    put("has256", QFile::exists(QStringLiteral(":/appicon/Resources/VyroVideo_256x256.png")) ? 1 : 0);

    QList<QSize> available = QGuiApplication::windowIcon().availableSizes();
    // Sorted by width so that the output does not depend on the order in which the icon lists its
    // sizes.
    std::sort(available.begin(), available.end(),
              [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QStringList sizes;
    for (const QSize &size : available)
        sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    put("iconSizes", sizes.join(QLatin1Char(',')));

    delete app;
    put("afterQtDe", QFile::exists(QStringLiteral(":/translate/Translations/qt_de.qm")) ? 1 : 0);
    put("afterKestolibDe",
        QFile::exists(QStringLiteral(":/translate/Translations/kestolib_de.qm")) ? 1 : 0);
    put("afterLangTxt", QFile::exists(QStringLiteral(":/translate/Translations/lang.txt")) ? 1 : 0);
    return 0;
}

// Runs on the GUI thread from a worker's request.
void onGuiThread(KestoApplication &app, std::function<void()> fn)
{
    // The call is only posted: it returns before fn has run, so whatever fn captures by reference
    // must live until then. A call posted before exec() starts waits in the event queue.
    QMetaObject::invokeMethod(&app, std::move(fn), Qt::QueuedConnection);
}

int runThreads()
{
    KestoApplication app(appArgc, appArgv);
    QThread *guiThread = app.thread();

    // Everything that blocks on the GUI thread runs in this second thread, while the main thread
    // goes on to exec() and serves the requests.
    std::thread controller([&] {
        // A dialog shown for a worker; a GUI-thread timer clicks Ok once the box is up.
        std::atomic<bool> clicked{false};
        // Posted before show_dialog, which holds this thread until the box is closed. The timer is
        // made on the GUI thread because a QTimer fires in the thread it lives in, here inside the
        // event loop of the open dialog.
        onGuiThread(app, [&] {
            auto *timer = new QTimer(&app);
            QObject::connect(timer, &QTimer::timeout, [&, timer] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                // Without the stop, further 20 ms ticks would fall into the 100 ms delay and
                // schedule more clicks. The timer is deleted later because its own signal is still
                // being delivered.
                timer->stop();
                timer->deleteLater();
                // The box is the context object, so the click is dropped if the box is destroyed
                // first. The flag is set before the click, since the click ends the dialog and
                // lets the waiting thread read it.
                QTimer::singleShot(100, box, [&, box] {
                    clicked = true;
                    box->button(QMessageBox::Ok)->click();
                });
            });
            timer->start(20);
        });
        // A dialogResult of -7 means that the call never wrote a result.
        int result = -7;
        app.show_dialog(QStringLiteral("Title"), QStringLiteral("Message"),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, &result);
        put("dialogResult", result);
        put("dialogReturnedAfterClick", clicked ? 1 : 0);

        // Callers from several threads take turns, each call on the GUI thread.
        std::atomic<int> running{0}, maxRunning{0}, calls{0}, offGui{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w) {
            workers.emplace_back([&] {
                for (int i = 0; i < 100; ++i) {
                    app.do_in_gui_thread([&] {
                        const int now = ++running;
                        int seen = maxRunning.load();
                        // Raises the maximum without a lock. When another thread changes it first,
                        // the failed exchange reloads seen, and the loop ends once the stored
                        // value is at least now. Calls that take turns leave it at 1.
                        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
                        }
                        if (QThread::currentThread() != guiThread)
                            ++offGui;
                        // The pause stretches each call, so that two overlapping calls would be
                        // caught in the running count.
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                        ++calls;
                        --running;
                    });
                }
            });
        }
        for (auto &worker : workers)
            worker.join();
        // Four workers with 100 calls each give 400 if none is lost. The counters are final here
        // because all workers have been joined.
        put("workerCalls", calls.load());
        put("workerCallsOffGui", offGui.load());
        put("workerMaxConcurrent", maxRunning.load());

        // A call made from inside a call runs at once on the GUI thread.
        QStringList order;
        app.do_in_gui_thread([&] {
            order << QStringLiteral("outer");
            // "outer,inner,outerEnd" shows that the inner call ran inside the outer one; a
            // postponed call would come after outerEnd.
            app.do_in_gui_thread([&] { order << QStringLiteral("inner"); });
            order << QStringLiteral("outerEnd");
        });
        put("nestedOrder", order.join(QLatin1Char(',')));

        // An empty call returns at once while the GUI thread is busy.
        std::atomic<bool> busy{false}, released{false}, releasedByTimeout{false};
        onGuiThread(app, [&] {
            busy = true;
            // The limit keeps the probe from hanging: if the empty call did wait for the GUI
            // thread, the loop gives up after 10 s and emptyReturnedWhileBusy is 0.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released) {
                if (std::chrono::steady_clock::now() > until) {
                    releasedByTimeout = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The empty call proves something only once the GUI thread is really inside the loop
        // above.
        while (!busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.do_in_gui_thread(std::function<void()>());
        released = true;
        put("emptyReturnedWhileBusy", releasedByTimeout ? 0 : 1);

        // An exception thrown on the GUI thread reaches the caller; the next call works.
        QString caught;
        try {
            app.do_in_gui_thread([] { throw std::runtime_error("thrown on the GUI thread"); });
        } catch (const std::runtime_error &error) {
            caught = QString::fromUtf8(error.what());
        }
        put("caught", caught);
        bool ranAfter = false;
        app.do_in_gui_thread([&] { ranAfter = true; });
        put("ranAfterThrow", ranAfter ? 1 : 0);

        // Queued, so that it is handled inside the event loop, which it then ends. It is the
        // controller's last request; after it nobody serves the GUI thread.
        QMetaObject::invokeMethod(&app, "quit", Qt::QueuedConnection);
    });
    int quitting = 0;
    QObject::connect(&app, &KestoApplication::quitting, [&quitting] { ++quitting; });
    QApplication::exec();
    // Joined only after exec() returns: waiting earlier would block the GUI thread that the
    // controller itself waits for.
    controller.join();
    put("quitting", quitting);
    return 0;
}

// Records the path of each file-open event it receives. QObject::event returns false for that
// type, so the event is reported as not handled.
class FileOpenTarget : public QObject {
public:
    QStringList received;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::FileOpen)
            received << static_cast<QFileOpenEvent *>(e)->file();
        return QObject::event(e);
    }
};

int runMisc()
{
    KestoApplication app(appArgc, appArgv);

    // The bars separate the four calls, so an empty stretch between them means that no signal
    // came. NaN is set twice because it never compares equal to itself: a plain comparison with
    // the old scale would signal both times.
    QStringList scaleSignals;
    QObject::connect(&app, &KestoApplication::styleScaleChanged,
                     [&scaleSignals](double scale) { scaleSignals << QString::number(scale); });
    app.setStyleScale(1.0);
    scaleSignals << QStringLiteral("|");
    app.setStyleScale(1.5);
    scaleSignals << QStringLiteral("|");
    app.setStyleScale(std::nan(""));
    scaleSignals << QStringLiteral("|");
    app.setStyleScale(std::nan(""));
    put("scaleSignals", scaleSignals.join(QLatin1Char(' ')));

    int styleChanged = 0;
    QObject::connect(&app, &KestoApplication::styleChanged, [&styleChanged] { ++styleChanged; });
    app.notifyStyleChanged();
    put("styleChanged", styleChanged);

    QStringList groups;
    for (const auto &[prefix, name] :
         std::vector<std::pair<const char *, const char *>>{{"", ""}, {"p", ""}, {"", "g"}, {"p", "g"}}) {
        app.setSettingsPrefix(QString::fromLatin1(prefix));
        groups << QStringLiteral("(%1,%2)=%3")
                      .arg(QLatin1String(prefix), QLatin1String(name),
                           app.settingsGroup(QString::fromLatin1(name)).groupPath());
    }
    put("groups", groups.join(QLatin1Char(' ')));
    // The prefix is cleared first, so that the value is expected under "g/k" and not below "p". It
    // is read back through a separate QSettings; 0 means that it was not found there.
    app.setSettingsPrefix(QString());
    app.settingsGroup(QStringLiteral("g")).setValue(QStringLiteral("k"), 7);
    put("groupValue", QSettings(Kesto::organizationName(), Kesto::productName())
                          .value(QStringLiteral("g/k"))
                          .toInt());

    QTemporaryDir dir;
    const QString existing = dir.path();
    const QString missing = dir.path() + QStringLiteral("/missing");

    QFileOpenEvent missingEvent(missing);
    QCoreApplication::sendEvent(&app, &missingEvent);
    put("pendingAfterMissing", app.pendingFileOpens().join(QLatin1Char(',')));

    // postEvent takes ownership of the event, hence the heap; sendEvent does not, hence the local
    // events elsewhere in this scenario. The event is delivered by processEvents.
    QCoreApplication::postEvent(&app, new QFileOpenEvent(existing));
    QCoreApplication::processEvents();
    put("pendingNoTarget", app.pendingFileOpens().size());

    {
        // The inner scope destroys the target right after it is set, so the next event arrives
        // when the application's target no longer exists.
        FileOpenTarget gone;
        app.setFileOpenTarget(&gone);
    }
    QCoreApplication::postEvent(&app, new QFileOpenEvent(existing));
    QCoreApplication::processEvents();
    put("pendingDestroyedTarget", app.pendingFileOpens().size());

    FileOpenTarget target;
    app.setFileOpenTarget(&target);
    QFileOpenEvent liveEvent(existing);
    const bool handled = QCoreApplication::sendEvent(&app, &liveEvent);
    // Lets a delivery that was queued reach the target before the results are read. liveReceived
    // is 1 only if exactly this one path came in; a second delivery would make the joined text
    // differ.
    QCoreApplication::processEvents();
    put("liveHandled", handled ? 1 : 0);
    put("liveReceived", target.received.join(QLatin1Char(',')) == existing ? 1 : 0);
    put("pendingLiveTarget", app.pendingFileOpens().size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 stands for a missing or unknown scenario, 0 for one that ran to its end.
    if (argc < 2)
        return 2;
    const std::string scenario = argv[1];
    std::string base = "vyro_for_ae";
    // Options are read in pairs from index 2. A last argument without a value is ignored, an
    // unknown option is skipped together with its value, and the last "--base" wins.
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--base") == 0)
            base = argv[i + 1];

    // The log is read from stderr; keep the test runs out of the system log.
    Kesto::Platform::setSystemLogWriterForTesting([](int, const char *) {});
    // As the render server does before it makes the application object.
    Kesto::Logger::init();
    // Copies at most the size less one and fills the rest with zeros, so an empty base clears the
    // name. The last byte is not written and must already be zero to end a name of full length.
    std::strncpy(Kesto::translationBaseName, base.c_str(), Kesto::kTranslationBaseNameSize - 1);

    if (scenario == "startup")
        return runStartup();
    if (scenario == "language")
        return runLanguage();
    if (scenario == "switching")
        return runSwitching();
    if (scenario == "forced")
        return runForced();
    if (scenario == "resources")
        return runResources();
    if (scenario == "threads")
        return runThreads();
    if (scenario == "misc")
        return runMisc();
    return 2;
}
