#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesto {

class WorkArea;

namespace DataStorage {
class DataChannel;
class PixelPlane;
} // namespace DataStorage

// The grain generator: x <- x * 214013 + 2531011 in 32 bits, started at 0 for every frame.
// Each step yields grainValue(x), from -1 to 1.
inline float grainValue(std::uint32_t x)
{
    return float((x >> 15) & 0xFFFEu) / 32767.0f - 1.0f;
}

// Generator state after n steps from x = 0, by squaring the step map: the same state the
// plain loop reaches, so ranges of the sequence can be filled independently.
std::uint32_t grainStateAfter(std::uint64_t n);

// Fills rows x rowLength values, row by row, with the generator's sequence from x = 0.
void fillGrain(float *dst, int rows, int rowLength);

// Turns the blurred side x side square (side = m + 1, m from the frame's diagonal) by
// angle degrees into the width x height field, bilinearly.
void turnGrain(const float *square, int side, float *field, int width, int height, int angle);

// Scales the field so that its largest magnitude becomes 1; values already within
// [-1, 1] with an extreme below 1 are stretched, an all-zero field stays zero.
void normaliseGrain(float *field, std::size_t count);

// Computes the grain field of a width x height frame into area.bufferIn (sized here) for
// the smoothing and angle of the record: smooth > 0 streaks the noise along rows of a
// square and turns it by angle degrees, otherwise the field is the plain sequence.
// Returns false, touching nothing, for a frame the work area cannot hold.
bool makeGrainField(WorkArea &area, int width, int height, int smooth, int angle);

// Adds field x 10 Y^3 (1 - Y)^2 x amount to the luminance of count pixels of three
// planar 8-bit channels; the chroma passes unchanged.
void applyGrainPixels(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue,
                      const float *field, int count, float amount);

// Keeps the width x height field in channel, replacing the channel by a float one when its
// size differs.
void keepGrainField(DataStorage::DataChannel &channel, const float *field, int width, int height);

// The grain step: the field of the plane's size (also kept in area.grainChannel) added to
// the luminance of the 8-bit red, green and blue channels (ids 2, 3, 4) of dst. A plane
// without those channels, or too large for the work area, is left unchanged.
void applyGrain(WorkArea &area, DataStorage::PixelPlane &dst, int amount, int smooth, int angle);

// The grain step on a planar 8-bit frame of width x height samples per channel; the field
// is kept in area.grainChannel as by applyGrain.
bool applyGrainBuffers(WorkArea &area, std::uint8_t *const rgb[3], int width, int height,
                       int amount, int smooth, int angle);

} // namespace Kesto
