/*
 * Writes copies of one element across a run, a set of rows or a grid with gaps. Each shape falls
 * back to a simpler one when the memory has no gaps: fillStrided hands adjacent elements to
 * fillRows, which hands touching rows to fillValues as a single run. Elements move as raw bytes,
 * so neither pointer needs alignment.
 */
#include "imaging/kernel/FillValues.h"

#include <cstdint>
#include <cstring>

namespace Kesto {

namespace {

// Repeats the element into a 16-byte block so that the bulk of a run is block stores.
void fillPattern(unsigned char *d, const unsigned char *v, int elementSize, std::size_t count)
{
    const std::size_t bytes = count * std::size_t(elementSize);
    unsigned char block[16];
    // elementSize must divide 16, as the 2, 4 and 8 passed by fillValues do; with 3, the last copy
    // would run past the block.
    for (int i = 0; i < 16; i += elementSize)
        std::memcpy(block + i, v, std::size_t(elementSize));
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16)
        std::memcpy(d + i, block, 16);
    // The tail is 0 to 15 bytes and starts on an element boundary, so the front of the block is
    // the right pattern. Five 4-byte elements make 20 bytes: one block, then 4 bytes here.
    std::memcpy(d + i, block, bytes - i);
}

} // namespace

void fillValues(void *dst, const void *value, int elementSize, std::size_t count)
{
    auto *d = static_cast<unsigned char *>(dst);
    const auto *v = static_cast<const unsigned char *>(value);
    switch (elementSize) {
    case 1:
        std::memset(d, v[0], count);
        return;
    case 2:
    case 4:
    case 8:
        fillPattern(d, v, elementSize, count);
        return;
    // A size such as 12 does not tile a 16-byte block, so the remaining sizes are copied element
    // by element.
    default:
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(d + i * std::size_t(elementSize), v, std::size_t(elementSize));
        return;
    }
}

void fillRows(void *dst, const void *value, int elementSize, int count, int rows, std::ptrdiff_t rowStep)
{
    // Must precede the casts to std::size_t below, which would turn a negative count into a huge
    // one.
    if (count <= 0 || rows <= 0)
        return;
    auto *d = static_cast<unsigned char *>(dst);
    // Rows that touch form one run: 3 rows of 10 four-byte elements, 40 bytes apart, become 30
    // elements. A negative rowStep never matches and goes through the loop, which then walks down
    // in memory.
    if (rowStep == std::ptrdiff_t(count) * elementSize) {
        fillValues(d, value, elementSize, std::size_t(count) * std::size_t(rows));
        return;
    }
    for (int r = 0; r < rows; ++r)
        fillValues(d + r * rowStep, value, elementSize, std::size_t(count));
}

void fillStrided(void *dst, const void *value, int elementSize, int width, int height, std::ptrdiff_t elementStep,
                 std::ptrdiff_t rowStep)
{
    if (elementStep == elementSize) {
        fillRows(dst, value, elementSize, width, height, rowStep);
        return;
    }
    if (width <= 0 || height <= 0)
        return;
    auto *d = static_cast<unsigned char *>(dst);
    const auto *v = static_cast<const unsigned char *>(value);
    for (int r = 0; r < height; ++r) {
        unsigned char *row = d + r * rowStep;
        switch (elementSize) {
        case 1:
            for (int i = 0; i < width; ++i)
                row[i * elementStep] = v[0];
            break;
        case 4: {
            // The value is read once into a local, which the writes to dst cannot change.
            std::uint32_t w;
            std::memcpy(&w, v, 4);
            for (int i = 0; i < width; ++i)
                std::memcpy(row + i * elementStep, &w, 4);
            break;
        }
        default:
            for (int i = 0; i < width; ++i)
                std::memcpy(row + i * elementStep, v, std::size_t(elementSize));
            break;
        }
    }
}

} // namespace Kesto
