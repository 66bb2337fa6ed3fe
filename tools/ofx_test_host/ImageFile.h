#pragma once

// Binary PPM (P6) and PAM (P7, RGB or RGB_ALPHA) images, 8 or 16 bits per sample, read
// and written for the test host's command line.

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto::OFXTest {

struct RasterImage {
    int width = 0;
    int height = 0;
    int channels = 3;              // 3: R, G, B; 4: R, G, B, A
    int maxval = 255;              // 1..65535
    std::vector<uint16_t> samples; // rows top first, channels interleaved

    uint16_t& at(int x, int y, int c) { return samples[(size_t(y) * width + x) * channels + c]; }
    uint16_t at(int x, int y, int c) const { return samples[(size_t(y) * width + x) * channels + c]; }
};

// False with a reason for anything that is not a complete image of the kinds above.
bool read_image_file(const std::string& path, RasterImage& image, std::string& error);
// Four channels are written as PAM RGB_ALPHA, three as PPM.
bool write_image_file(const std::string& path, const RasterImage& image, std::string& error);

} // namespace Kesto::OFXTest
