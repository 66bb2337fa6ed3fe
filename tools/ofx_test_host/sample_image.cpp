// vyro_sample_image <out.ppm>: draws the demo's sample frame, a sky-to-ground gradient
// with a sun, hills, a house and a few thin lines, so that the effect has edges of every
// direction and soft shading to work on.

#include "tools/ofx_test_host/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Kesto::OFXTest::RasterImage;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of a shape's edge over about one pixel, so the edges are smooth.
double edge(double distance)
{
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

Rgb shade(double x, double y)
{
    const double horizon = kHeight * 0.62;
    Rgb c = y < horizon ? mix(Rgb{0.18, 0.32, 0.62}, Rgb{0.95, 0.72, 0.45}, y / horizon)
                        : mix(Rgb{0.25, 0.45, 0.2}, Rgb{0.1, 0.22, 0.08}, (y - horizon) / (kHeight - horizon));
    // Sun with a halo.
    const double sun = std::hypot(x - 360.0, y - 90.0);
    c = mix(c, Rgb{1.0, 0.93, 0.6}, 0.6 * std::exp(-sun * sun / 5000.0));
    c = mix(c, Rgb{1.0, 0.97, 0.85}, edge(sun - 34.0));
    // Two hills.
    const double hill1 = horizon - 60.0 * std::exp(-std::pow((x - 120.0) / 90.0, 2));
    const double hill2 = horizon - 40.0 * std::exp(-std::pow((x - 300.0) / 70.0, 2));
    c = mix(c, Rgb{0.2, 0.38, 0.24}, edge(hill1 - y));
    c = mix(c, Rgb{0.28, 0.46, 0.22}, edge(hill2 - y));
    // A house: walls, roof, door and a window.
    const double wall = std::max(std::max(150.0 - x, x - 250.0), std::max(200.0 - y, y - 270.0));
    c = mix(c, Rgb{0.85, 0.8, 0.7}, edge(wall));
    const double roof = std::max(y - 200.0, 0.5 * std::fabs(x - 200.0) - (y - 150.0));
    c = mix(c, Rgb{0.6, 0.15, 0.1}, edge(roof));
    const double door = std::max(std::max(185.0 - x, x - 210.0), std::max(225.0 - y, y - 270.0));
    c = mix(c, Rgb{0.35, 0.2, 0.1}, edge(door));
    const double window = std::max(std::max(222.0 - x, x - 242.0), std::max(212.0 - y, y - 232.0));
    c = mix(c, Rgb{0.3, 0.55, 0.8}, edge(window));
    // Thin lines: a fence and a kite string.
    for (double fx = 20.0; fx < 140.0; fx += 14.0)
        c = mix(c, Rgb{0.95, 0.95, 0.9}, edge(std::fabs(x - fx) - 1.0) * (y > 230.0 && y < 265.0));
    c = mix(c, Rgb{0.95, 0.95, 0.9}, edge(std::fabs(y - 240.0) - 1.0) * (x > 16.0 && x < 134.0));
    const double kite = std::fabs((y - 260.0) * 150.0 + (x - 420.0) * 200.0) / 250.0;
    c = mix(c, Rgb{0.1, 0.1, 0.1}, edge(kite - 0.5) * (x > 270.0 && x < 420.0));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.ppm>\n", argv[0]);
        return 64;
    }
    RasterImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 3;
    image.maxval = 255;
    image.samples.resize(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = shade(x + 0.5, y + 0.5);
            image.at(x, y, 0) = uint16_t(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
            image.at(x, y, 1) = uint16_t(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
            image.at(x, y, 2) = uint16_t(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
        }
    }
    std::string error;
    if (!Kesto::OFXTest::write_image_file(argv[1], image, error)) {
        std::fprintf(stderr, "vyro_sample_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
