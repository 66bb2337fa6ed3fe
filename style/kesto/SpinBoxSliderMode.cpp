/*
 * Lets the pointer scrub a spin box's value. The filter sorts events by receiver: a spin box
 * contributes its Ctrl key events, its line edit the mouse, enter and leave events. Both handlers
 * work on one shared state, in which Ctrl arms the mode, a left press while armed starts a drag,
 * moves turn into steps and the release ends it. Only moves during a drag are consumed, so the
 * line edit still receives presses, releases and keys.
 */
#include "style/kesto/SpinBoxSliderMode.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QAbstractSpinBox>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>

namespace Kesto::Style {

namespace {

struct SliderModeState
{
    QCursor sliderCursor{Qt::PointingHandCursor};
    QCursor textCursor{Qt::IBeamCursor};
    double sliderCursorScale = 0.0;
    bool sliderModeArmed = false;
    bool sliderMousePressed = false;
    // Guarded: a spin box may be deleted in the middle of a drag.
    QPointer<QAbstractSpinBox> sliderDragSpinBox;
    QPoint sliderDragLastPos;
};

SliderModeState& state()
{
    // Never destroyed: the cursors hold pixmaps, which must not outlive the application
    // object, and static destructors run after it is gone.
    static SliderModeState* const s = new SliderModeState;
    return *s;
}

bool isSliderModeEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

void refreshSliderCursor(SliderModeState& s)
{
    const double scale = currentStyleScale();
    // A cursor made from a standard shape has a null pixmap, so the first call loads the image;
    // later calls reload it when the scale has changed.
    if (s.sliderCursor.pixmap().isNull() || s.sliderCursorScale != scale) {
        s.sliderCursor = loadCursor("slider_cursor.svg", 18, 6);
        s.sliderCursorScale = scale;
    }
}

// The edit field inside a spin box (a direct child).
QLineEdit* editOf(QAbstractSpinBox* spinBox)
{
    return spinBox->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

bool dragging(const SliderModeState& s)
{
    return !s.sliderDragSpinBox.isNull();
}

void onSpinBoxKey(SliderModeState& s, QAbstractSpinBox* spinBox, QKeyEvent* key)
{
    // A held key repeats its events; letting them through would set the cursor again and again.
    if (key->key() != Qt::Key_Control || key->isAutoRepeat()) {
        return;
    }
    QLineEdit* edit = editOf(spinBox);
    if (!edit || !edit->rect().contains(edit->mapFromGlobal(QCursor::pos()))) {
        return;
    }
    s.sliderModeArmed = key->type() == QEvent::KeyPress;
    // During a drag just the flag changes. The slider cursor stays until the button is released,
    // where the text cursor comes back if Ctrl is up by then.
    if (!dragging(s)) {
        edit->setCursor(s.sliderModeArmed ? s.sliderCursor : s.textCursor);
    }
}

bool onEdit(SliderModeState& s, QAbstractSpinBox* spinBox, QLineEdit* edit, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            s.sliderMousePressed = true;
            if (s.sliderModeArmed) {
                s.sliderDragSpinBox = spinBox;
                s.sliderDragLastPos = mouse->localPos().toPoint();
            }
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            s.sliderMousePressed = false;
            s.sliderDragSpinBox = nullptr;
            if (!s.sliderModeArmed) {
                edit->setCursor(s.textCursor);
            }
        }
        return false;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Without a pressed button the modifiers of the move correct the flag, which covers Ctrl
        // changes whose key event went to another widget. While the button is down the flag is
        // left alone, so Ctrl cannot turn a text selection into a drag.
        if (!s.sliderMousePressed) {
            const bool armed = mouse->modifiers().testFlag(Qt::ControlModifier);
            if (armed != s.sliderModeArmed) {
                s.sliderModeArmed = armed;
                edit->setCursor(armed ? s.sliderCursor : s.textCursor);
            }
            return false;
        }
        if (!dragging(s)) {
            return false;
        }
        const QPoint position = mouse->localPos().toPoint();
        if (position.x() != s.sliderDragLastPos.x()) {
            const int steps = position.x() - s.sliderDragLastPos.x();
            // Stored before stepping, so the next move counts from here. From x 40 to 47 gives
            // stepBy(7), from 47 to 44 gives stepBy(-3).
            s.sliderDragLastPos = position;
            s.sliderDragSpinBox->stepBy(steps);
        }
        // Also a move without horizontal change: it would otherwise select text.
        return true;
    }
    case QEvent::Enter:
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            s.sliderModeArmed = true;
            if (!dragging(s)) {
                edit->setCursor(s.sliderCursor);
            }
        }
        return false;
    case QEvent::Leave:
        if (s.sliderModeArmed) {
            // Leaving disarms the mode but keeps a running drag, which depends on the guarded
            // pointer and not on this flag.
            s.sliderModeArmed = false;
            if (!dragging(s)) {
                edit->setCursor(s.textCursor);
            }
        }
        return false;
    default:
        return false;
    }
}

} // namespace

bool sliderModeEventFilter(QObject* object, QEvent* event)
{
    if (!isSliderModeEvent(event->type())) {
        return false;
    }
    auto* spinBox = qobject_cast<QAbstractSpinBox*>(object);
    QLineEdit* edit = nullptr;
    if (!spinBox) {
        edit = qobject_cast<QLineEdit*>(object);
        // A line edit counts only as the direct child of a spin box, matching the lookup in
        // editOf.
        spinBox = edit ? qobject_cast<QAbstractSpinBox*>(edit->parent()) : nullptr;
        if (!spinBox) {
            return false;
        }
    }
    SliderModeState& s = state();
    refreshSliderCursor(s);
    if (spinBox->property("GlobalSliderModeDisable").toBool()) {
        return false;
    }
    if (!edit) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            onSpinBoxKey(s, spinBox, static_cast<QKeyEvent*>(event));
        }
        return false;
    }
    return onEdit(s, spinBox, edit, event);
}

} // namespace Kesto::Style
