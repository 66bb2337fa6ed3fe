#pragma once

#include "style/palette/RoleNames.h"

#include <QColor>
#include <QMap>
#include <QRgb>

namespace Kesto::Style {

// The extended colours of one style: one colour per role number, no colour groups.
// A role is either present with its colour or absent, in which case look-ups give the
// caller's fallback.
class ExtendedPalette
{
public:
    QColor color(int role, const QColor& fallback) const;

    bool contains(int role) const { return colors.contains(role); }
    int size() const { return colors.size(); }
    bool isEmpty() const { return colors.isEmpty(); }
    void insert(int role, QRgb value) { colors.insert(role, value); }

    bool operator==(const ExtendedPalette& other) const { return colors == other.colors; }
    bool operator!=(const ExtendedPalette& other) const { return colors != other.colors; }

private:
    QMap<int, QRgb> colors;
};

// Number of the extended role with exactly this name, or -1 for an unknown name.
// "None" maps to ExtendedColorRole::None (0); callers decide whether to store it.
int extendedRoleByName(const QString& name);

// The colour of a role in the extended palette of the application's current style when
// that style is a KestoStyle; the fallback otherwise or when the role is absent.
QColor extendedColor(int role, const QColor& fallback);

} // namespace Kesto::Style
