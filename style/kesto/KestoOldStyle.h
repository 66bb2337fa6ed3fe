#pragma once

#include <QProxyStyle>

namespace Kesto::Style {

// The older look: a proxy over the platform's default style that only reskins horizontal
// sliders with five small raster images, measured and drawn at their natural size (no UI
// scale). It is outside the KestoStyle family: no palette files, no scale.
class KestoOldStyle : public QProxyStyle
{
public:
    KestoOldStyle();
    ~KestoOldStyle() override;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    // A left click on a slider's groove moves the handle there.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    // Slider metrics and sizes come from the skin images, read afresh on every call.
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                           const QSize& contentsSize, const QWidget* widget = nullptr) const override;

    // A skin image, cached process-wide under its bare name. It is loaded from
    // resourcePath(), else from the "ResourcePath" property itself; false and a null
    // pixmap when neither has it.
    virtual bool skinPixmap(const char* name, QPixmap& out) const;
    // The "ResourcePath" property.
    virtual QString resourcePath() const;
};

} // namespace Kesto::Style
