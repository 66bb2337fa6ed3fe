#include "VRPC/StreamCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

using namespace Kesto::VRPC;

// The streamed middle needs an aligned destination and whole 64-byte blocks; the bytes before
// and after it are copied apart. Every split of a length around those edges, at every
// destination alignment, copies exactly the given bytes and nothing next to them.
TEST(StreamCopyTest, CopiesEveryByteAndNoMoreAtEveryAlignment)
{
    constexpr size_t kGuard = 80;
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 4095, 4096 + 67};
    for (size_t n : lengths) {
        for (size_t toOffset = 0; toOffset < 16; ++toOffset) {
            for (size_t fromOffset : {size_t(0), size_t(1), size_t(8), size_t(13)}) {
                std::vector<uint8_t> from(fromOffset + n);
                for (size_t i = 0; i < from.size(); ++i)
                    from[i] = uint8_t(i * 7 + 3);
                alignas(64) static uint8_t to[kGuard + 16 + 4096 + 67 + kGuard];
                std::fill(std::begin(to), std::end(to), uint8_t(0xA5));
                uint8_t* target = to + kGuard + toOffset;
                stream_copy(target, from.data() + fromOffset, n);
                SCOPED_TRACE(testing::Message() << "n " << n << " to+" << toOffset << " from+" << fromOffset);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(target[i], from[fromOffset + i]) << i;
                for (uint8_t* p = to; p < target; ++p)
                    ASSERT_EQ(*p, 0xA5) << "before, at " << (target - p);
                for (uint8_t* p = target + n; p < std::end(to); ++p)
                    ASSERT_EQ(*p, 0xA5) << "after, at " << (p - target - n);
            }
        }
    }
}
