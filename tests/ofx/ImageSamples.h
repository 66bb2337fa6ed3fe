#pragma once

// Samples of the test host's images in terms of the render server's bytes: a wire byte
// written into a host image in its depth exactly as the plug-in converts it, and read back.

#include "tools/ofx_test_host/TestHost.h"

#include <cstdint>
#include <string>

namespace Kesto::OFXTest {

int samples_of(const ImageSpec& spec);
// The host sample that a wire byte unpacks to: v, v x 257 or v / 255.0f.
double converted(const std::string& depth, uint8_t v);
// Channel c (0 R, 1 G, 2 B, 3 A) of pixel (x, y).
void put_sample(Image& image, int x, int y, int c, uint8_t v);
double get_sample(Image& image, int x, int y, int c);

// The standard output of a shell command.
std::string run_command(const std::string& command);

} // namespace Kesto::OFXTest
