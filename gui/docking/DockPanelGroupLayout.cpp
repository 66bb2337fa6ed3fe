/*
 * Keeps the tab strip, the list of shown panels and the current index in step, so that a tab's
 * index is also its panel's index in shownPanels. Panels call in through addPanel, showPanel and
 * removePanel; the strip's signals come back through the slots, and closing a tab goes out to the
 * panel, which then calls removePanel. The lists are changed before the strip is, because its
 * signals arrive during the call and are read against them. Content is hidden as soon as it stops
 * being current, but shown only in setGeometry.
 */
#include "gui/docking/DockPanelGroupLayout.h"

#include "gui/docking/DockPanel.h"
#include "gui/docking/LineDock.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>

#include <algorithm>

namespace Kesto::GUI {

DockPanelGroupLayout::DockPanelGroupLayout(QWidget* parent) : QLayout(parent)
{
}

DockPanelGroupLayout::~DockPanelGroupLayout() = default;

// Install the strip before panels are shown: tabs are added in showPanel alone, and this call
// creates none for panels already in shownPanels.
void DockPanelGroupLayout::setTabBar(QTabBar* tabBar)
{
    if (bar) {
        disconnect(bar, nullptr, this, nullptr);
    }
    bar = tabBar;
    if (bar) {
        connect(bar, &QTabBar::currentChanged, this, &DockPanelGroupLayout::currentTabChanged);
        connect(bar, &QTabBar::tabMoved, this, &DockPanelGroupLayout::tabMoved);
        connect(bar, &QTabBar::tabCloseRequested, this, &DockPanelGroupLayout::onCloseTab);
        applyTabBarRules();
    }
}

DockPanel* DockPanelGroupLayout::currentPanel() const
{
    return current >= 0 && current < shownPanels.size() ? shownPanels.at(current) : nullptr;
}

QWidget* DockPanelGroupLayout::currentWidget() const
{
    DockPanel* panel = currentPanel();
    return panel ? panel->widget() : nullptr;
}

void DockPanelGroupLayout::addPanel(DockPanel* panel)
{
    if (panel && !allPanels.contains(panel)) {
        allPanels.append(panel);
    }
}

void DockPanelGroupLayout::forgetPanel(DockPanel* panel)
{
    // The tab and content go first; for a panel that is not shown this does nothing.
    removePanel(panel);
    allPanels.removeAll(panel);
}

void DockPanelGroupLayout::applyTabBarRules()
{
    if (!bar) {
        return;
    }
    bar->setAttribute(Qt::WA_TransparentForMouseEvents, bar->count() == 1);
    bar->setVisible(bar->count() > 1);
}

void DockPanelGroupLayout::showPanel(DockPanel* panel)
{
    if (!panel || !allPanels.contains(panel)) {
        return;
    }
    if (!shownPanels.contains(panel)) {
        // Rebuilding from allPanels puts the panel back at its old place. With A, B, C in the
        // group, A and C shown and C current at 1, showing B gives A, B, C with B at 1, so current
        // becomes 2 and still means C.
        QList<DockPanel*> rebuilt;
        for (DockPanel* p : qAsConst(allPanels)) {
            if (p == panel || shownPanels.contains(p)) {
                rebuilt.append(p);
            }
        }
        shownPanels = rebuilt;
        const int position = shownPanels.indexOf(panel);
        if (position <= current) {
            ++current;
        }
        if (bar) {
            QAction* action = panel->toggleAction();
            // The first tab put into an empty strip becomes its current tab, and the resulting
            // signal sets current from -1 to 0. Later tabs leave the current panel as it was.
            bar->insertTab(position, action->icon(), action->text());
        }
    }
    applyTabBarRules();
    if (QWidget* group = parentWidget()) {
        group->setVisible(!shownPanels.isEmpty());
        // Only the nearest enclosing line is shown; the search stops there.
        for (QWidget* w = group->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<LineDock*>(w)) {
                w->show();
                break;
            }
        }
    }
    invalidate();
}

void DockPanelGroupLayout::removePanel(DockPanel* panel)
{
    const int position = shownPanels.indexOf(panel);
    if (position < 0) {
        return;
    }
    // The index is settled before the list shrinks, since currentWidget() looks it up there.
    // Removing panel 0 while 2 is current leaves 1, the same panel; removing the current one
    // leaves -1 until the strip reports a new choice.
    if (position == current) {
        if (QWidget* w = currentWidget()) {
            w->hide();
        }
        current = -1;
    } else if (position < current) {
        --current;
    }
    shownPanels.removeAt(position);
    // The tab bar moves its current tab when the current one goes; currentTabChanged then
    // follows it.
    if (bar && position < bar->count()) {
        bar->removeTab(position);
    }
    applyTabBarRules();
    if (shownPanels.isEmpty()) {
        if (QWidget* group = parentWidget()) {
            group->hide();
        }
    }
    invalidate();
}

void DockPanelGroupLayout::currentTabChanged(int visibleIndex)
{
    if (shownPanels.isEmpty() || visibleIndex < 0 || visibleIndex >= shownPanels.size()
        || !shownPanels.at(visibleIndex)->widget() || visibleIndex == current) {
        return;
    }
    // The old content must be hidden before current changes, because currentWidget() depends on
    // it.
    if (QWidget* old = currentWidget()) {
        old->clearFocus();
        old->hide();
    }
    current = visibleIndex;
    if (bar) {
        // Blocking keeps setCurrentIndex from re-entering this slot; the earlier blocking state is
        // then restored.
        const bool blocked = bar->blockSignals(true);
        bar->setCurrentIndex(current);
        bar->blockSignals(blocked);
    }
    if (checkButton) {
        checkButton->setChecked(true);
    }
    invalidate();
    emit currentChanged(current);
}

void DockPanelGroupLayout::tabMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= shownPanels.size() || to >= shownPanels.size()) {
        return;
    }
    DockPanel* currentOne = currentPanel();
    // Strip positions are translated into positions in allPanels, which also holds hidden panels.
    // With A, X, B, C and X hidden, moving tab 0 to 2 moves entry 0 to 3, giving X, B, C, A and
    // the shown order B, C, A.
    allPanels.move(allPanels.indexOf(shownPanels.at(from)), allPanels.indexOf(shownPanels.at(to)));
    QList<DockPanel*> rebuilt;
    for (DockPanel* p : qAsConst(allPanels)) {
        if (shownPanels.contains(p)) {
            rebuilt.append(p);
        }
    }
    shownPanels = rebuilt;
    // The tab bar moves its current index without telling anyone, whichever tab moved; the
    // current panel stays the one it was.
    current = currentOne ? shownPanels.indexOf(currentOne) : -1;
}

void DockPanelGroupLayout::onCloseTab(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= shownPanels.size()) {
        return;
    }
    // The panel hides itself and calls back into removePanel, so shownPanels is already shorter
    // when this returns.
    shownPanels.at(visibleIndex)->hide_by_close();
}

void DockPanelGroupLayout::buttonCloseClick()
{
    if (DockPanel* panel = currentPanel()) {
        panel->hide_by_close();
    }
}

void DockPanelGroupLayout::buttonMinimizeClick(bool)
{
    if (!shownPanels.isEmpty() && parentWidget()) {
        parentWidget()->setMaximumSize(maximumSize());
    }
}

void DockPanelGroupLayout::buttonMenuClick()
{
    DockPanel* panel = currentPanel();
    QMenu* menu = panel ? panel->menu() : nullptr;
    if (!menu || !menuButton) {
        return;
    }
    QPoint position = menuButton->mapToGlobal(menuButton->rect().bottomLeft());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = menu->sizeHint();
        // QRect::right() is the last column inside, hence the + 1: on an area spanning 0 to 1919,
        // a menu 200 wide starts at 1720 at most. The bottom edge works the same way.
        position.setX(std::min(position.x(), available.right() + 1 - size.width()));
        position.setY(std::min(position.y(), available.bottom() + 1 - size.height()));
    }
    menu->popup(position);
}

void DockPanelGroupLayout::buttonPinnedClick(bool checked)
{
    if (DockPanel* panel = currentPanel()) {
        panel->setPinned(checked);
    }
    invalidate();
}

void DockPanelGroupLayout::addItem(QLayoutItem* item)
{
    // Panels come through addPanel; stray items have no place here.
    delete item;
}

// Panels are not exposed as layout items, so count, itemAt and takeAt report an empty layout;
// sizeHint and setGeometry deal with the strip and the current content directly.
int DockPanelGroupLayout::count() const
{
    return 0;
}

QLayoutItem* DockPanelGroupLayout::itemAt(int) const
{
    return nullptr;
}

QLayoutItem* DockPanelGroupLayout::takeAt(int)
{
    return nullptr;
}

QSize DockPanelGroupLayout::sizeHint() const
{
    QSize hint(0, 0);
    // isHidden() tells whether the strip itself was hidden, so it still counts while its parent is
    // not yet on screen.
    if (bar && !bar->isHidden()) {
        hint = bar->sizeHint();
    }
    if (QWidget* w = currentWidget()) {
        const QSize content = w->sizeHint();
        // The widths overlap and the heights add up: a strip of 120 by 24 over content of 300 by
        // 200 gives 300 by 224, before margins.
        hint = QSize(std::max(hint.width(), content.width()), hint.height() + content.height());
    }
    const QMargins m = contentsMargins();
    return hint + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void DockPanelGroupLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect area = contentsRect();
    if (bar && !bar->isHidden()) {
        const int stripHeight = bar->sizeHint().height();
        bar->setGeometry(area.left(), area.top(), area.width(), stripHeight);
        // setTop keeps the bottom edge, so the content gets the height left over: 100 minus a
        // strip of 24 leaves 76.
        area.setTop(area.top() + stripHeight);
    }
    if (QWidget* w = currentWidget()) {
        w->setGeometry(area);
        // A newly chosen panel's content appears here, once it has its place, after
        // currentTabChanged has invalidated the layout.
        w->show();
    }
}

} // namespace Kesto::GUI
