#pragma once

#include "style/TextGlow.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Alpha of a non-text pixel at squared distance c from the text, for radius k, as the look
// defines it.
inline int referenceGlowAlpha(std::int64_t c, int k)
{
    const double reach = double(k + 1) * double(k + 1);
    const double x = std::abs(0.5 - std::sqrt(double(c) / reach)) * 2.0;
    return qRound(128.0 * (1.0 - x) * (1.0 - x));
}

// The glow as the look defines it, one pixel at a time: the nearest text pixel (alpha above
// 20) is searched in the square of radius k around each pixel. Slow and plain; the fast
// glow must give exactly this image.
inline QImage referenceGlow(const QImage& source, int k, const QColor& color)
{
    const QImage text = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage glow(text.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    const int w = text.width();
    const int h = text.height();
    const QRgb base = color.rgb();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(text.pixel(x, y)) > Kesto::Style::kGlowTextAlpha) {
                continue;
            }
            std::int64_t best = -1;
            for (int dy = -k; dy <= k; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) {
                    continue;
                }
                const auto* line = reinterpret_cast<const QRgb*>(text.constScanLine(yy));
                for (int dx = -k; dx <= k; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w || qAlpha(line[xx]) <= Kesto::Style::kGlowTextAlpha) {
                        continue;
                    }
                    const std::int64_t d = std::int64_t(dx) * dx + std::int64_t(dy) * dy;
                    if (best < 0 || d < best) {
                        best = d;
                    }
                }
            }
            if (best > 0) {
                const int alpha = referenceGlowAlpha(best, k);
                if (alpha > 0) {
                    out[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), alpha));
                }
            }
        }
    }
    return glow;
}
