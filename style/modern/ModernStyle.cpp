#include "style/modern/ModernStyle.h"

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"
#include "style/palette/ExtendedPalette.h"
#include "style/palette/RoleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListView>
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
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace Kesto::Style {

namespace {

// The private toolkit classes that change their look under the mouse, matched by name.
bool isHoverHelper(const QWidget* w)
{
    return w->inherits("QWorkspaceTitleBar") || w->inherits("QDockSeparator")
        || w->inherits("QDockWidgetSeparator") || w->inherits("Q3DockWindowResizeHandle");
}

// Widgets that get hover events; the item views and tool buttons keep them on unpolish,
// as their delegates and auto-raise look rely on hover whatever the style.
bool takesHover(const QWidget* w, bool withKept)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w)
        || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSlider*>(w)
        || qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w)
        || (withKept
            && (qobject_cast<const QToolButton*>(w) || qobject_cast<const QTreeView*>(w)
                || qobject_cast<const QListView*>(w)));
}

bool takesBoldFont(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPushButton*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QTreeView*>(w) || qobject_cast<const QListView*>(w);
}

bool isToolBarChild(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w->parentWidget()) != nullptr;
}

void setFontWeight(QWidget* w, int weight)
{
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
        const QColor window = extendedPalette()->color(TopBarBackground, palette.color(QPalette::Window));
        palette.setBrush(QPalette::All, QPalette::Window, window);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        polishIconButton(button);
    }
    if (takesHover(widget, true)) {
        widget->setAttribute(Qt::WA_Hover, true);
        if (takesBoldFont(widget)) {
            setFontWeight(widget, QFont::Bold);
        }
    }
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
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBar*>(widget) || isToolBarChild(widget)) {
        widget->setBackgroundRole(QPalette::Window);
    }
    if (qobject_cast<QProgressBar*>(widget)) {
        widget->installEventFilter(this);
    }
    scaleWidgetForCurrentStyle(widget, false);
}

void ModernStyle::unpolish(QWidget* widget)
{
    if (takesHover(widget, false)) {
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
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBox*>(widget) || qobject_cast<QToolBar*>(widget)
        || isToolBarChild(widget)) {
        widget->setBackgroundRole(QPalette::Button);
    }
    if (qobject_cast<QProgressBar*>(widget)) {
        // KestoStyle's unpolish also forgets a bar that is restyled while shown.
        KestoStyle::unpolish(widget);
    }
}

} // namespace Kesto::Style
