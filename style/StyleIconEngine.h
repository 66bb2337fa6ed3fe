#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QSize>
#include <QString>

namespace Kesto::Style {

class StyleIconEngineTestAccess;

// An icon that re-reads its image set whenever the application style's folder or the
// UI scale has changed since it was last loaded. Until then each use costs one string and
// one double comparison; nothing touches the files.
class StyleIconEngine : public QIconEngine
{
public:
    StyleIconEngine(const QString& name, const QSize& size);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

    // False when no folder of the chain had the image set.
    bool hasIcon() const { return !icon.isNull(); }

private:
    friend class StyleIconEngineTestAccess;

    StyleIconEngine(const StyleIconEngine& other) = default;

    void refresh();

    QString resourcePath;
    QString name;
    QIcon icon;
    double scale;
    QSize size;

    static int loads;
};

} // namespace Kesto::Style
