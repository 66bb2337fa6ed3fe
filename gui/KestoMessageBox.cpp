/*
 * Shows a message box in one of two looks, chosen in the constructor by the product number: a
 * normal window drawn by the style, or a frameless one that paints its own shadow, frame, title
 * band and icon. The constructor lays out icon, text and buttons. A click runs applyButtonRole and
 * then finishWithButton, whose code exec() returns to the static helpers and they to their caller.
 * In the frameless look paintFrameless also records titleBand, which the mouse handlers need for
 * dragging, so a drag can start only after the first paint.
 */
#include "gui/KestoMessageBox.h"

#include "framework/ProductIdentity.h"
#include "style/PaintUtils.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"
#include "style/palette/ExtendedPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace Kesto::GUI {

namespace {

constexpr int kFramelessProductNumber = 15;
constexpr int kIconSide = 31;
// The frameless frame leaves this many pixels at the right and bottom for the shadow.
constexpr int kShadowWidth = 4;
constexpr double kShadowAlpha = 0.3;
// Drag band height of the frameless look, in pixels at any scale.
constexpr int kDragBandHeight = 28;

// While set, it stands in for the real product number in useKestoMessageBox(). Each box keeps the
// look it was built with, so a change affects only boxes made later.
std::optional<int> productOverride;

// Makes a new item on every call, because the layout that receives it takes ownership and deletes
// it. One on each side of the row keeps icon and text off the edges.
QSpacerItem* sideSpacer()
{
    return new QSpacerItem(20, 1, QSizePolicy::Maximum, QSizePolicy::Minimum);
}

QIcon iconForKind(QMessageBox::Icon kind)
{
    QStyle::StandardPixmap pixmap;
    switch (kind) {
    case QMessageBox::Information:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case QMessageBox::Warning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // QMessageBox::NoIcon ends here. The constructor then sets no pixmap, but the icon label
        // keeps its fixed place in the row.
        return QIcon();
    }
    return QApplication::style()->standardIcon(pixmap);
}

// A colour of the extended palette of the box's own style, invalid when that style is not
// of the family or lacks the role.
QColor ownStyleColor(const QWidget* widget, int role)
{
    // qobject_cast gives null for a style of another family, which leads to the invalid colour.
    const auto* style = qobject_cast<const Style::KestoStyle*>(widget->style());
    return style ? style->extendedPalette()->color(role, QColor()) : QColor();
}

} // namespace

bool useKestoMessageBox()
{
    return productOverride.value_or(productNumber()) == kFramelessProductNumber;
}

namespace Detail {

QString windowIconStem(const QString& productName)
{
    QString compact = productName;
    compact.remove(QLatin1Char(' '));
    // Both placeholders are %1, so a single arg() call fills them: "My Product" with side 16 gives
    // ":/appicon/Resources/MyProduct_16x16.png".
    return QStringLiteral(":/appicon/Resources/") + compact + QStringLiteral("_%1x%1.png");
}

// Stops at the first missing size, so larger files behind a gap are not used: with 16, 24 and 48
// present but not 32, the result is 16 and 24.
QList<int> windowIconSizes(const QString& stem, const std::function<bool(const QString&)>& exists)
{
    QList<int> sizes;
    for (const int side : {16, 24, 32, 48, 64, 96, 128, 256}) {
        if (!exists(stem.arg(side))) {
            break;
        }
        sizes.append(side);
    }
    return sizes;
}

// At scale 1 the band is 27 high, the radius 6 and the icon 16 wide at (6, 5). At scale 1.5 the
// band is int(40.5) = 40, the radius 9 and the icon 24 wide at (13, 8), since int(1.5 * 9) = 13
// and (40 - 24) / 2 = 8.
FramelessGeometry framelessGeometry(double scale)
{
    const int band = int(27 * scale);
    const int radius = qRound(6 * scale);
    const int side = int(16 * scale);
    // The inset is the scaled radius scaled once more.
    const QRect icon(int(scale * radius), (band - side) / 2, side, side);
    return {band, radius, icon};
}

void setMessageBoxProductForTesting(std::optional<int> productNumber)
{
    // An empty value brings the real product number back.
    productOverride = productNumber;
}

} // namespace Detail

KestoMessageBox::KestoMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog)
{
    frameless = useKestoMessageBox();
    if (frameless) {
        // Reparenting resets the window flags, so they are set afterwards. From here on the parent
        // no longer owns the box, and parentWidget() is null, which also selects the centring at
        // the end of the constructor.
        setParent(nullptr);
        // Lets the corners outside the rounded frame and the shadow strip show what lies behind
        // the window.
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 11);
    auto* topLayout = new QHBoxLayout;
    // The top margin of 32 keeps icon and text below the title band, which is 27 pixels high at
    // scale 1.
    topLayout->setContentsMargins(7, 32, 7, 0);
    topLayout->setSpacing(6);

    const QString stem = Detail::windowIconStem(productName());
    const QList<int> sizes =
        Detail::windowIconSizes(stem, [](const QString& path) { return QFile::exists(path); });
    for (const int side : sizes) {
        productIcon.addFile(stem.arg(side), QSize(side, side), QIcon::Normal, QIcon::Off);
    }
    // Without any icon file the window icon is left untouched.
    if (!productIcon.isNull()) {
        setWindowIcon(productIcon);
    }

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setFixedSize(kIconSide, kIconSide);
    // Centred vertically as well: a style that scales the label at polish leaves the pixmap
    // at its first size, which then stays beside the text rather than above it.
    iconLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignCenter);
    topLayout->addItem(sideSpacer());
    topLayout->addWidget(iconLabel);
    topLayout->addWidget(textLabel);
    topLayout->addItem(sideSpacer());

    setWindowTitle(title);
    textLabel->setText(text);

    buttonLayout = new QHBoxLayout;
    buttonLayout->setContentsMargins(7, 6, 11, 0);
    buttonLayout->setSpacing(6);

    const QIcon kindIcon = iconForKind(icon);
    if (!kindIcon.isNull()) {
        // An icon may deliver a pixmap smaller than requested, so the result is scaled to the
        // label, keeping its proportions.
        const QPixmap pixmap = kindIcon.pixmap(QSize(kIconSide, kIconSide), QIcon::Normal, QIcon::Off);
        iconLabel->setPixmap(pixmap.scaled(iconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    // The role handler runs first and the result handler second, so the result handler's
    // value is what exec() returns.
    connect(buttonBox, &QDialogButtonBox::clicked, this, &KestoMessageBox::applyButtonRole);
    if (buttons != QMessageBox::NoButton) {
        // The cast works because both enumerations use the same values for the same buttons. For
        // the same reason callers can compare the result of exec() with QMessageBox constants.
        buttonBox->setStandardButtons(QDialogButtonBox::StandardButtons(int(buttons)));
    }
    buttonLayout->addWidget(buttonBox);
    mainLayout->addLayout(topLayout);
    mainLayout->addLayout(buttonLayout);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &KestoMessageBox::finishWithButton);

    if (!parentWidget()) {
        // The delay of 0 defers the move until the event loop runs. Under exec() the box has been
        // shown by then, so its width and height are the final ones the centring needs.
        QTimer::singleShot(0, this, &KestoMessageBox::centreOverActiveWindow);
    }
}

KestoMessageBox::~KestoMessageBox() = default;

int KestoMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                 const QString& okText, const QString& secondText, const QString& thirdText)
{
    // Starts without standard buttons; the buttons added below are told apart by their position in
    // customButtons.
    KestoMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    // An empty text falls back to "OK", translated in the toolkit's own context, so the first
    // button exists in every case.
    const QString first = okText.isEmpty() ? QCoreApplication::translate("QDialogButtonBox", "OK") : okText;
    box.customButtons.append(box.buttonBox->addButton(first, QDialogButtonBox::ActionRole));
    for (const QString* more : {&secondText, &thirdText}) {
        // An empty text adds no button and takes no position: with an empty second text, the third
        // button returns -2, not -3.
        if (!more->isEmpty()) {
            box.customButtons.append(box.buttonBox->addButton(*more, QDialogButtonBox::ActionRole));
        }
    }
    return box.exec();
}

int KestoMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                              QMessageBox::StandardButtons buttons)
{
    KestoMessageBox box(QMessageBox::Critical, title, text, buttons, parent);
    return box.exec();
}

void KestoMessageBox::applyButtonRole(QAbstractButton* button)
{
    // accept() and reject() set a result that finishWithButton replaces during the same click,
    // before exec() returns. Other roles, including the ActionRole of the custom buttons, are left
    // entirely to finishWithButton.
    switch (buttonBox->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
        accept();
        break;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::DestructiveRole:
    case QDialogButtonBox::NoRole:
        reject();
        break;
    default:
        break;
    }
}

void KestoMessageBox::finishWithButton(QAbstractButton* button)
{
    const QDialogButtonBox::StandardButton standard = buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton) {
        done(int(standard));
        return;
    }
    // The caller tells the custom buttons apart by their position: -1, -2, -3...
    const int index = customButtons.indexOf(button);
    // Custom results are negative, which keeps them apart from the positive standard button
    // values. A button found in neither group also gives -1.
    done(index < 0 ? -1 : -(index + 1));
}

void KestoMessageBox::centreOverActiveWindow()
{
    const QWidget* active = QApplication::activeWindow();
    // With no active window the box stays where it was placed.
    if (!active) {
        return;
    }
    const QPoint topLeft = active->mapToGlobal(QPoint(0, 0));
    // For an active window of 800 x 600 at (100, 100) and a box of 300 x 200, the offset is (250,
    // 200) and the box moves to (350, 300).
    move(topLeft + QPoint(qRound((active->width() - width()) * 0.5), qRound((active->height() - height()) * 0.5)));
}

void KestoMessageBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The pointer is kept in screen coordinates, since local ones would shift as the window moves
    // under it.
    pressPointerPos = event->screenPos().toPoint();
    pressWindowPos = frameGeometry().topLeft();
    // titleBand is filled only by paintFrameless, so in the normal look no drag begins and the
    // press is ignored.
    if (!titleBand.isNull() && titleBand.contains(event->localPos().toPoint())) {
        dragging = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void KestoMessageBox::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging) {
        // Computed from the press, not from the previous move, so rounding cannot add up. Pressed
        // at (500, 300) with the window at (400, 280), a pointer at (520, 310) moves the window to
        // (420, 290).
        move(event->screenPos().toPoint() - pressPointerPos + pressWindowPos);
    }
}

void KestoMessageBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag does not end it.
    if (event->button() == Qt::LeftButton) {
        dragging = false;
    }
}

void KestoMessageBox::paintEvent(QPaintEvent*)
{
    if (frameless) {
        paintFrameless();
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void KestoMessageBox::paintFrameless()
{
    // Read on every paint, so a changed scale shows at the next repaint.
    const double scale = Style::currentStyleScale();
    const Detail::FramelessGeometry geometry = Detail::framelessGeometry(scale);
    const QRect contents = contentsRect();
    const int w = contents.width();
    const int h = contents.height();

    // Renewed on every paint to follow the width. The shadow strip at the right is left out, so it
    // cannot be used for dragging.
    titleBand = QRect(0, 0, w - kShadowWidth, kDragBandHeight);

    QPainter painter(this);
    // Painted first, so that the frame covers the inner part of the shadow.
    Style::paintDropShadow(&painter, contents.adjusted(0, 0, -kShadowWidth, -kShadowWidth), kShadowWidth,
                           geometry.radius, kShadowAlpha);

    // Title band colour down to the band's edge, body colour below it, without a blend.
    const QColor bandColor = ownStyleColor(this, Style::TabBackgroundColor);
    const QColor bodyColor = ownStyleColor(this, Style::TabRealBackgroundColor);
    // Gradient stops are fractions of the height: a band of 27 in a window 200 high gives 0.135,
    // with stops at 0.134 and 0.136. The test avoids a division by zero, and qBound below keeps
    // the stops within 0 to 1.
    const double edge = height() > 0 ? double(geometry.band) / height() : 0.0;
    QLinearGradient background(QPointF(0, 0), QPointF(0, height()));
    background.setColorAt(0.0, bandColor);
    background.setColorAt(qBound(0.0, edge - 0.001, 1.0), bandColor);
    background.setColorAt(qBound(0.0, edge + 0.001, 1.0), bodyColor);
    background.setColorAt(1.0, bodyColor);

    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, w - kShadowWidth, h - kShadowWidth), geometry.radius, geometry.radius);
    painter.fillPath(frame, background);
    painter.setPen(Style::extendedColor(Style::FloatingDockFrameColor, QColor()));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel shift centres the one-pixel outline on whole pixels, so its straight edges
    // stay sharp under antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - kShadowWidth, h - kShadowWidth), geometry.radius, geometry.radius);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    // The last pixel row of the band: row 26 for a band of 27. The line is drawn after the
    // antialiasing hint was put back.
    const int separatorY = contents.y() + geometry.band - 1;
    painter.setPen(Style::extendedColor(Style::TabBorder, QColor()));
    painter.drawLine(contents.x(), separatorY, contents.right() - kShadowWidth, separatorY);

    const QRect iconRect = geometry.iconRect.translated(contents.topLeft());
    productIcon.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Style::extendedColor(Style::WindowTitle, QColor()));
    // drawText places text by its baseline, so the ascent is added to the top of the centred line.
    // With a band of 27, a font height of 17 and an ascent of 13 this gives 5 + 13 + 1 = 19.
    const int baseline = contents.y() + (geometry.band - metrics.height()) / 2 + metrics.ascent() + 1;
    painter.drawText(QPoint(iconRect.right() + int(4 * scale), baseline), windowTitle());
}

} // namespace Kesto::GUI
