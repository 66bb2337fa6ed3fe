#pragma once

#include "server/presets/options.h"

#include <QXmlStreamReader>

#include <functional>

class QIODevice;

namespace Kesto::XmlTools {

// Where loadPresetList sends the text of a failure.
using PresetListReporter = std::function<void(QWidget* parent, const QString& message)>;

// Shows a critical message box titled with the product name, but only on the GUI thread of
// a QApplication that has a real display. Anywhere else (the server reads its list on the
// message receiver thread, and headless runs have nobody to click Ok) a modal box would
// hang or be undefined, so the text is logged as a critical message instead.
void showPresetListError(QWidget* parent, const QString& message);

// Reads the preset list file at path into dialog.presets. A failure is reported and leaves
// dialog.presets unchanged; an empty path fails without a report.
bool loadPresetList(PresetsDialog& dialog, const QString& path,
                    const PresetListReporter& report = showPresetListError);

// Reads one preset list document; lives for one read.
class PresetListReader
{
public:
    explicit PresetListReader(const OptionLibrary& library);

    // Fills list from the document on device. mode is written as soon as the root element
    // is accepted, so it keeps that value when a later part of the document fails.
    bool read(QIODevice* device, PresetList& list, int32_t& mode, bool acceptUnknownMode,
              int32_t defaultMode);

    QString errorString() const { return m_xml.errorString(); }
    qint64 lineNumber() const { return m_xml.lineNumber(); }
    qint64 columnNumber() const { return m_xml.columnNumber(); }

private:
    void readPreset(Preset& preset);
    void readGroup(Preset& preset, int32_t section);
    void readOption(Preset& preset, int32_t section);
    void skipUnknownElement();

    QXmlStreamReader m_xml;
    const OptionLibrary& m_library;
};

} // namespace Kesto::XmlTools
