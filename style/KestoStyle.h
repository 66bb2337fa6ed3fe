#pragma once

#include "style/BaseStyle.h"

#include <QList>
#include <QTime>

#include <memory>

class QProgressBar;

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

    using BaseStyle::polish;
    void polish(QApplication* application) override;

    QPalette standardPalette() const override;

    int styleFamily() const override;
    const ExtendedPalette* extendedPalette() const override;
    QString resourcePath() const override;
    bool skinPixmap(const char* name, QPixmap& out) const override;
    QPixmap emptyPatternPixmap(int cell) const override;

    // v times the style scale of this object.
    double scaled(double v) const { return v * styleScale; }

    double scale() const { return styleScale; }

private:
    friend class KestoStyleTestAccess;
    friend void applyStyle(QStyle* style, double scale);

    // Loaded on first use and kept, also when the load failed.
    mutable std::unique_ptr<QPalette> standardPaletteCache;
    mutable std::unique_ptr<ExtendedPalette> extendedPaletteCache;
    double styleScale = 1.0;
    QList<QProgressBar*> animatedProgressBars;
    int animationTimerId = 0;
    QTime animationStart;
    int animationStep = 0;
};

} // namespace Kesto::Style
