#include "imaging/effect/Deform.h"

#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/RangeTasks.h"
#include "imaging/effect/RgbTile.h"

#include <QDebug>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace Kesto {

namespace {

constexpr std::uint32_t kLcgMul = 214013u;
constexpr std::uint32_t kLcgAdd = 2531011u;

// One lattice coordinate: the two cell indexes and the offsets to the cell's corners.
struct LatticeAxis
{
    explicit LatticeAxis(float c)
    {
        const int t = int(c);
        b0 = t & 255;
        b1 = (t + 1) & 255;
        r0 = c - float(t);
        r1 = r0 - 1.0f;
    }
    int b0;
    int b1;
    float r0;
    float r1;
};

inline float sCurve(float r)
{
    return r * r * (3.0f - 2.0f * r);
}

inline float lerp(float t, float u, float v)
{
    return u + t * (v - u);
}

inline float dot(const float *g, float rx, float ry, float rz)
{
    return g[0] * rx + g[1] * ry + g[2] * rz;
}

// noise3 (x, y, 0.5) and noise3 (x, y, 1.5), the two displacement fields, by the same
// operations as two separate calls: they share the x and y lattice work, and both the
// corner gradients and the x, y part of the dot products of the z-cell 1.
inline void noisePair(const GradientNoise &n, float x, float y, float &first, float &second)
{
    const LatticeAxis ax(x);
    const LatticeAxis ay(y);
    const int i = n.perm[ax.b0];
    const int j = n.perm[ax.b1];
    const int bxy[4] = {n.perm[i + ay.b0], n.perm[j + ay.b0], n.perm[i + ay.b1], n.perm[j + ay.b1]};
    const float rx[4] = {ax.r0, ax.r1, ax.r0, ax.r1};
    const float ry[4] = {ay.r0, ay.r0, ay.r1, ay.r1};
    const float sx = sCurve(ax.r0);
    const float sy = sCurve(ay.r0);
    // z = 0.5 lies in cell 0 and z = 1.5 in cell 1, both with offsets 0.5 and -0.5.
    const float sz = sCurve(0.5f);
    float xyPart[3][4];
    float zGrad[3][4];
    for (int bz = 0; bz < 3; ++bz) {
        for (int k = 0; k < 4; ++k) {
            const float *g = n.gradient[n.perm[bxy[k] + bz]];
            xyPart[bz][k] = g[0] * rx[k] + g[1] * ry[k];
            zGrad[bz][k] = g[2];
        }
    }
    const auto plane = [&](int bz, float rz) {
        const float a
            = lerp(sx, xyPart[bz][0] + zGrad[bz][0] * rz, xyPart[bz][1] + zGrad[bz][1] * rz);
        const float b
            = lerp(sx, xyPart[bz][2] + zGrad[bz][2] * rz, xyPart[bz][3] + zGrad[bz][3] * rz);
        return lerp(sy, a, b);
    };
    first = lerp(sz, plane(0, 0.5f), plane(1, -0.5f));
    second = lerp(sz, plane(1, 0.5f), plane(2, -0.5f));
}

// Everything one deformation needs besides the pixels; shared read-only by the tasks.
struct DeformSetup
{
    GradientNoise noise;
    int srcWidth = 0;
    int srcHeight = 0;
    int dstWidth = 0;
    int dstHeight = 0;
    int left = 0;
    int top = 0;
    float displacement = 0.0f;
    float frequency = 0.0f;
};

// Returns false when the step does not run. Logs the wavelength of every deformed frame.
bool setUpDeform(DeformSetup &s, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                 int refraction, int wavelen, int seed)
{
    if (refraction == 0 || srcWidth < 2 || srcHeight < 2 || dstWidth < 2 || dstHeight < 2)
        return false;
    const float scale = std::max(1.0f, float(std::min(srcWidth, srcHeight)) / 1000.0f);
    const float scaled = float(wavelen) * scale;
    // 1 / wavelength would be infinite or negative and the lattice index undefined.
    if (!(scaled > 0.0f) || !std::isfinite(scaled)) {
        qWarning("makeDeform: wavelen = %d, frame left unchanged\n", wavelen);
        return false;
    }
    qCritical("makeDeform: wavelen = %d (%f)\n", wavelen, double(scaled));
    s.noise.init(seed);
    s.noise.setOctaves(1, 2.0f, 2.0f);
    s.srcWidth = srcWidth;
    s.srcHeight = srcHeight;
    s.dstWidth = dstWidth;
    s.dstHeight = dstHeight;
    s.displacement = 2.0f * scaled * (float(refraction) / 100.0f * 0.25f * 0.9f);
    s.frequency = 1.0f / scaled;
    return true;
}

// Folds a displaced position back into [0, size - 2]: positions at or past size - 2 are
// reflected about it, negative ones about 0.
inline float mirror(float s, int size)
{
    const float edge = float(size - 2);
    if (s >= edge)
        s = 2.0f * edge - s;
    return std::fabs(s);
}

inline std::uint8_t roundSample(float value)
{
    const int v = value < 0.0f ? int(value - 0.5f) : int(value + 0.5f);
    return std::uint8_t(std::min(std::max(v, 0), 255));
}

// Deforms the destination pixels [x0, x1) x [y0, y1). fetch(c, x, y) reads sample (x, y)
// of the snapshot's channel c, store(c, x, y, v) writes the destination. Every pixel
// depends only on the setup and the snapshot, so any split of the frame gives the same
// result.
template<class Fetch, class Store>
void deformRect(const DeformSetup &s, int x0, int y0, int x1, int y1, Fetch &&fetch, Store &&store)
{
    const float d = s.displacement;
    const float loX = float(2 - s.srcWidth);
    const float hiX = float(s.srcWidth - 2);
    const float loY = float(2 - s.srcHeight);
    const float hiY = float(s.srcHeight - 2);
    for (int y = y0; y < y1; ++y) {
        const float py = float(y + s.top);
        for (int x = x0; x < x1; ++x) {
            const float px = float(x + s.left);
            // With the one octave of the deformation, fractal is noise3 itself.
            float nx;
            float ny;
            noisePair(s.noise, s.frequency * px, s.frequency * py, nx, ny);
            nx = std::min(std::max(nx, -1.0f), 1.0f);
            ny = std::min(std::max(ny, -1.0f), 1.0f);
            const float dx = std::min(std::max(nx * d, loX), hiX);
            const float dy = std::min(std::max(ny * d, loY), hiY);
            const float sx = mirror(px + dx, s.srcWidth);
            const float sy = mirror(py + dy, s.srcHeight);
            const int ix = int(sx);
            const int iy = int(sy);
            const float fx = sx - float(ix);
            const float fy = sy - float(iy);
            const int qx = std::min(std::max(ix - s.left, 0), s.dstWidth - 2);
            const int qy = std::min(std::max(iy - s.top, 0), s.dstHeight - 2);
            const float gx = 1.0f - fx;
            const float gy = 1.0f - fy;
            for (int c = 0; c < 3; ++c) {
                const float c00 = float(fetch(c, qx, qy));
                const float c10 = float(fetch(c, qx + 1, qy));
                const float c01 = float(fetch(c, qx, qy + 1));
                const float c11 = float(fetch(c, qx + 1, qy + 1));
                const float value = c00 * gx * gy + c10 * fx * gy + c01 * gx * fy + c11 * fx * fy;
                store(c, x, y, roundSample(value));
            }
        }
    }
}

} // namespace

void GradientNoise::init(int seedValue)
{
    seed(seedValue);
    amplitudeFactor = 2.0f;
    frequencyFactor = 2.0f;
    octaves = 1;
}

void GradientNoise::seed(int seedValue)
{
    // Unsigned throughout: the product wraps modulo 2^32 by definition.
    std::uint32_t x = std::uint32_t(seedValue);
    const auto draw = [&x]() {
        x = x * kLcgMul + kLcgAdd;
        return int((x >> 16) & 0x7FFFu) % 513 - 256;
    };
    for (int j = 0; j < 256; ++j) {
        perm[j] = j;
        const int d0 = draw();
        const int d1 = draw();
        const int d2 = draw();
        double len = std::sqrt(double(d0 * d0 + d1 * d1 + d2 * d2));
        if (len == 0.0)
            len = 1.0;
        gradient[j][0] = float(d0 / len);
        gradient[j][1] = float(d1 / len);
        gradient[j][2] = float(d2 / len);
    }
    for (int i = 0; i < 256; ++i) {
        x = x * kLcgMul + kLcgAdd;
        const int k = int((x >> 16) & 0xFFu);
        std::swap(perm[i], perm[k]);
    }
    for (int i = 0; i < 256; ++i)
        perm[256 + i] = perm[i];
}

void GradientNoise::setOctaves(int octaveCount, float amplitude, float frequency)
{
    octaves = octaveCount;
    amplitudeFactor = amplitude;
    frequencyFactor = frequency;
}

float GradientNoise::noise3(float x, float y, float z) const
{
    const LatticeAxis ax(x);
    const LatticeAxis ay(y);
    const LatticeAxis az(z);
    const int i = perm[ax.b0];
    const int j = perm[ax.b1];
    const int b00 = perm[i + ay.b0];
    const int b10 = perm[j + ay.b0];
    const int b01 = perm[i + ay.b1];
    const int b11 = perm[j + ay.b1];
    const float sx = sCurve(ax.r0);
    const float sy = sCurve(ay.r0);
    const float sz = sCurve(az.r0);

    const auto plane = [&](int bz, float rz) {
        const float a = lerp(sx, dot(gradient[perm[b00 + bz]], ax.r0, ay.r0, rz),
                             dot(gradient[perm[b10 + bz]], ax.r1, ay.r0, rz));
        const float b = lerp(sx, dot(gradient[perm[b01 + bz]], ax.r0, ay.r1, rz),
                             dot(gradient[perm[b11 + bz]], ax.r1, ay.r1, rz));
        return lerp(sy, a, b);
    };
    const float p0 = plane(az.b0, az.r0);
    const float p1 = plane(az.b1, az.r1);
    return lerp(sz, p0, p1);
}

float GradientNoise::fractal(float x, float y, float z) const
{
    float result = noise3(x, y, z);
    float amp = amplitudeFactor;
    for (int o = 1; o < octaves; ++o) {
        x *= frequencyFactor;
        y *= frequencyFactor;
        z *= frequencyFactor;
        result += noise3(x, y, z) / amp;
        amp *= amplitudeFactor;
    }
    return result;
}

void TileCache6::attach(const DataStorage::DataChannel *channel)
{
    m_channel = channel;
    for (Entry &e : m_entries) {
        e.reader = DataStorage::DataChannel::TileReadOnly(channel);
        e.rect = Rect {};
    }
    m_last = -1;
    m_loads = 0;
}

const std::uint8_t *TileCache6::load(int entry, Point p)
{
    constexpr int side = DataStorage::DataChannel::kTileSide;
    Entry &e = m_entries[entry];
    const int tx = p.x / side;
    const int ty = p.y / side;
    e.reader.switchTo(tx, ty);
    e.rect = Rect {tx * side, ty * side, tx * side + side, ty * side + side};
    m_last = entry;
    ++m_loads;
    return static_cast<const std::uint8_t *>(e.reader.data());
}

const std::uint8_t *TileCache6::pixel(Point p)
{
    static const std::uint8_t zero = 0;
    constexpr int side = DataStorage::DataChannel::kTileSide;
    const auto contains = [&p](const Rect &r) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    const auto at = [&p](const void *data) {
        return data ? static_cast<const std::uint8_t *>(data) + (p.y % side) * side + p.x % side
                    : &zero;
    };
    // Checked before the entries too: an edge tile's rectangle reaches past the channel.
    const bool inside = m_channel && p.x >= 0 && p.y >= 0 && p.x < m_channel->width()
        && p.y < m_channel->height();
    assert(inside && "TileCache6::pixel: point outside the channel");
    if (!inside)
        return &zero;
    if (m_last >= 0 && contains(m_entries[m_last].rect))
        return at(m_entries[m_last].reader.data());

    for (int i = 0; i < kEntries; ++i) {
        Entry &e = m_entries[i];
        if (e.rect.isEmpty())
            return at(load(i, p));
        if (contains(e.rect)) {
            m_last = i;
            return at(e.reader.data());
        }
    }
    return at(load((m_last + 1) % kEntries, p));
}

void makeDeform(DataStorage::PixelPlane &dst, Size src, int refraction, int wavelen, int seed)
{
    using DataStorage::DataChannel;
    DeformSetup s;
    if (!hasRgb8(dst, "makeDeform")
        || !setUpDeform(s, src.width, src.height, dst.width(), dst.height(), refraction, wavelen,
                        seed))
        return;
    // The snapshot shares the channels and their tiles; the writers below detach the
    // destination's, so the snapshot keeps the frame as it was.
    const DataStorage::PixelPlane snapshot(dst);
    DataChannel *out[3];
    rgbChannelsForWrite(dst, out);
    const DataChannel *in[3];
    for (int c = 0; c < 3; ++c)
        in[c] = snapshot.channel(kRgbChannelIds[c]);
    // Every tile is one task's work: one cache per channel and task, and each destination
    // tile written by one writer per channel.
    runRangeTasks(out[0]->tileCount(), 1, [&](int t0, int t1) {
        TileCache6 caches[3];
        for (int c = 0; c < 3; ++c)
            caches[c].attach(in[c]);
        for (int t = t0; t < t1; ++t) {
            RgbTile tile(out, t);
            if (!tile.isValid())
                continue;
            const Rect &r = tile.rect;
            const auto fetch = [&caches](int c, int x, int y) { return *caches[c].pixel({x, y}); };
            const auto store = [&tile, &r](int c, int x, int y, std::uint8_t v) {
                tile.data[c][(y - r.top) * DataChannel::kTileSide + (x - r.left)] = v;
            };
            deformRect(s, r.left, r.top, r.right, r.bottom, fetch, store);
        }
    });
}

bool deformBuffers(const std::uint8_t *const src[3], std::uint8_t *const dst[3], int width,
                   int height, int refraction, int wavelen, int seed)
{
    DeformSetup s;
    if (!setUpDeform(s, width, height, width, height, refraction, wavelen, seed))
        return false;
    const std::size_t stride = std::size_t(width);
    const auto fetch = [src, stride](int c, int x, int y) {
        return src[c][std::size_t(y) * stride + std::size_t(x)];
    };
    const auto store = [dst, stride](int c, int x, int y, std::uint8_t v) {
        dst[c][std::size_t(y) * stride + std::size_t(x)] = v;
    };
    runRangeTasks(height, 8,
                  [&](int y0, int y1) { deformRect(s, 0, y0, width, y1, fetch, store); });
    return true;
}

} // namespace Kesto
