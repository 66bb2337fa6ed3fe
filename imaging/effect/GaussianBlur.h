#pragma once

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesto {

// A rectangle of pixels, right and bottom exclusive.
struct BlurRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Extended-box parameters for both axes. One pass convolves with
// h * box(g - 1) + (1 - h) * box(g + 1), normalised: the 2r - 1 central taps weigh
// centreWeight, the two end taps outerBoxWeight; n passes have variance sigma^2.
struct BoxBlurParams
{
    struct Axis
    {
        int radius = 0;
        int passes = 0;
        float innerBoxWeight = 0.0f;
        float outerBoxWeight = 0.0f;
        float centreWeight = 0.0f;
        bool skip = true;
    };

    BoxBlurParams(int passes, float sigmaX, float sigmaY);

    // An axis whose |sigma| is at most 1e-6 (or not finite) is skipped; |sigma| is capped
    // at 1e6 so the box sizes stay within int.
    static void init(Axis &axis, int passes, float sigma);

    Axis x;
    Axis y;
};

// Optional progress and cancel object of the engine. Everything except the cancel flag
// changes under the mutex; the flag is read on every block without it.
class Progress
{
public:
    Progress() = default;
    virtual ~Progress() = default;
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Called by the engine after every finished block.
    virtual void notify() { }

    void pushRange();
    void popRange();
    void startStep(double share);
    void setTotal(int total);
    void advance(int count = 1);

    void cancel() { m_flags.fetch_or(1); }
    bool isCancelled() const { return (m_flags.load() & 1) != 0; }
    void setDisabled(bool disabled);

    int depth() const;
    // Finished part of the current range, in [0, 1].
    double fraction() const;

private:
    struct Saved
    {
        int total;
        double base;
        double share;
        double scale;
    };

    void foldStep();

    mutable QMutex m_mutex;
    std::atomic<std::uint8_t> m_flags {0};
    bool m_disabled = false;
    int m_total = 0;
    int m_done = 0;
    double m_base = 0.0;
    double m_share = 1.0;
    double m_scale = 1.0;
    std::vector<Saved> m_stack;
};

// Scratch of the engine for one image size: three strips of 64 x L floats, L the longer
// side rounded up to a multiple of 4.
struct BlurWorkspace
{
    void init(int width, int height, const BlurRect &rect);
    void release();

    int width = 0;
    int height = 0;
    BlurRect rect;
    int stripLines = 0;
    std::vector<float> strips[3];
};

// Separable Gaussian of an interleaved float image (channels floats per pixel, strides in
// pixels) into dst inside rect, by three extended-box passes per axis. A channel whose
// enabled byte is 0 is copied. temp holds width x height floats (allocated for the call
// when null). weightChannel in [0, channels) with channels > 1 turns on the weighted mode;
// any other value means unweighted. Returns when done or cancelled.
void gaussianBlurFloat(const float *src, int srcStride, float *dst, int dstStride, int channels,
                       const std::uint8_t *enabled, float sigmaX, float sigmaY, float *temp,
                       BlurWorkspace &workspace, const BlurRect &rect, int width, int height,
                       Progress *progress, bool clampOutput, int weightChannel);

// CPUID leaf 1 reports SSE (EDX bit 25).
bool cpuHasSSE();

// Test seams: only tests call these.

// Makes the engine take its scalar path even where SSE is available.
void setForceScalarBlurForTesting(bool force);

} // namespace Kesto
