/*
 * Sets up the application and its widgets for the flat style and resets widget settings when the
 * style is removed. Polishing the application fills QPixmapCache with the arrow images, keyed by
 * resource path, which the drawing code later looks up. Polishing a widget sets hover events, font
 * weight, alignment and top bar colours, then finishes with the bars and the scaling; the later
 * steps may override earlier ones, so their order matters. Unpolishing resets hover, weight and
 * alignment to fixed defaults, as the widget's previous values are not stored.
 */
#include "style/modern/ModernStyle.h"

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/RoleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListView>
#include <QPixmapCache>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

namespace Kesto::Style {

namespace {

// Widgets that get hover events under this style beyond the classic ones. They keep them on
// unpolish, as the item views' delegates and the tool buttons' auto-raise look rely on
// hover whatever the style.
bool keepsHover(const QWidget* w)
{
    return qobject_cast<const QToolButton*>(w) || qobject_cast<const QTreeView*>(w)
        || qobject_cast<const QListView*>(w);
}

bool takesBoldFont(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPushButton*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QTreeView*>(w) || qobject_cast<const QListView*>(w);
}

void setFontWeight(QWidget* w, int weight)
{
    // QWidget::font() gives a const reference, so a copy is changed and set back; the other font
    // attributes carry over.
    QFont font = w->font();
    font.setWeight(weight);
    w->setFont(font);
}

} // namespace

ModernStyle::ModernStyle()
{
    setObjectName(QStringLiteral("ModernStyle"));
    setProperty("ResourcePath", QStringLiteral(":/Styles/ModernStyle/"));
}

ModernStyle::~ModernStyle() = default;

int ModernStyle::styleFamily() const
{
    return 1;
}

void ModernStyle::polish(QApplication* application)
{
    KestoStyle::polish(application);
    // Qt makes the new style current before polishing the application, so this names the
    // style being installed; the drawing code looks the arrows up under the same keys.
    const QString folder = QStringLiteral(":/Styles/") + applicationStyleName() + QLatin1Char('/');
    for (const char* name : {"components/arrow_down-checked.svg", "components/arrow_down-normal.svg",
                             "components/arrow_down-disabled.svg"}) {
        const QString path = folder + QLatin1String(name);
        QPixmap pixmap;
        // An image already cached is kept, so polishing again renders only what is absent. An
        // image that fails to render is not inserted and is tried again at the next polish.
        if (QPixmapCache::find(path, &pixmap)) {
            continue;
        }
        if (svgToPixmap(pixmap, path)) {
            QPixmapCache::insert(path, pixmap);
        }
    }
}

void ModernStyle::polish(QWidget* widget)
{
    if (widget->property("kestoShape").toString() == QLatin1String("TopBar")) {
        widget->setContentsMargins(0, 0, 0, 0);
        if (auto* frame = qobject_cast<QFrame*>(widget)) {
            frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
        }
        QPalette palette = widget->palette();
        // The bar's current window colour is passed along as the fallback for the role.
        const QColor window = extendedPalette()->color(TopBarBackground, palette.color(QPalette::Window));
        palette.setBrush(QPalette::All, QPalette::Window, window);
        widget->setPalette(palette);
        // A child widget does not paint its window brush by itself; without this the colour set
        // above would not show.
        widget->setAutoFillBackground(true);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        polishIconButton(button);
    }
    if (isHoverWidget(widget) || keepsHover(widget)) {
        widget->setAttribute(Qt::WA_Hover, true);
        if (takesBoldFont(widget)) {
            setFontWeight(widget, QFont::Bold);
        }
    }
    // Comes after the bold step so that the property wins: a push button marked this way ends with
    // normal weight.
    if (widget->property("unBoldFont").toBool()) {
        setFontWeight(widget, QFont::Normal);
    }
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(widget)) {
        spinBox->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setFlat(true);
        group->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (isHoverHelper(widget)) {
        widget->setAttribute(Qt::WA_Hover, true);
    }
    polishBars(widget);
    scaleWidgetForCurrentStyle(widget, false);
}

void ModernStyle::unpolish(QWidget* widget)
{
    if (isHoverWidget(widget)) {
        widget->setAttribute(Qt::WA_Hover, false);
    }
    if (isHoverHelper(widget)) {
        widget->setAttribute(Qt::WA_Hover, false);
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || qobject_cast<QPushButton*>(widget) || qobject_cast<QTabBar*>(widget)) {
            setFontWeight(widget, QFont::Normal);
        }
    }
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(widget)) {
        spinBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setFlat(false);
        group->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    unpolishBars(widget);
}

} // namespace Kesto::Style
