#pragma once

// Deterministic 8-bit A, R, G, B frames for the effect's tests and benchmark: smooth
// gradients, hard-edged shapes and a little generator noise, so that every step of the
// effect has edges, flat areas and texture to work on.

#include <cstdint>
#include <vector>

namespace Kesto::Reference {

struct Frame8
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t *data() { return bytes.data(); }
    const std::uint8_t *data() const { return bytes.data(); }
    std::uint8_t &at(int x, int y, int c) { return bytes[std::size_t(y) * rowBytes + 4 * x + c]; }
    std::uint8_t at(int x, int y, int c) const
    {
        return bytes[std::size_t(y) * rowBytes + 4 * x + c];
    }
};

inline Frame8 flatFrame(int width, int height, std::uint8_t a, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b, int padding = 0)
{
    Frame8 f;
    f.width = width;
    f.height = height;
    f.rowBytes = 4 * width + padding;
    f.bytes.assign(std::size_t(f.rowBytes) * std::size_t(height), 0xA5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            f.at(x, y, 0) = a;
            f.at(x, y, 1) = r;
            f.at(x, y, 2) = g;
            f.at(x, y, 3) = b;
        }
    return f;
}

// The synthetic test frame. With randomAlpha the alpha is generator noise too; otherwise
// the frame is opaque. Padding bytes at the end of each row hold 0xA5.
inline Frame8 syntheticFrame(int width, int height, bool randomAlpha = false, int padding = 0)
{
    Frame8 f = flatFrame(width, height, 255, 0, 0, 0, padding);
    std::uint32_t x = 12345u;
    auto next = [&x] {
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7FFFu;
    };
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width; ++i) {
            const int u = i * 256 / width;
            const int v = y * 256 / height;
            int r = u;
            int g = v;
            int b = 255 - (u + v) / 2;
            // A bright disc, a dark bar and a thin light frame line: hard edges.
            const int dx = i - width / 3;
            const int dy = y - height / 2;
            if (std::int64_t(dx) * dx + std::int64_t(dy) * dy
                < std::int64_t(height / 5) * (height / 5)) {
                r = 240;
                g = 220;
                b = 60;
            }
            if (i > width * 3 / 5 && i < width * 4 / 5 && y > height / 4 && y < height * 3 / 4) {
                r = 20;
                g = 30;
                b = 90;
            }
            if (i == width / 8 || y == height / 8) {
                r = g = b = 250;
            }
            const int noise = int(next() % 17) - 8;
            auto clampByte = [](int value) {
                return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
            };
            f.at(i, y, 1) = clampByte(r + noise);
            f.at(i, y, 2) = clampByte(g + noise);
            f.at(i, y, 3) = clampByte(b - noise);
            f.at(i, y, 0) = randomAlpha ? std::uint8_t(next() & 0xFF) : 255;
        }
    }
    return f;
}

} // namespace Kesto::Reference
