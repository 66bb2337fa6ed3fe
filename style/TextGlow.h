#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace Kesto::Style {

// The halo behind the text of a hovered tool button.
//
// A pixel is text when its alpha is above 20. Every other pixel takes the glow colour with
// alpha qRound(128 * (1 - x)^2), x = |0.5 - sqrt(c / (k + 1)^2)| * 2, where c is the
// squared distance to the nearest text pixel; the glow is brightest halfway out and gone
// at k + 1. Text pixels stay transparent.
//
// c only matters below (k + 1)^2, and a text pixel that near lies inside the square of
// radius k around the pixel. So an exact distance transform over the whole image, which
// costs a few operations per pixel whatever k is, gives the same picture as searching that
// square around every pixel, which costs (2k + 1)^2.

inline constexpr int kGlowTextAlpha = 20;

// The glow image for `text` (same size, premultiplied ARGB) at radius k in `color`. When
// `area` is given it receives the part of the image that can hold glow (the text's bounding
// box grown by k); the rest is transparent.
QImage textGlow(const QImage& text, int k, const QColor& color, QRect* area = nullptr);

} // namespace Kesto::Style
