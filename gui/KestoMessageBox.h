#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;

namespace Kesto::GUI {

// Whether message boxes take the frameless look: products with number 15 show it, every
// other product the plain look.
bool useKestoMessageBox();

// The framework's modal message box: an icon, a word-wrapped text, centred buttons and the
// product's window icon. The plain look is an ordinary dialog drawn by the style. The
// frameless look is a parentless, translucent, always-on-top window that paints its own
// rounded frame, title band, icon and title, drops a shadow and is dragged by its title
// band. Use it on the GUI thread only.
class KestoMessageBox : public QDialog
{
    Q_OBJECT

public:
    KestoMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QMessageBox::StandardButtons buttons, QWidget* parent = nullptr);
    ~KestoMessageBox() override;

    // An information box with up to three buttons: okText (the translated "OK" when it is
    // empty), then secondText and thirdText when they are not empty. Returns -1, -2 or -3
    // for the first, second or third button, 0 when the box was closed without one.
    static int information(QWidget* parent, const QString& title, const QString& text,
                           const QString& okText, const QString& secondText, const QString& thirdText);

    // A critical box with standard buttons. Returns the pressed standard button (such as
    // QMessageBox::Ok), 0 when the box was closed without one.
    static int critical(QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyButtonRole(QAbstractButton* button);
    void finishWithButton(QAbstractButton* button);
    void centreOverActiveWindow();
    void paintFrameless();

    QDialogButtonBox* buttonBox = nullptr;
    QLabel* iconLabel = nullptr;
    QIcon productIcon;
    QLabel* textLabel = nullptr;
    QHBoxLayout* buttonLayout = nullptr;
    // Null until the first frameless paint; the only place where a press starts a drag.
    QRect titleBand;
    QPoint pressPointerPos;
    QPoint pressWindowPos;
    bool dragging = false;
    bool frameless = false;
    // Buttons that are none of the standard ones, in the order they were added.
    QList<QAbstractButton*> customButtons;
};

namespace Detail {

// ":/appicon/Resources/" + the product name without spaces + "_%1x%1.png".
QString windowIconStem(const QString& productName);

// The icon sizes of 16, 24, 32, 48, 64, 96, 128 and 256 whose file (the stem with %1 as the
// size) exists, in that order; the first missing size ends the list.
QList<int> windowIconSizes(const QString& stem, const std::function<bool(const QString&)>& exists);

// Title band height, corner radius and the window icon's rectangle of the frameless look
// at a UI scale, relative to the top-left of the box's contents.
struct FramelessGeometry
{
    int band;
    int radius;
    QRect iconRect;
};
FramelessGeometry framelessGeometry(double scale);

// Tests: the product number that useKestoMessageBox compares; nullopt reads the product's.
void setMessageBoxProductForTesting(std::optional<int> productNumber);

} // namespace Detail

} // namespace Kesto::GUI
