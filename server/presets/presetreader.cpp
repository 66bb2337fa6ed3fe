/*
 * Reads a preset list from XML into a dialog's presets and reports failures by message box or log.
 * Control descends with the elements, from list to preset to option group to option, and the
 * methods share one stream reader whose position is their common state. A method that handles an
 * element must leave the reader on that element's end tag, or the loop of its caller would lose
 * its place. Unknown elements and options are skipped, whereas a wrong header or malformed XML
 * fails the whole read.
 */
#include "server/presets/presetreader.h"

#include "framework/ProductIdentity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QtDebug>

namespace Kesto::XmlTools {

namespace {

const QString kListElement = QStringLiteral("preset_list");

// A message box on these two platforms would be seen by nobody and would block the caller while it
// waits for an answer.
bool hasRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Words stand for the extremes of a boolean or a number. The tests are substring tests on
// purpose: files in the field rely on them.
bool isWord(const QString& value)
{
    // The value is searched for inside the constant, not the reverse. "YES" and "e" therefore
    // count as words, while "1" and "100" do not.
    return QStringLiteral("yes/no,true/false").contains(value, Qt::CaseInsensitive);
}

// "yes" and "true" are found in the second constant, "no" and "false" are not. A fragment found in
// both constants, such as "e", counts as true.
bool isTrueWord(const QString& value)
{
    return isWord(value) && QStringLiteral("yes,true").contains(value, Qt::CaseInsensitive);
}

} // namespace

void showPresetListError(QWidget* parent, const QString& message)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Qt widgets need a QApplication and may be used only on its thread. The cast gives null when
    // there is no application object or it is of another kind, and the error then goes to the log.
    if (app && QThread::currentThread() == app->thread() && hasRealDisplay()) {
        QMessageBox::critical(parent, productName(), message, QMessageBox::Ok);
        return;
    }
    qCritical().noquote() << message;
}

bool loadPresetList(PresetsDialog& dialog, const QString& path, const PresetListReporter& report)
{
    // An empty path fails silently; the other failures below call the reporter first.
    if (path.isEmpty())
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report(dialog.parentWidget,
               QCoreApplication::translate("PresetListReader", "Cannot read file %1:\n%2.")
                   .arg(path, file.errorString()));
        return false;
    }

    // Parsing fills a local list, which is swapped in only on success, so a broken file leaves the
    // dialog's earlier presets in place.
    PresetListReader reader(dialog.optionLibrary());
    PresetList list;
    if (!reader.read(&file, list, dialog.mode, dialog.acceptUnknownMode, dialog.defaultMode)) {
        // One multi-argument arg() so that a '%' in the path or the error is not expanded.
        report(dialog.parentWidget,
               QCoreApplication::translate("PresetListReader",
                                           "Parse error in file %1 at line %2, column %3:\n%4")
                   .arg(path, QString::number(reader.lineNumber()),
                        QString::number(reader.columnNumber()), reader.errorString()));
        return false;
    }
    dialog.presets.swap(list);
    return true;
}

PresetListReader::PresetListReader(const OptionLibrary& library)
    : m_library(library)
{
}

bool PresetListReader::read(QIODevice* device, PresetList& list, int32_t& mode,
                            bool acceptUnknownMode, int32_t defaultMode)
{
    m_xml.setDevice(device);

    // The DTD token comes before the root element, so a foreign document type is refused here. A
    // file without a DTD goes on to the root check below.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD && m_xml.dtdName() != kListElement) {
            m_xml.raiseError(QCoreApplication::translate(
                "PresetListReader", "The file is not an 'preset_list' file."));
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            break;
    }

    // The loop above also ends at the end of input or on an error, and then there is no start
    // element to look at.
    if (!m_xml.isStartElement() || m_xml.name() != kListElement
        || m_xml.attributes().value(QLatin1String("version")) != QLatin1String("1.0")) {
        m_xml.raiseError(QCoreApplication::translate(
            "PresetListReader", "The file is not an 'preset_list' version 1.0 file."));
        return false;
    }

    const QString style = m_xml.attributes().value(QLatin1String("useStyle")).toString();
    // A missing "useStyle" reads as an empty string, which matches no mode and is handled like an
    // unknown one.
    if (const ModeRow* row = m_library.findMode(style)) {
        mode = row->mode;
    } else if (acceptUnknownMode) {
        mode = defaultMode;
    } else {
        m_xml.raiseError(
            QCoreApplication::translate("PresetListReader", "Unsupported mode '%1'.").arg(style));
        return false;
    }

    // The list is cleared only once the header has been accepted.
    list.clear();
    // readNextStartElement() returns false at the end tag of the current element, which ends the
    // loop after the last child.
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("preset")) {
            Preset preset;
            preset.name = m_xml.attributes().value(QLatin1String("name")).toString();
            preset.version = QStringLiteral("1.1");
            readPreset(preset);
            list.push_back(std::move(preset));
        } else {
            skipUnknownElement();
        }
    }
    // The loop stops in the same way at the closing tag and at a parse error; only hasError()
    // tells them apart.
    return !m_xml.hasError();
}

// Several groups in one preset add to the same option list, whatever their section.
void PresetListReader::readPreset(Preset& preset)
{
    while (m_xml.readNextStartElement()) {
        const int index = m_library.findGroupElement(m_xml.name().toString());
        if (index < 0)
            skipUnknownElement();
        else
            readGroup(preset, m_library.sections()[size_t(index)].id);
    }
}

void PresetListReader::readGroup(Preset& preset, int32_t section)
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("option"))
            readOption(preset, section);
        else
            skipUnknownElement();
    }
}

// An id that is not four narrow characters gives code 0, finds no row and is passed over without
// an error.
void PresetListReader::readOption(Preset& preset, int32_t section)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const OptionCode code = optionCode(attributes.value(QLatin1String("id")).toString());
    if (const OptionRow* row = m_library.findOption(section, code)) {
        const QString value = attributes.value(QLatin1String("value")).toString();
        switch (row->type) {
        case OptionType::Boolean:
        case OptionType::Number:
            // An empty value would pass the word test as "true"; it is no value at all, so
            // the option is left out and the record's default stays.
            if (value.isEmpty())
                break;
            if (isWord(value)) {
                const bool yes = isTrueWord(value);
                // The same word gives different text by type: "yes" is stored as "1" for a Boolean
                // and as "100" for a Number, and "no" as "0" for both.
                if (row->type == OptionType::Boolean)
                    preset.options.setString(code, yes ? QStringLiteral("1") : QStringLiteral("0"));
                else
                    preset.options.setString(code, yes ? QStringLiteral("100") : QStringLiteral("0"));
            } else {
                // Other text is stored unchecked; "12.5" is kept here and becomes 0 when getInt()
                // reads it.
                preset.options.setString(code, value);
            }
            break;
        case OptionType::Text:
            preset.options.setString(code, value);
            break;
        }
    }
    // This moves the reader to the option's end tag, for unknown options too, and ignores any text
    // or children on the way.
    m_xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// Must be called with the reader on the start tag of the element to skip, which the initial depth
// of 1 stands for. For <a><b/></a> the depth goes 1, 2, 1, 0 and the reader stops on the end tag
// of a. atEnd() is also true after a parse error, so a truncated file cannot keep the loop
// running.
void PresetListReader::skipUnknownElement()
{
    // A depth count rather than recursion: a file may nest unknown elements arbitrarily deep.
    int depth = 1;
    while (depth > 0 && !m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
}

} // namespace Kesto::XmlTools
