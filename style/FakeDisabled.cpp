/*
 * Keeps the fake-disabled state in two dynamic properties: FakeDisabled marks the widget it was
 * switched on for, FakePalette marks each widget whose palette was replaced here. Switching on
 * sets the first mark and then walks down applying palettes; switching off clears it and walks
 * down undoing them. The query walks the other way, up through the parents.
 */
#include "style/FakeDisabled.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace Kesto::Style {

namespace {

bool hasProperty(const QWidget* widget, const char* name)
{
    return widget->property(name).isValid();
}

// Palette roles 0 to 19 are the colour roles that both groups define.
constexpr int kFakeColorRoles = 20;

} // namespace

bool isFakeDisabled(QWidget* widget, bool found)
{
    while (widget) {
        const bool fake = hasProperty(widget, "FakeDisabled");
        // A container that is both marked and explicitly disabled still counts as fake, while an
        // unmarked, explicitly disabled widget below it ends the walk with false.
        if (widget->testAttribute(Qt::WA_ForceDisabled) && !fake) {
            return false;
        }
        found = found || fake;
        if (!widget->parentWidget() || widget->isWindow()) {
            return found;
        }
        widget = widget->parentWidget();
    }
    return false;
}

void setFakeDisabled(QWidget* widget, int mode, bool recursive)
{
    if (!widget || (mode != 1 && mode != -1)) {
        return;
    }
    const int current = hasProperty(widget, "FakeDisabled") ? 1 : -1;
    if (current == mode) {
        return;
    }
    if (mode == -1) {
        widget->setProperty("FakeDisabled", QVariant());
        restoreFakePalette(widget, recursive);
        return;
    }
    widget->setProperty("FakeDisabled", 1);
    QPalette palette = QApplication::style()->standardPalette();
    for (int role = 0; role < kFakeColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        // Disabled text, for example, gets the active text colour; only the colour is taken, so a
        // brush's texture is not carried over.
        palette.setBrush(QPalette::Disabled, colorRole,
                         QBrush(palette.color(QPalette::Active, colorRole)));
    }
    applyFakePalette(widget, palette, recursive);
}

void applyFakePalette(QWidget* widget, const QPalette& palette, bool recursive)
{
    if (!widget || widget->testAttribute(Qt::WA_SetPalette)) {
        return; // a palette of its own is the owner's choice, children included
    }
    if (hasProperty(widget, "FakeDisabled")) {
        widget->setPalette(palette);
        widget->setProperty("FakePalette", 1);
    } else if (widget->testAttribute(Qt::WA_ForceDisabled)) {
        // Explicitly disabled: it keeps the disabled look of the plain style palette.
        widget->setPalette(QApplication::style()->standardPalette());
        widget->setProperty("FakePalette", 1);
        return;
    }
    // A widget that is neither marked nor explicitly disabled gets no palette here, as Qt hands
    // its parent's down; the walk goes on for deeper widgets that need one.
    if (!recursive) {
        return;
    }
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (child->isWidgetType()) {
            applyFakePalette(static_cast<QWidget*>(child), palette, true);
        }
    }
}

void restoreFakePalette(QWidget* widget, bool recursive)
{
    if (!widget) {
        return;
    }
    // Goes by the palette mark, because setFakeDisabled has already removed FakeDisabled by now.
    if (hasProperty(widget, "FakePalette")) {
        widget->setPalette(QPalette()); // back to the inherited palette
        widget->setProperty("FakePalette", QVariant());
    }
    if (!recursive) {
        return;
    }
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (child->isWidgetType()) {
            restoreFakePalette(static_cast<QWidget*>(child), true);
        }
    }
}

} // namespace Kesto::Style
