#include "style/TextGlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kesto::Style {

namespace {

// One line of the distance transform: d[q] = min over p of f[p] + (q - p)^2, skipping the
// kNoText entries of f. v and z are work space of n and n + 1 entries.
void envelope1D(const std::int64_t* f, int n, std::int64_t* d, int* v, double* z)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] == kNoText) {
            continue;
        }
        const double fq = double(f[q]) + double(q) * double(q);
        double s = -inf;
        while (k >= 0) {
            const int p = v[k];
            s = (fq - (double(f[p]) + double(p) * double(p))) / (2.0 * double(q - p));
            if (s > z[k]) {
                break;
            }
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = k == 0 ? -inf : s;
        z[k + 1] = inf;
    }
    if (k < 0) {
        std::fill(d, d + n, kNoText);
        return;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < double(q)) {
            ++k;
        }
        const std::int64_t dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

std::vector<std::int64_t> squaredDistanceToText(const QImage& source, int alphaThreshold)
{
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<std::int64_t> dist(size_t(w) * size_t(h), kNoText);
    if (w == 0 || h == 0) {
        return dist;
    }
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) > alphaThreshold) {
                dist[size_t(y) * size_t(w) + size_t(x)] = 0;
            }
        }
    }

    const size_t n = size_t(std::max(w, h));
    std::vector<std::int64_t> f(n);
    std::vector<std::int64_t> d(n);
    std::vector<int> v(n);
    std::vector<double> z(n + 1);

    // Columns first: the squared distance to the nearest text pixel in the same column.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[size_t(y)] = dist[size_t(y) * size_t(w) + size_t(x)];
        }
        envelope1D(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) {
            dist[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
        }
    }
    // Then rows over those column distances.
    for (int y = 0; y < h; ++y) {
        std::int64_t* row = dist.data() + size_t(y) * size_t(w);
        std::copy(row, row + w, f.begin());
        envelope1D(f.data(), w, row, v.data(), z.data());
    }
    return dist;
}

int glowAlpha(std::int64_t c, int k)
{
    const double reach = double(k + 1) * double(k + 1);
    if (c <= 0 || double(c) >= reach) {
        return 0;
    }
    const double x = std::abs(0.5 - std::sqrt(double(c) / reach)) * 2.0;
    return qRound(128.0 * (1.0 - x) * (1.0 - x));
}

QImage textGlow(const QImage& text, int k, const QColor& color)
{
    QImage glow(text.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    if (text.isNull() || k < 0) {
        return glow;
    }
    const std::vector<std::int64_t> dist = squaredDistanceToText(text, kGlowTextAlpha);

    // Distances below (k + 1)^2 are few; look their colours up.
    const std::int64_t reach = std::int64_t(k + 1) * std::int64_t(k + 1);
    std::vector<QRgb> shade(size_t(reach), 0);
    const QRgb base = color.rgb();
    for (std::int64_t c = 1; c < reach; ++c) {
        shade[size_t(c)] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), glowAlpha(c, k)));
    }

    const int w = glow.width();
    for (int y = 0; y < glow.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        const std::int64_t* row = dist.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if (row[x] > 0 && row[x] < reach) {
                line[x] = shade[size_t(row[x])];
            }
        }
    }
    return glow;
}

} // namespace Kesto::Style
