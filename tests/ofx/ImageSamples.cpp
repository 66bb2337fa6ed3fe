/*
 * Writes and reads single channel samples of a host image at its own bit depth, starting from an
 * 8-bit value. put_sample and converted apply the same scaling, so a test can compare what
 * get_sample returns with converted for the same byte. run_command stands apart and collects what
 * a command prints.
 */
#include "tests/ofx/ImageSamples.h"

#include <cstdio>
#include <cstring>

namespace Kesto::OFXTest {

int samples_of(const ImageSpec& spec)
{
    return spec.components == kOfxImageComponentRGBA ? 4 : 3;
}

double converted(const std::string& depth, uint8_t v)
{
    if (depth == kOfxBitDepthByte)
        return v;
    if (depth == kOfxBitDepthShort)
        return v * 257;
    // Divides in float and widens afterwards, so the result equals the stored float exactly; a
    // division in double would differ in the last digits.
    return float(v) / 255.0f;
}

void put_sample(Image& image, int x, int y, int c, uint8_t v)
{
    uint8_t* p = image.pixel(x, y);
    const std::string& depth = image.spec().depth;
    if (depth == kOfxBitDepthByte) {
        p[c] = v;
    } else if (depth == kOfxBitDepthShort) {
        const uint16_t s = uint16_t(v * 257);
        // Copied bytewise because a padded row can start at an address not aligned for a 16-bit
        // store.
        std::memcpy(p + 2 * c, &s, 2);
    } else if (depth == kOfxBitDepthFloat) {
        const float f = float(v) / 255.0f;
        std::memcpy(p + 4 * c, &f, 4);
    }
}

double get_sample(Image& image, int x, int y, int c)
{
    const uint8_t* p = image.pixel(x, y);
    const std::string& depth = image.spec().depth;
    if (depth == kOfxBitDepthByte)
        return p[c];
    if (depth == kOfxBitDepthShort) {
        uint16_t s;
        std::memcpy(&s, p + 2 * c, 2);
        return s;
    }
    float f;
    std::memcpy(&f, p + 4 * c, 4);
    return f;
}

std::string run_command(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

} // namespace Kesto::OFXTest
