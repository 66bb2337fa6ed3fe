#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace Kesto::Style {

// The halo behind the text of a hovered tool button.
//
// A pixel is text when its alpha is above 20. Every other pixel takes the glow colour with
// alpha qRound(128 * (1 - x)^2), x = |0.5 - sqrt(c / (k + 1)^2)| * 2, where c is the
// squared distance to the nearest text pixel; the glow is brightest halfway out and gone
// at k + 1. Text pixels stay transparent.
//
// c only matters below (k + 1)^2, and a text pixel that near lies inside the square of
// radius k around the pixel, so the exact distance over the whole image gives the same
// picture as a search of that square, at a cost that does not grow with k.

inline constexpr int kGlowTextAlpha = 20;

// Squared Euclidean distance of every pixel (row by row) to the nearest pixel whose alpha
// is above alphaThreshold; kNoText where the image has none. Exact, in two separable
// passes of the lower envelope of parabolas.
inline constexpr std::int64_t kNoText = INT64_MAX;
std::vector<std::int64_t> squaredDistanceToText(const QImage& image, int alphaThreshold);

// Alpha of a non-text pixel at squared distance c from the text, for radius k.
int glowAlpha(std::int64_t c, int k);

// The glow image for `text` (same size, premultiplied ARGB) at radius k in `color`.
QImage textGlow(const QImage& text, int k, const QColor& color);

} // namespace Kesto::Style
