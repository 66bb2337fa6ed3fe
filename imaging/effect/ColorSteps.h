#pragma once

// Colour arithmetic of the effect: the brightness and contrast tone curve, HSL and HSI
// conversions, the colorize and saturation task bodies that the pipeline runs over the
// 8-bit tiles of the destination, and the per-pixel hue-shift rule.

#include <cstdint>
#include <vector>

class QColor;

namespace Kesto {

// Brightness and contrast (-100 to 100) and the 257-entry table built for them.
struct ToneRecord
{
    std::int32_t brightness = 0;
    std::int32_t contrast = 0;
    std::vector<float> table;
};

// Fills tone.table with 257 entries in [0, 1], entry i for the input i / 256.
void buildToneCurve(ToneRecord &tone, float pivot);
// The same into a caller's table, for callers that keep the pair and the table apart.
void buildToneCurve(std::int32_t brightness, std::int32_t contrast, float pivot,
                    std::vector<float> &table);

// R, G, B in 0 to 255 -> H in degrees [0, 360], S and L in 0 to 100. Values outside those
// ranges give finite results.
void rgbToHsl(float R, float G, float B, float &H, float &S, float &L);
// The inverse: R, G, B in 0 to 255.
void hslToRgb(float H, float S, float L, float &R, float &G, float &B);

// HSI description of the colorize colour. hue is in radians [0, 2 pi), or -2 for a grey
// colour; saturation in [0, 1].
struct ColorizeTarget
{
    float hue = -2.0f;
    float saturation = 0.0f;
    float intensity = 0.0f;
};

// r, g, b in [0, 1].
ColorizeTarget colorizeTarget(float r, float g, float b);
ColorizeTarget colorizeTarget(const QColor &color);

// The colour of intensity I, saturation S and hue H (radians, [0, 2 pi]) by the sector
// rule of the HSI model; components in [0, 1] when S is within the hue's gamut limit.
void hsiToRgb(float H, float S, float I, float &r, float &g, float &b);

// q = max(ratio, 1 - ratio) of a hue: the largest saturation that keeps every component
// of intensity I within 1 is (1 / I - 1) / q.
float gamutFactor(float H);

// Shared by the tasks of one tile; filled anew for each tile by the caller. The data
// pointers address the tile's 64 x 64 samples, row stride 64; only the part inside the
// tile rectangle is read or written.
struct ColorizeContext
{
    std::int32_t amount = 0; // 1 to 100
    float targetHue = -2.0f;
    float targetSaturation = 0.0f;
    float targetIntensity = 0.0f;
    bool hasAlpha = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint8_t *red = nullptr;
    std::uint8_t *green = nullptr;
    std::uint8_t *blue = nullptr;
    const std::uint8_t *alpha = nullptr; // may be null when hasAlpha is false
};

struct SaturateContext
{
    std::int32_t saturation = 0; // -100 to 100
    bool hasAlpha = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint8_t *red = nullptr;
    std::uint8_t *green = nullptr;
    std::uint8_t *blue = nullptr;
    const std::uint8_t *alpha = nullptr;
};

// One task: rows first to min(end, tile height) of the context's tile, relative to its top.
struct s_taskColorize
{
    const ColorizeContext *context = nullptr;
    std::int32_t first = 0;
    std::int32_t end = 0;
};

struct s_taskSaturate
{
    const SaturateContext *context = nullptr;
    std::int32_t first = 0;
    std::int32_t end = 0;
};

// Task bodies; both return true so that a filtering run keeps the task list.
bool colorizeTask(const s_taskColorize &task);
bool saturateTask(const s_taskSaturate &task);

// Hue shifts of the light tones, the dark tones and all tones (degrees) of one 8-bit pixel,
// in place. Grey pixels are left alone; alpha plays no part.
void hueShiftPixel(std::uint8_t &R, std::uint8_t &G, std::uint8_t &B, float light, float dark,
                   float total);
// hueShiftPixel over count pixels of three sample rows.
void hueShiftSpan(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, int count,
                  float light, float dark, float total);

} // namespace Kesto
