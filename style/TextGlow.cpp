#include "style/TextGlow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kesto::Style {

namespace {

// Work space kept per thread between calls: the glow is painted on every repaint of a
// hovered button.
struct Scratch
{
    std::vector<std::uint8_t> text;
    std::vector<int> column;
    std::vector<int> f;
    std::vector<int> envelope;
};

// One row of the distance transform in integers: out[q] = min over p of f[p] + (q - p)^2,
// for the entries of f below `none`; `none` where there is no such entry. The minimum is
// the lower envelope of the parabolas rooted at those entries; two parabolas are compared
// by where they cross, kept as exact fractions.
void envelopeRow(const int* f, int n, int none, int* out, int* v)
{
    const auto root = [f](int q) { return std::int64_t(f[q]) + std::int64_t(q) * q; };
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] >= none) {
            continue;
        }
        const std::int64_t fq = root(q);
        // Drop the last parabola while the new one undercuts it from where it started to
        // be the lowest.
        while (k >= 1) {
            const int p = v[k];
            const int r = v[k - 1];
            const std::int64_t fp = root(p);
            if ((fq - fp) * (p - r) <= (fp - root(r)) * (q - p)) {
                --k;
            } else {
                break;
            }
        }
        v[++k] = q;
    }
    if (k < 0) {
        std::fill(out, out + n, none);
        return;
    }
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (j < k && root(v[j + 1]) - root(v[j]) < 2 * std::int64_t(q) * (v[j + 1] - v[j])) {
            ++j;
        }
        const int dq = q - v[j];
        out[q] = dq * dq + f[v[j]];
    }
}

int glowAlpha(int c, int k)
{
    const double reach = double(k + 1) * double(k + 1);
    const double x = std::abs(0.5 - std::sqrt(double(c) / reach)) * 2.0;
    return qRound(128.0 * (1.0 - x) * (1.0 - x));
}

} // namespace

QImage textGlow(const QImage& source, int k, const QColor& color, QRect* area)
{
    QImage glow(source.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    if (area) {
        *area = QRect();
    }
    if (source.isNull() || k < 0) {
        return glow;
    }
    const QImage text = source.format() == QImage::Format_ARGB32_Premultiplied
                                || source.format() == QImage::Format_ARGB32
                            ? source
                            : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = text.width();
    const int h = text.height();

    thread_local Scratch scratch;
    scratch.text.assign(size_t(w) * size_t(h), 0);
    QRect box;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(text.constScanLine(y));
        std::uint8_t* mask = scratch.text.data() + size_t(y) * size_t(w);
        int first = -1;
        int last = -1;
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) > kGlowTextAlpha) {
                mask[x] = 1;
                last = x;
                if (first < 0) {
                    first = x;
                }
            }
        }
        if (first >= 0) {
            box |= QRect(first, y, last - first + 1, 1);
        }
    }
    if (box.isNull()) {
        return glow;
    }
    // Beyond k of the text everything is transparent.
    const QRect region = box.adjusted(-k, -k, k, k).intersected(glow.rect());
    if (area) {
        *area = region;
    }
    const int rw = region.width();
    const int rh = region.height();
    const int far = k + 1; // vertical distances from k + 1 on cannot matter
    const int reach = far * far;

    // Columns: the distance to the nearest text pixel above or below, capped at k + 1.
    scratch.column.assign(size_t(rw) * size_t(rh), far);
    for (int x = 0; x < rw; ++x) {
        int run = far;
        for (int y = 0; y < rh; ++y) {
            const bool isText = scratch.text[size_t(region.top() + y) * size_t(w) + size_t(region.left() + x)];
            run = isText ? 0 : std::min(run + 1, far);
            scratch.column[size_t(y) * size_t(rw) + size_t(x)] = run;
        }
        run = far;
        for (int y = rh - 1; y >= 0; --y) {
            int& d = scratch.column[size_t(y) * size_t(rw) + size_t(x)];
            run = d == 0 ? 0 : std::min(run + 1, far);
            d = std::min(d, run);
        }
    }

    // Rows: the exact squared distance over the column distances, as long as it is below
    // (k + 1)^2.
    std::vector<QRgb> shade(size_t(reach), 0);
    const QRgb base = color.rgb();
    for (int c = 1; c < reach; ++c) {
        shade[size_t(c)] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), glowAlpha(c, k)));
    }
    scratch.f.resize(size_t(rw) * 2);
    scratch.envelope.resize(size_t(rw));
    int* f = scratch.f.data();
    int* out = f + rw;
    for (int y = 0; y < rh; ++y) {
        const int* column = scratch.column.data() + size_t(y) * size_t(rw);
        for (int x = 0; x < rw; ++x) {
            f[x] = column[x] < far ? column[x] * column[x] : reach;
        }
        envelopeRow(f, rw, reach, out, scratch.envelope.data());
        auto* line = reinterpret_cast<QRgb*>(glow.scanLine(region.top() + y)) + region.left();
        for (int x = 0; x < rw; ++x) {
            if (out[x] > 0 && out[x] < reach) {
                line[x] = shade[size_t(out[x])];
            }
        }
    }
    return glow;
}

} // namespace Kesto::Style
