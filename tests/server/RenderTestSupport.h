#pragma once

#include "server/paramdefs.h"
#include "server/paramvalues.h"

#include "VRPC/Messages.h"
#include "VRPC/ParamTree.h"
#include "imaging/effect/FilterParams.h"
#include "imaging/effect/applyFilter.h"

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

namespace Kesto::Testing {

// The values the plug-in sends for the definitions as they are: those of "Kesto Default".
inline VRPC::ParamTree defaultValues()
{
    VRPC::ParamTree values;
    for (const auto& [key, definition] : buildParamDefinitions()) {
        const auto value = definition.get_optional<std::string>(VRPC::kKeyValue);
        if (value)
            paramNode(values, VRPC::read_value<int32_t>(definition, VRPC::kKeyId, -1))
                .put(VRPC::kKeyValue, *value);
    }
    return values;
}

inline void setValue(VRPC::ParamTree& values, int32_t id, double value)
{
    VRPC::write_value(paramNode(values, id), VRPC::kKeyValue, value);
}

// A deterministic frame of gradients, edges and noise, A R G B, row after row.
inline std::vector<uint8_t> testFrame(int width, int height, int64_t rowBytes)
{
    std::vector<uint8_t> frame(size_t(rowBytes * height), 0);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame.data() + rowBytes * y;
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const bool edge = (x / 7 + y / 5) % 2 == 0;
            row[4 * x + 0] = uint8_t(200 + (x + y) % 56);
            row[4 * x + 1] = uint8_t(edge ? 230 : 20);
            row[4 * x + 2] = uint8_t((x * 255) / (width > 1 ? width - 1 : 1));
            row[4 * x + 3] = uint8_t((noise >> 16) & 0xFF);
        }
    }
    return frame;
}

// A render request as the plug-in sends it, with any pixel scale.
inline VRPC::Payload renderRequest(int width, int height, const std::string& prmStr,
                                   int8_t pixelScale = 1)
{
    const int64_t rowBytes = int64_t{pixelScale} * width * 4;
    VRPC::Payload request(size_t(VRPC::kRenderHeaderSize) + prmStr.size() + size_t(rowBytes * height));
    VRPC::RenderHeader header;
    header.width = width;
    header.height = height;
    header.prmLen = int32_t(prmStr.size());
    header.pixelScale = pixelScale;
    VRPC::write_render_header(request.data(), header);
    std::copy(prmStr.begin(), prmStr.end(), request.begin() + VRPC::kRenderHeaderSize);
    const std::vector<uint8_t> frame = testFrame(width, height, rowBytes);
    std::copy(frame.begin(), frame.end(),
              request.begin() + VRPC::kRenderHeaderSize + int64_t(prmStr.size()));
    return request;
}

// What the effect makes of the request's frame with `params`, as a whole reply: the 8 status
// bytes (failed when the effect refuses the frame), then the pixel area.
inline VRPC::Payload expectedReply(int width, int height, const FilterParams& params,
                                   int8_t pixelScale = 1)
{
    const int64_t rowBytes = int64_t{pixelScale} * width * 4;
    const std::vector<uint8_t> frame = testFrame(width, height, rowBytes);
    VRPC::Payload reply(size_t(8 + rowBytes * height), 0);
    if (!applyFilter(width, height, frame.data(), int(rowBytes),
                     reply.data() + 8, int(rowBytes), params))
        reply[4] = 1;
    return reply;
}

} // namespace Kesto::Testing
