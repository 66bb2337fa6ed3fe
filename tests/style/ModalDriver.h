#pragma once

#include "gui/KestoMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

// Acts on a message box once its modal loop runs: polls for the active modal
// KestoMessageBox and hands it to `act` once. If none appears within 30 s every visible
// dialog is rejected, so a broken box fails the test instead of hanging it.
class WhenBoxOpens
{
public:
    explicit WhenBoxOpens(std::function<void(Kesto::GUI::KestoMessageBox*)> act) : action(std::move(act))
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(5);
    }

    bool acted() const { return done; }

private:
    void poll()
    {
        auto* box = qobject_cast<Kesto::GUI::KestoMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            timer.stop();
            done = true;
            action(box);
            return;
        }
        if (clock.elapsed() > 30000) {
            timer.stop();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
        }
    }

    std::function<void(Kesto::GUI::KestoMessageBox*)> action;
    QTimer timer;
    QElapsedTimer clock;
    bool done = false;
};

inline QDialogButtonBox* buttonBoxOf(QWidget* box)
{
    return box->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

// The button box's buttons in the order they are shown.
inline QList<QPushButton*> pushButtonsOf(QWidget* box)
{
    QList<QPushButton*> buttons = buttonBoxOf(box)->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

inline void clickButtonLabelled(QWidget* box, const QString& text)
{
    for (QAbstractButton* button : buttonBoxOf(box)->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
}

inline void pressEscape(QWidget* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

// Saves a grab as <name>.png into $VYRO_GRAB_DIR when it is set, for looking at the result.
inline void keepGrab(const QImage& image, const char* name)
{
    const QByteArray folder = qgetenv("VYRO_GRAB_DIR");
    if (!folder.isEmpty()) {
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
}
