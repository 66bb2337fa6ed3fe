/*
 * Loads a whole P6 or P7 file into memory, parses its text header and unpacks the samples into
 * 16-bit values; the way back builds the complete file in a string and then writes it.
 * HeaderReader is a cursor over the loaded bytes that both header formats share, and the place
 * where it stops is where the sample data begins. Header fields are range-checked before the
 * sample buffer is sized from them. A failure returns false with a reason that names the path.
 */
#include "tools/ofx_test_host/ImageFile.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace Kesto::OFXTest {

namespace {

// The PNM header's tokens: whitespace separated, '#' starts a comment to the line end.
class HeaderReader {
public:
    // Keeps a reference, so the string must outlive the reader. pos_ never moves past
    // data_.size(), which read_image_file relies on when it subtracts the two.
    HeaderReader(const std::string& data, size_t pos) : data_(data), pos_(pos) {}

    // Skips whitespace and comments in turn until neither comes next, so several comment lines in
    // a row are passed over. False means the data ended before a token; a '#' inside a token stays
    // part of it.
    bool token(std::string& out)
    {
        for (;;) {
            while (pos_ < data_.size() && std::isspace(static_cast<unsigned char>(data_[pos_])))
                ++pos_;
            if (pos_ < data_.size() && data_[pos_] == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        const size_t start = pos_;
        while (pos_ < data_.size() && !std::isspace(static_cast<unsigned char>(data_[pos_])))
            ++pos_;
        out = data_.substr(start, pos_ - start);
        return !out.empty();
    }

    bool number(int& out)
    {
        std::string text;
        // Nine digits at most keep std::stoi in range: 999999999 fits an int, 9999999999 would
        // make it throw. A sign fails the digit test below.
        if (!token(text) || text.size() > 9)
            return false;
        for (char c : text) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        }
        out = std::stoi(text);
        return true;
    }

    // The single whitespace character that ends the header.
    bool endOfHeader()
    {
        if (pos_ >= data_.size() || !std::isspace(static_cast<unsigned char>(data_[pos_])))
            return false;
        // Only one character is taken: the next byte is already a sample and may itself have the
        // value of a space or a newline.
        ++pos_;
        return true;
    }

    // The rest of the line after a PAM header token.
    void skipLine()
    {
        while (pos_ < data_.size() && data_[pos_] != '\n')
            ++pos_;
        if (pos_ < data_.size())
            ++pos_;
    }

    size_t position() const { return pos_; }

private:
    const std::string& data_;
    size_t pos_;
};

// Fields may come in any order, a repeated number keeps its last value, and an unknown key passes
// as long as a number follows it.
bool readPamHeader(HeaderReader& header, RasterImage& image, std::string& error)
{
    std::map<std::string, int> numbers;
    std::string tupleType;
    for (std::string key; header.token(key);) {
        if (key == "ENDHDR") {
            header.skipLine();
            break;
        }
        if (key == "TUPLTYPE") {
            if (!header.token(tupleType))
                return error = "bad TUPLTYPE", false;
            continue;
        }
        int value = 0;
        if (!header.number(value))
            return error = "bad value of " + key, false;
        numbers[key] = value;
    }
    // A missing field reads as 0 through operator[]. A missing DEPTH is refused just below, the
    // other three by the caller's range check.
    image.width = numbers["WIDTH"];
    image.height = numbers["HEIGHT"];
    image.channels = numbers["DEPTH"];
    image.maxval = numbers["MAXVAL"];
    if (!((image.channels == 4 && tupleType == "RGB_ALPHA") || (image.channels == 3 && tupleType == "RGB")))
        return error = "only RGB and RGB_ALPHA images are read", false;
    return true;
}

} // namespace

bool read_image_file(const std::string& path, RasterImage& image, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error = "cannot open " + path, false;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '6' && data[1] != '7'))
        return error = path + ": not a binary PPM (P6) or PAM (P7) image", false;
    HeaderReader header(data, 2);
    // The caller's image is untouched up to here; a later failure can leave it partly filled.
    image = RasterImage{};
    if (data[1] == '6') {
        image.channels = 3;
        if (!header.number(image.width) || !header.number(image.height) || !header.number(image.maxval) ||
            !header.endOfHeader())
            return error = path + ": bad PPM header", false;
    } else if (!readPamHeader(header, image, error)) {
        error = path + ": " + error;
        return false;
    }
    // The product is taken in 64 bits because two nine-digit sides would overflow an int. The
    // limit is 2^28 pixels, for example 16384 x 16384.
    if (image.width <= 0 || image.height <= 0 || image.maxval <= 0 || image.maxval > 65535 ||
        int64_t(image.width) * image.height > (int64_t(1) << 28))
        return error = path + ": bad size or maximum value", false;
    const int bytes = image.maxval > 255 ? 2 : 1;
    const size_t count = size_t(image.width) * image.height * image.channels;
    const size_t start = header.position();
    // Bytes beyond the expected amount are ignored. A 2 x 2 RGB image with maxval 65535 needs 2 *
    // 2 * 3 * 2 = 24 bytes.
    if (data.size() - start < count * bytes)
        return error = path + ": the image data is cut short", false;
    image.samples.resize(count);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start);
    // With two bytes per sample, 0x01 0x2C becomes 1 << 8 | 44 = 300.
    for (size_t i = 0; i < count; ++i) {
        // Samples are big-endian; none may exceed the maximum value.
        const uint16_t v = bytes == 2 ? uint16_t(p[2 * i] << 8 | p[2 * i + 1]) : p[i];
        if (v > image.maxval)
            return error = path + ": a sample exceeds the maximum value", false;
        image.samples[i] = v;
    }
    return true;
}

bool write_image_file(const std::string& path, const RasterImage& image, std::string& error)
{
    std::ostringstream header;
    if (image.channels == 4)
        header << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height << "\nDEPTH 4\nMAXVAL " << image.maxval
               << "\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    else
        header << "P6\n" << image.width << " " << image.height << "\n" << image.maxval << "\n";
    std::string data = header.str();
    const bool wide = image.maxval > 255;
    // High byte first, as the reader expects: 300 is written as 1, 44. The choice of width must
    // match the reader's, which also turns on maxval > 255.
    for (uint16_t v : image.samples) {
        if (wide)
            data.push_back(char(v >> 8));
        data.push_back(char(v & 0xFF));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    // A failed open leaves the stream in a failed state in which write does nothing, so this check
    // covers opening too.
    if (!out)
        return error = "cannot write " + path, false;
    return true;
}

} // namespace Kesto::OFXTest
