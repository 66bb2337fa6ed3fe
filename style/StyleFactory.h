#pragma once

class QString;
class QStyle;

namespace Kesto::Style {

// A new style object for its exact (case-sensitive) name: "KestoStyle", "MidStyle",
// "DarkStyle", "KestoOldStyle", "ModernStyle", "ModernGray", "ModernDarkShadow",
// "ModernLightShadow" or "ModernMidShadow"; any other name gives a KestoStyle. Never null;
// the caller hands it to applyStyle, after which QApplication owns it.
QStyle* createStyle(const QString& name);

// True when the application style belongs to the Modern family.
bool isModernStyleActive();

// The application style's objectName, which each style of the family sets to its class
// name; empty when there is no style.
QString applicationStyleName();

} // namespace Kesto::Style
