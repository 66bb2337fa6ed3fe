/*
 * Prepares widgets as the style is polished onto them, animates busy progress bars and supplies
 * palettes and skin images found through resourcePath(). Polishing a progress bar makes the style
 * its event filter; Show and Hide then add it to or drop it from one list, and a single timer runs
 * while that list has entries. Palettes are loaded on first use and kept by the style object,
 * while pixmaps go to the process-wide QPixmapCache. The kept grip images are dropped when the
 * style goes onto or off the application.
 */
#include "style/kesto/KestoStyle.h"

#include "style/StyleFactory.h"
#include "style/StyleFolders.h"
#include "style/StyleIcons.h"
#include "style/StyleResources.h"
#include "style/UiScale.h"
#include "style/kesto/GripSkins.h"
#include "style/kesto/SpinBoxSliderMode.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/PaletteReader.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QXmlStreamReader>

#include <algorithm>
#include <stdexcept>

namespace Kesto::Style {

namespace {

// Reads one palette file of a style. A missing or unparsable file leaves `cache` as it is,
// with a debug line; an ill-formed one is read as the fallback by the reader itself.
template<typename Palette, typename Read>
void loadPaletteFile(const QString& path, Palette& cache, Read read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can not find standard palette file:" << path;
        return;
    }
    QXmlStreamReader reader(&file);
    try {
        // The assignment happens only after the reader returns, so an exception halfway through
        // cannot leave a partly read palette in the cache.
        cache = read(reader, Palette());
    } catch (const std::runtime_error&) {
        qDebug() << "Can not parse standard palette file:" << path;
    }
}

bool isToolBarChild(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w->parentWidget()) != nullptr;
}

void polishTopBar(QWidget* w, const ExtendedPalette* extended)
{
    w->setContentsMargins(0, 0, 0, 0);
    if (auto* frame = qobject_cast<QFrame*>(w)) {
        frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    }
    QPalette palette = w->palette();
    const QColor window = extended->color(TopBarBackground, palette.color(QPalette::Window));
    // Every colour group gets the same two colours, so the bar looks the same in an inactive
    // window or when disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, Qt::white);
    }
    w->setPalette(palette);
    // A child widget does not fill its background with the window colour by default; without this
    // the colour set above would not show.
    w->setAutoFillBackground(true);
}

} // namespace

KestoStyle::KestoStyle()
{
    initKestoStyleResources();
    setObjectName(QStringLiteral("KestoStyle"));
    // skinPixmap and the palette loaders append file names directly to this folder, so it has to
    // end in a slash.
    setProperty("ResourcePath", QStringLiteral(":/Styles/KestoStyle/"));
}

KestoStyle::~KestoStyle() = default;

void KestoStyle::polishIconButton(QAbstractButton* button)
{
    const QString iconName = button->property("kestoIcon").toString();
    if (iconName.isEmpty()) {
        return;
    }
    const QSize size = button->property("kestoIconSize").toSize();
    // An icon the application has already set is kept.
    if (button->icon().isNull()) {
        button->setIcon(iconByName(iconName, size));
    }
    if (button->icon().isNull() || button->property("kestoShape").toString().isEmpty()) {
        return;
    }
    // A missing kestoIconSize reads as an invalid QSize of -1 x -1 and lands here too. The icon is
    // then shown at the largest size it offers within 512 x 512.
    if (size.width() < 1 || size.height() < 1) {
        button->setIconSize(button->icon().actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off));
    } else {
        button->setIconSize(size);
    }
}

bool KestoStyle::isHoverWidget(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w)
        || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSlider*>(w)
        || qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w);
}

bool KestoStyle::isHoverHelper(const QWidget* w)
{
    // Matched by class name, so these types need no header here.
    return w->inherits("QWorkspaceTitleBar") || w->inherits("QDockSeparator")
        || w->inherits("QDockWidgetSeparator") || w->inherits("Q3DockWindowResizeHandle");
}

void KestoStyle::polishBars(QWidget* widget)
{
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBar*>(widget) || isToolBarChild(widget)) {
        widget->setBackgroundRole(QPalette::Window);
    }
    if (qobject_cast<QProgressBar*>(widget)) {
        // eventFilter learns through this when the bar is shown or hidden, which starts and stops
        // the animation.
        widget->installEventFilter(this);
    }
}

void KestoStyle::unpolishBars(QWidget* widget)
{
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBox*>(widget) || qobject_cast<QToolBar*>(widget)
        || isToolBarChild(widget)) {
        widget->setBackgroundRole(QPalette::Button);
    }
    if (qobject_cast<QProgressBar*>(widget)) {
        widget->removeEventFilter(this);
        // A bar restyled while shown gets no Hide through this filter any more.
        forgetProgressBar(widget);
    }
}

void KestoStyle::polish(QWidget* widget)
{
    if (widget->property("kestoShape").toString() == QLatin1String("TopBar")) {
        polishTopBar(widget, extendedPalette());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        polishIconButton(button);
    }
    if (isHoverWidget(widget) || qobject_cast<QToolButton*>(widget) || isHoverHelper(widget)) {
        widget->setAttribute(Qt::WA_Hover, true);
    }
    polishBars(widget);
}

void KestoStyle::unpolish(QWidget* widget)
{
    if (isHoverWidget(widget) || isHoverHelper(widget)) {
        widget->setAttribute(Qt::WA_Hover, false);
    }
    unpolishBars(widget);
}

void KestoStyle::polish(QApplication* application)
{
    // The application style, and with it the folder the grips resolve to, changes here.
    GripSkins::clear();
    applyFontSizeScaled(application);
    BaseStyle::polish(application);
}

void KestoStyle::unpolish(QApplication* application)
{
    GripSkins::clear();
    BaseStyle::unpolish(application);
}

void KestoStyle::polish(QPalette& palette)
{
    BaseStyle::polish(palette);
}

bool KestoStyle::eventFilter(QObject* object, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto* bar = qobject_cast<QProgressBar*>(object)) {
            // Dead entries go first: if that empties the list, the timer stops, and the size check
            // below sees 1 and starts it again with a fresh clock.
            purgeDeadProgressBars();
            animatedProgressBars.append(bar);
            if (animatedProgressBars.size() == 1) {
                animationStart.start();
                animationTimerId = startTimer(40, Qt::CoarseTimer);
            }
        }
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        forgetProgressBar(object);
        break;
    default:
        break;
    }
    // The progress bar handling never consumes an event; the slider mode filter alone decides
    // that.
    return sliderModeEventFilter(object, event);
}

void KestoStyle::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == animationTimerId && animationTimerId != 0) {
        // Taken from the elapsed time and not counted per tick, so late ticks skip steps and the
        // speed stays even: 130 ms gives step 3.
        animationStep = int(animationStart.elapsed() / 40);
        purgeDeadProgressBars();
        // A copy: an update may run code that shows or hides bars.
        const QList<QPointer<QWidget>> bars = animatedProgressBars;
        for (const QPointer<QWidget>& entry : bars) {
            const auto* bar = qobject_cast<const QProgressBar*>(entry.data());
            // A range of 0 to 0 is Qt's busy indicator. Bars with a real range stay in the list
            // but are not repainted by the timer. An entry deleted during the loop reads as null
            // and is skipped.
            if (bar && bar->minimum() == 0 && bar->maximum() == 0) {
                entry->update();
            }
        }
    }
    event->ignore();
}

void KestoStyle::forgetProgressBar(QObject* object)
{
    if (animatedProgressBars.isEmpty()) {
        return;
    }
    // Compares addresses only, so any filtered object may be passed. It removes every entry for
    // the bar, even if several Show events added it more than once, and deleted bars along with
    // it.
    animatedProgressBars.erase(std::remove_if(animatedProgressBars.begin(), animatedProgressBars.end(),
                                              [object](const QPointer<QWidget>& bar) {
                                                  return bar.isNull() || bar.data() == object;
                                              }),
                               animatedProgressBars.end());
    stopAnimationWhenIdle();
}

void KestoStyle::purgeDeadProgressBars()
{
    // A QPointer turns null when its widget is deleted, so removing null entries removes the dead
    // bars.
    if (animatedProgressBars.removeAll(QPointer<QWidget>()) > 0) {
        stopAnimationWhenIdle();
    }
}

void KestoStyle::stopAnimationWhenIdle()
{
    // An id of 0 means no timer is running; resetting it keeps the timer from being killed twice.
    if (animatedProgressBars.isEmpty() && animationTimerId != 0) {
        killTimer(animationTimerId);
        animationTimerId = 0;
    }
}

QPalette KestoStyle::standardPalette() const
{
    // The file is read once per style object. A failed read is kept as well, as a default palette,
    // and a later change of resourcePath() has no effect on it.
    if (!standardPaletteCache) {
        standardPaletteCache = std::make_unique<QPalette>();
        loadPaletteFile(resourcePath() + QLatin1String("Standard.palette"), *standardPaletteCache,
                        &PaletteReader::readStandard);
    }
    return *standardPaletteCache;
}

const ExtendedPalette* KestoStyle::extendedPalette() const
{
    if (!extendedPaletteCache) {
        extendedPaletteCache = std::make_unique<ExtendedPalette>();
        loadPaletteFile(resourcePath() + QLatin1String("Extended.palette"), *extendedPaletteCache,
                        &PaletteReader::readExtended);
    }
    return extendedPaletteCache.get();
}

int KestoStyle::styleFamily() const
{
    return 0;
}

QString KestoStyle::resourcePath() const
{
    return property("ResourcePath").toString();
}

bool KestoStyle::skinPixmap(const char* name, QPixmap& out) const
{
    const QString skin = QString::fromLatin1(name);
    const QString own = resourcePath();
    // The style's own folder is part of the key even if the image is found in another folder, so
    // styles with different folders do not share entries.
    const QString key = own + skin;
    if (QPixmapCache::find(key, &out)) {
        return true;
    }
    const QStringList folders = imageFolders(applicationStyleName(), own, ImageUse::Skin);
    // The first folder whose file loads wins. A miss is not cached, so the folders are searched
    // again on the next call.
    for (const QString& folder : folders) {
        if (svgToPixmap(out, folder + skin)) {
            QPixmapCache::insert(key, out);
            return true;
        }
    }
    out = QPixmap();
    return false;
}

QPixmap KestoStyle::emptyPatternPixmap(int cell) const
{
    // The key holds the cell as passed, not the size chosen below for values under 1. Such an
    // entry is only right for one scale, so the cache has to be cleared when the scale changes, as
    // applyStyle does.
    const QString key = resourcePath() + QLatin1String("emptyPattern_") + QString::number(cell);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // Below 1 the size follows the scale: 3 pixels at 1, and qRound(4.5) = 5 at 1.5, which makes a
    // 10 x 10 image.
    if (cell < 1) {
        // At scales below 1/6 the rounded cell would be 0.
        cell = qMax(1, qRound(3 * styleScale));
    }
    QImage image(2 * cell, 2 * cell, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A pixel is grey when its cell row and column differ in parity. With cells of 3, x =
            // 4 and y = 1 lie in column 1, row 0, so grey; x = 4 and y = 4 give white. Two cells
            // each way make the pattern repeat without a seam.
            line[x] = (((y / cell) ^ (x / cell)) & 1) ? 0xFFCCCCCCu : 0xFFFFFFFFu;
        }
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace Kesto::Style
