#pragma once

#include "style/BaseStyle.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QElapsedTimer>

#include <memory>

namespace Kesto::Style {

class KestoStyleTestAccess;

// The classic style of the family and the base of every named style but KestoOldStyle.
// Its palettes come from "Standard.palette" and "Extended.palette" in the folder named by
// the "ResourcePath" property; each file is read at most once per style object.
class KestoStyle : public BaseStyle
{
    Q_OBJECT

public:
    KestoStyle();
    ~KestoStyle() override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QPalette& palette) override;

    // The busy progress-bar animation and the Ctrl-drag slider mode of spin boxes. True
    // only when the slider mode consumed a mouse move.
    bool eventFilter(QObject* object, QEvent* event) override;

    QPalette standardPalette() const override;

    int styleFamily() const override;
    const ExtendedPalette* extendedPalette() const override;
    QString resourcePath() const override;
    bool skinPixmap(const char* name, QPixmap& out) const override;
    QPixmap emptyPatternPixmap(int cell) const override;

    // v times the style scale of this object.
    double scaled(double v) const { return v * styleScale; }

    double scale() const { return styleScale; }

protected:
    // Steps the busy animation of the watched progress bars; every timer event is left
    // ignored.
    void timerEvent(QTimerEvent* event) override;

    // Elapsed time of the busy animation in 40 ms steps, for drawing busy progress bars.
    int busyAnimationStep() const { return animationStep; }

private:
    friend class KestoStyleTestAccess;

    // Removes every entry of the object (and of deleted bars) from the watched bars.
    void forgetProgressBar(QObject* object);
    void purgeDeadProgressBars();
    // Stops the timer once no watched bar is left.
    void stopAnimationWhenIdle();
    friend void applyStyle(QStyle* style, double scale);

    // Loaded on first use and kept, also when the load failed.
    mutable std::unique_ptr<QPalette> standardPaletteCache;
    mutable std::unique_ptr<ExtendedPalette> extendedPaletteCache;
    double styleScale = 1.0;
    // Shown progress bars watched for the busy animation, one entry per Show (duplicates
    // possible). Guarded pointers: a bar restyled or deleted without a Hide must not leave
    // a dangling entry for the timer. Held as QWidget because an entry is still compared
    // while its bar's destructor runs, when the object is no longer a QProgressBar.
    QList<QPointer<QWidget>> animatedProgressBars;
    int animationTimerId = 0;
    QElapsedTimer animationStart;
    int animationStep = 0;
};

} // namespace Kesto::Style
