#include "style/StyleIconEngine.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVariant>

namespace Kesto::Style {

int StyleIconEngine::loads = 0;

namespace {

// The application style's "ResourcePath", kept up to date without reading the property on
// every icon use: a dynamic property read costs more than the rest of a pixmap request.
// The cache is filled when the application style changes and follows the style's
// property-change events after that.
class ResourcePathWatch : public QObject
{
public:
    const QString& path()
    {
        QStyle* style = QApplication::style();
        if (style != watched.data() || !watched) {
            if (watched) {
                watched->removeEventFilter(this);
            }
            watched = style;
            current = style ? style->property("ResourcePath").toString() : QString();
            if (style) {
                style->installEventFilter(this);
            }
        }
        return current;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange && object == watched.data()
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "ResourcePath") {
            current = object->property("ResourcePath").toString();
        }
        return false;
    }

private:
    QPointer<QStyle> watched;
    QString current;
};

const QString& currentResourcePath()
{
    // Lives as long as the process: it may watch the style until the very end.
    static ResourcePathWatch* const watch = new ResourcePathWatch;
    return watch->path();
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
    const QString& path = currentResourcePath();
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
