#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace Kesto::DataStorage {

// One 64 x 64 tile of a channel: the element buffer and its counts. Internal to the
// storage; channels and the uniform-tile cache hold owner references, accessors hold
// reader or writer counts.
//
// The three counts live in one atomic word, so that exactly one operation sees the
// total reach zero and frees the tile, whichever count it drops.
class Tile {
public:
    static constexpr int kSide = 64;
    static constexpr int kElements = kSide * kSide;

    enum State : int { Plain = 0, Uniform = 1, MaybeUniform = 2 };

    // A tile with uninitialised elements, holding the given counts.
    static Tile *create(int elementSize, unsigned owners, unsigned writers = 0);

    // Throws std::bad_alloc when a test has asked for this allocation of the storage to
    // fail (failAllocationForTesting); called before each tile and each cache entry.
    static void allocationSeam();

    unsigned owners() const { return field(counts_.load(std::memory_order_acquire), kOwnerShift); }
    unsigned writers() const { return field(counts_.load(std::memory_order_acquire), kWriterShift); }

    void addOwners(unsigned n = 1) { counts_.fetch_add(std::uint64_t(n) << kOwnerShift, std::memory_order_relaxed); }
    void addReader() { counts_.fetch_add(std::uint64_t(1) << kReaderShift, std::memory_order_relaxed); }
    void addWriter() { counts_.fetch_add(std::uint64_t(1) << kWriterShift, std::memory_order_relaxed); }
    void dropOwner() { drop(kOwnerShift); }
    void dropReader() { drop(kReaderShift); }
    void dropWriter() { drop(kWriterShift); }

    int elementSize() const { return elementSize_; }
    unsigned char *data() const { return data_; }
    std::size_t bytes() const { return std::size_t(kElements) * std::size_t(elementSize_); }

    int state() const { return state_.load(std::memory_order_acquire); }
    void setState(int s) { state_.store(s, std::memory_order_release); }

    // The value of a uniform tile, elementSize bytes.
    void readValue(void *out) const;
    // Marks the tile uniform, keeping the value for sizes up to 4 bytes.
    void markUniform(const void *value);

    // Whether all 4096 elements are bitwise equal.
    bool isAllEqual() const;
    // Whether every element of the top-left w x h part equals element (0, 0).
    bool isPartEqual(int w, int h) const;
    // The cheap test of a sampling writer: the first and the last m elements, with
    // m = max(64 / size, 3), all equal.
    bool samplesEqual() const;

    bool holdsValue(const void *value) const;

private:
    // Owners: every slot of every channel may refer to one zero tile, so they get 32
    // bits; readers and writers are accessors pinned at one moment, 16 bits each.
    static constexpr int kOwnerShift = 0;
    static constexpr int kReaderShift = 32;
    static constexpr int kWriterShift = 48;

    static unsigned field(std::uint64_t word, int shift)
    {
        const std::uint64_t mask = shift == kOwnerShift ? 0xFFFFFFFFu : 0xFFFFu;
        return unsigned((word >> shift) & mask);
    }

    Tile(int elementSize, unsigned char *data, std::uint64_t counts);
    ~Tile() = default;

    void drop(int shift)
    {
        const std::uint64_t one = std::uint64_t(1) << shift;
        if (counts_.fetch_sub(one, std::memory_order_acq_rel) == one)
            destroy();
    }
    void destroy();

    std::atomic<std::uint64_t> counts_;
    std::atomic<std::uint32_t> uniformValue_{0};
    unsigned char *data_;
    std::atomic<int> state_{Plain};
    int elementSize_;
};

} // namespace Kesto::DataStorage
