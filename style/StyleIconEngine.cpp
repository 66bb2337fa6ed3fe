#include "style/StyleIconEngine.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QVariant>

namespace Kesto::Style {

int StyleIconEngine::loads = 0;

namespace {

QString currentResourcePath()
{
    const QStyle* style = QApplication::style();
    return style ? style->property("ResourcePath").toString() : QString();
}

} // namespace

StyleIconEngine::StyleIconEngine(const QString& name, const QSize& size)
    : resourcePath(currentResourcePath())
    , name(name)
    , scale(currentStyleScale())
    , size(size)
{
    ++loads;
    icon = loadIconForEngine(name, size);
}

void StyleIconEngine::refresh()
{
    const QString path = currentResourcePath();
    const double current = currentStyleScale();
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (path != resourcePath || !(current == scale)) {
        resourcePath = path;
        scale = current;
        ++loads;
        icon = loadIconForEngine(name, size);
    }
}

void StyleIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    refresh();
    icon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize StyleIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    refresh();
    return icon.actualSize(size, mode, state);
}

QPixmap StyleIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    refresh();
    return icon.pixmap(size, mode, state);
}

QIconEngine* StyleIconEngine::clone() const
{
    return new StyleIconEngine(*this);
}

} // namespace Kesto::Style
