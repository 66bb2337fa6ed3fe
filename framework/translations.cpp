/*
 * Picks the interface language and loads its texts. startLanguage reads the forced language or the
 * list of available ones, then the stored or system language, and hands the result to
 * switchLanguage, which also serves later changes. That method reduces a request to one language
 * code, loads three translators for it (toolkit, library, application), stores the code and emits
 * languageChanged. fillLanguageCombo offers the available codes in a picker.
 */
#include "framework/translations.h"

#include "framework/KernelUtils.h"
#include "framework/ProductIdentity.h"
#include "framework/application.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

#include <cstring>

namespace Kesto {

namespace {

// Ends in a slash because file names are appended to it directly.
const QString kTranslationDir = QStringLiteral(":/translate/Translations/");
const QString kLangNoKey = QStringLiteral("LangNo");

struct Language {
    const char *code;
    const char *displayName; // UTF-8
};

// In the order a language picker lists them.
constexpr Language kLanguages[] = {
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt", "Português"},
    {"jp", "日本語"},
    {"cn", "简体中文"},
    {"ru", "Русский"},
};

// A stored "LangNo" may be a single digit from an older numbering.
QString languageOfDigit(QChar digit)
{
    // The digits without a case of their own, 0, 8 and 9, give English.
    switch (digit.unicode()) {
    case '1': return QStringLiteral("de");
    case '2': return QStringLiteral("fr");
    case '3': return QStringLiteral("es");
    case '4': return QStringLiteral("ru");
    case '5': return QStringLiteral("it");
    case '6': return QStringLiteral("pt");
    case '7': return QStringLiteral("jp");
    default: return QStringLiteral("en");
    }
}

bool isAsciiLower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

void logLoad(bool loaded, const QString &path)
{
    if (loaded)
        qCDebug(kernelLog()) << "Loaded translation: " << path;
    else
        qCWarning(kernelLog()) << "Error loading translation: " << path;
}

bool loadInto(QTranslator &translator, const QString &path)
{
    const bool loaded = translator.load(path);
    logLoad(loaded, path);
    return loaded;
}

// First part of the application's .qm names. Unless translationBaseName is set, it comes from the
// product name: "My Product" gives "my_product", and so "my_product_de.qm".
QString applicationTranslationBase()
{
    if (translationBaseName[0] != '\0')
        return QString::fromUtf8(translationBaseName);
    return productName().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

void applySystemLanguageRule(const QString &name, char (&code)[3])
{
    // name[4] is read below, so five characters are needed; a name such as "C" leaves the code
    // alone.
    if (name.size() <= 4)
        return;
    // A three-letter language such as "fil_PH" fails at the third character and also leaves the
    // code alone.
    if (isAsciiLower(name[0]) && isAsciiLower(name[1]) && name[2] == QLatin1Char('_')
        && isAsciiUpper(name[3]) && isAsciiUpper(name[4])) {
        code[0] = static_cast<char>(name[0].unicode());
        code[1] = static_cast<char>(name[1].unicode());
        code[2] = '\0';
    }
}

const char *systemLanguage()
{
    static char code[3] = {'e', 'n', '\0'};
    // The locale's name has the "de_DE" form the rule expects; the UI language list
    // would give "de-DE", which the rule rejects.
    applySystemLanguageRule(QLocale::system().name(), code);
    return code;
}

void KestoApplication::startLanguage()
{
    // Must come first: switchLanguage consults forcedLanguage and availableLanguages.
    initForcedLanguage();
    QString language = settings.value(kLangNoKey, QString()).toString();
    if (language.isEmpty())
        language = QString::fromLatin1(systemLanguage());
    switchLanguage(language.toLower());
}

void KestoApplication::initForcedLanguage()
{
    QSettings system(QSettings::NativeFormat, QSettings::SystemScope, Kesto::organizationName(),
                     productName());
    forcedLanguage = system.value(QStringLiteral("ForceLang"), QString()).toString().toLower();
    // With a forced language the list holds only that code, and lang.txt is not read.
    if (!forcedLanguage.isEmpty()) {
        availableLanguages = forcedLanguage;
        return;
    }
    QFile list(kTranslationDir + QStringLiteral("lang.txt"));
    if (!list.exists() || !list.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = list.readAll();
    // The list ends at the first NUL byte or at the end of the file. An empty one leaves
    // availableLanguages as it was.
    const QString codes = QString::fromLatin1(content.constData(),
                                              static_cast<int>(qstrnlen(content.constData(),
                                                                        content.size())));
    if (!codes.isEmpty())
        availableLanguages = codes;
}

void KestoApplication::switchLanguage(QString code)
{
    if (code == currentLanguage)
        return;

    // A forced language replaces the requested one. Otherwise a stored "3", for example, becomes
    // "es" below, and then "en" if the list lacks "es".
    QString language = forcedLanguage.isEmpty() ? code.toLower() : forcedLanguage;
    if (language.size() == 1 && language[0] >= QLatin1Char('0') && language[0] <= QLatin1Char('9'))
        language = languageOfDigit(language[0]);
    if (language == QLatin1String("sp"))
        language = QStringLiteral("es");
    // The list is searched as plain text, so its separator does not matter.
    if (!availableLanguages.contains(language))
        language = QStringLiteral("en");

    // The toolkit's texts: compiled in, else the toolkit's installed ones. English needs
    // no toolkit translation, so a failure for it is no error.
    const QString qtName = QStringLiteral("qt_") + language + QStringLiteral(".qm");
    QString qtPath = kTranslationDir + qtName;
    bool qtLoaded = qtTranslator.load(qtPath);
    if (!qtLoaded) {
        qtPath = joinPath(QLibraryInfo::location(QLibraryInfo::TranslationsPath), qtName);
        qtLoaded = qtTranslator.load(qtPath);
    }
    logLoad(qtLoaded || language == QLatin1String("en"), qtPath);

    loadInto(libTranslator, kTranslationDir + QStringLiteral("kestolib_") + language
                                + QStringLiteral(".qm"));
    loadInto(appTranslator, kTranslationDir + applicationTranslationBase() + QLatin1Char('_')
                                + language + QStringLiteral(".qm"));

    // The resolved code is stored, not the requested one, so an old digit disappears from the
    // settings. The signal comes last, so a slot that reads language() gets the new code.
    settingsAccess.setValue(kLangNoKey, language);
    currentLanguage = language;
    emit languageChanged(language);
}

void KestoApplication::fillLanguageCombo(QComboBox *box) const
{
    box->clear();
    // The items carry empty icons; a zero icon size keeps them from taking room.
    box->setIconSize(QSize(0, 0));
    for (const Language &entry : kLanguages) {
        const QString code = QString::fromLatin1(entry.code);
        if (availableLanguages.contains(code))
            box->addItem(QIcon(), QString::fromUtf8(entry.displayName), code);
    }
    // The lookup goes by the code kept as item data, not by the displayed name. If the current
    // language is not listed, the first entry is selected.
    const int current = box->findData(currentLanguage, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(current >= 0 ? current : 0);
    box->setEnabled(forcedLanguage.isEmpty());
}

} // namespace Kesto
