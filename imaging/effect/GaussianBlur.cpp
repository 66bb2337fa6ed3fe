/*
 * Approximates a Gaussian blur of interleaved float channels by running box filters several times
 * along each axis. gaussianBlurFloat finds the area that can influence the requested rectangle and
 * sends the channels through blurRegion one at a time. That blurs down the rows into a transposed
 * temp buffer, then along the rows into the destination, both through blurAxis, which works on
 * bands of columns copied into the strips of BlurWorkspace. A weight channel, if there is one, is
 * prepared first, because the other channels are divided by it, and written last. Progress counts
 * the work in nested ranges.
 */
#include "imaging/effect/GaussianBlur.h"

#include "imaging/datastorage/CpuFeatures.h"

#include <QDebug>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Kesto {

namespace {

// A multiple of four, so that the SSE loops can round a narrow band's width up and still stay
// inside a strip line and inside sums.
constexpr int kBand = 64; // columns per band, lanes per strip line
constexpr int kBlock = 64; // lines between cancel checks and progress notifications
constexpr int kPasses = 3;

// Read once at the start of a blur, so a change made meanwhile does not switch a running blur to
// the other path.
std::atomic<bool> s_forceScalar {false};

// A 2-D view of one channel: element (line, column) is at base[line * lineStride +
// column * columnStride].
struct View
{
    float *base = nullptr;
    // Strides count floats. Swapping the two gives the transposed view of the same memory, which
    // is how blurAxis serves both directions.
    std::ptrdiff_t lineStride = 0;
    std::ptrdiff_t columnStride = 0;

    float &at(int line, int column) const
    {
        return base[line * lineStride + column * columnStride];
    }
};

// One blur direction of one channel, in coordinates relative to the processing area. The views it
// points to are borrowed and must outlive the blurAxis call.
struct AxisJob
{
    const BoxBlurParams::Axis *params;
    int lines;
    int columns;
    View source;
    const View *sourceWeight; // weighted mode: multiply on load
    View target;
    const View *dividingWeight; // weighted mode: divide on store
    // Half-open ranges of what is written. The rest of the area is still loaded and blurred,
    // because samples outside feed the ones inside.
    int storeLineBegin, storeLineEnd;
    int storeColumnBegin, storeColumnEnd;
    bool clampOutput;
};

bool cancelled(const Progress *progress)
{
    return progress && progress->isCancelled();
}

// A nested progress range, popped however the scope is left (cancel returns early).
class ProgressRange
{
public:
    explicit ProgressRange(Progress *progress)
        : m_progress(progress)
    {
        if (m_progress)
            m_progress->pushRange();
    }
    ~ProgressRange()
    {
        if (m_progress)
            m_progress->popRange();
    }
    ProgressRange(const ProgressRange &) = delete;
    ProgressRange &operator=(const ProgressRange &) = delete;

private:
    Progress *m_progress;
};

void loadBand(const AxisJob &job, int band0, int bandWidth, float *strip)
{
    for (int l = 0; l < job.lines; ++l) {
        // Rows are kBand floats apart even when the last band is narrower, so the strip layout
        // does not depend on bandWidth.
        float *row = strip + std::ptrdiff_t(l) * kBand;
        for (int k = 0; k < bandWidth; ++k) {
            float v = job.source.at(l, band0 + k);
            // Samples without weight drop out of the sum here, so their colour does not spread
            // once storeBand divides. Values 1 and 0.2 with weights 1 and 0, averaged equally,
            // give 0.5 / 0.5 = 1 instead of 0.6.
            if (job.sourceWeight)
                v *= job.sourceWeight->at(l, band0 + k);
            row[k] = v;
        }
    }
}

// Writes a finished strip into the target, which holds the lines as columns and the other
// way round.
void storeBand(const AxisJob &job, int band0, int bandWidth, const float *strip)
{
    // The stored columns seen from this band: for columns 10 to 100, the band at 0 stores lanes 10
    // to 63 and the band at 64 stores lanes 0 to 35.
    const int k0 = std::max(job.storeColumnBegin - band0, 0);
    const int k1 = std::min(job.storeColumnEnd - band0, bandWidth);
    for (int l = job.storeLineBegin; l < job.storeLineEnd; ++l) {
        const float *row = strip + std::ptrdiff_t(l) * kBand;
        for (int k = k0; k < k1; ++k) {
            float v = row[k];
            if (job.dividingWeight) {
                const float w = job.dividingWeight->at(l, band0 + k);
                // Where almost no weight arrives, the division would give infinity or magnified
                // rounding noise, so the undivided sum is stored.
                if (std::fabs(w) > 1e-6f)
                    v /= w;
            }
            if (job.clampOutput)
                v = std::min(std::max(v, 0.0f), 1.0f);
            job.target.at(l, band0 + k) = v;
        }
    }
}

// A skipped axis still has to turn the band round for the next axis.
void transposeStrip(const AxisJob &job, int band0, int bandWidth, const float *strip)
{
    storeBand(job, band0, bandWidth, strip);
}

// Weights of one pass: the 2r - 1 inner samples count wc each and the two at distance r count w2
// each, 1 in total. w1 is the inner box's own weight.
struct PassCoefficients
{
    int r;
    float w1, w2, wc, start;
};

inline int clampLine(int i, int lines)
{
    // Repeats the first and last line outwards, which also keeps reads inside the strip when the
    // radius exceeds its length.
    return std::min(std::max(i, 0), lines - 1);
}

// The four lines one step of the recurrence reads, clamped to the strip.
struct StepLines
{
    StepLines(const float *in, int i, int lines, int r)
        : enter(in + std::ptrdiff_t(clampLine(i + r, lines)) * kBand)
        , leave(in + std::ptrdiff_t(clampLine(i - r - 1, lines)) * kBand)
        , enterInner(in + std::ptrdiff_t(clampLine(i + r - 1, lines)) * kBand)
        , leaveInner(in + std::ptrdiff_t(clampLine(i - r, lines)) * kBand)
    {
    }
    const float *enter;
    const float *leave;
    const float *enterInner;
    const float *leaveInner;
};

// Updates each lane's running sum and writes it out as the blurred sample. sums carries the state
// between calls, so blocks must follow one another without gaps after the start function. in and
// out must be different strips, since lines behind i are read again.
void passScalar(const float *in, float *out, int lines, int width, const PassCoefficients &c,
                int lineBegin, int lineEnd, float *sums)
{
    for (int i = lineBegin; i < lineEnd; ++i) {
        const StepLines l(in, i, lines, c.r);
        const float *enter = l.enter, *leave = l.leave;
        const float *enterInner = l.enterInner, *leaveInner = l.leaveInner;
        float *o = out + std::ptrdiff_t(i) * kBand;
        for (int k = 0; k < width; ++k) {
            float s = sums[k];
            s = s + c.w2 * (enter[k] - leave[k]);
            s = s + c.w1 * (enterInner[k] - leaveInner[k]);
            sums[k] = s;
            o[k] = s;
        }
    }
}

// Does the operations of passScalar in the same order, four lanes at a time. width must be a
// multiple of four; the loads are unaligned because a strip need not begin on a 16-byte boundary.
void passSSE(const float *in, float *out, int lines, int width, const PassCoefficients &c,
             int lineBegin, int lineEnd, float *sums)
{
    const __m128 w1 = _mm_set1_ps(c.w1);
    const __m128 w2 = _mm_set1_ps(c.w2);
    for (int i = lineBegin; i < lineEnd; ++i) {
        const StepLines l(in, i, lines, c.r);
        const float *enter = l.enter, *leave = l.leave;
        const float *enterInner = l.enterInner, *leaveInner = l.leaveInner;
        float *o = out + std::ptrdiff_t(i) * kBand;
        for (int k = 0; k < width; k += 4) {
            __m128 s = _mm_loadu_ps(sums + k);
            s = _mm_add_ps(
                s, _mm_mul_ps(w2, _mm_sub_ps(_mm_loadu_ps(enter + k), _mm_loadu_ps(leave + k))));
            s = _mm_add_ps(
                s,
                _mm_mul_ps(w1,
                           _mm_sub_ps(_mm_loadu_ps(enterInner + k), _mm_loadu_ps(leaveInner + k))));
            _mm_storeu_ps(sums + k, s);
            _mm_storeu_ps(o + k, s);
        }
    }
}

// Running sum at position -1: the border sample stands in for everything above line 0.
void startScalar(const float *in, int lines, int width, const PassCoefficients &c, float *sums)
{
    for (int k = 0; k < width; ++k) {
        float central = 0.0f;
        for (int j = 0; j <= c.r - 2; ++j)
            central = central + in[std::ptrdiff_t(clampLine(j, lines)) * kBand + k];
        float s = c.start * in[k];
        s = s + c.wc * central;
        // Line r - 1 is the far edge of the outer box and lies outside the inner one, so it gets
        // the outer weight alone.
        s = s + c.w2 * in[std::ptrdiff_t(clampLine(c.r - 1, lines)) * kBand + k];
        sums[k] = s;
    }
}

void startSSE(const float *in, int lines, int width, const PassCoefficients &c, float *sums)
{
    const __m128 start = _mm_set1_ps(c.start);
    const __m128 wc = _mm_set1_ps(c.wc);
    const __m128 w2 = _mm_set1_ps(c.w2);
    for (int k = 0; k < width; k += 4) {
        __m128 central = _mm_setzero_ps();
        for (int j = 0; j <= c.r - 2; ++j)
            central = _mm_add_ps(
                central, _mm_loadu_ps(in + std::ptrdiff_t(clampLine(j, lines)) * kBand + k));
        __m128 s = _mm_mul_ps(start, _mm_loadu_ps(in + k));
        s = _mm_add_ps(s, _mm_mul_ps(wc, central));
        s = _mm_add_ps(
            s,
            _mm_mul_ps(w2,
                       _mm_loadu_ps(in + std::ptrdiff_t(clampLine(c.r - 1, lines)) * kBand + k)));
        _mm_storeu_ps(sums + k, s);
    }
}

// Blurs one axis, seen so that the blurred direction runs down the lines. Returns false
// when cancelled.
bool blurAxis(const AxisJob &job, BlurWorkspace &ws, Progress *progress, bool useSSE)
{
    if (cancelled(progress))
        return false;
    const ProgressRange range(progress);
    // Progress counts one unit per block of each band: 300 columns by 200 lines give 5 * 4 = 20
    // units. Passes are not counted separately; the last one advances.
    const int bands = (job.columns + kBand - 1) / kBand;
    const int blocks = (job.lines + kBlock - 1) / kBlock;
    if (progress)
        progress->setTotal(bands * blocks);
    const BoxBlurParams::Axis &p = *job.params;
    PassCoefficients c {p.radius, p.innerBoxWeight, p.outerBoxWeight, p.centreWeight,
                        float(p.radius) * p.centreWeight + p.outerBoxWeight};
    alignas(16) float sums[kBand];

    for (int band0 = 0; band0 < job.columns; band0 += kBand) {
        const int bandWidth = std::min(kBand, job.columns - band0);
        // The SSE path runs whole groups of four; the extra lanes are never stored.
        const int laneWidth = useSSE ? (bandWidth + 3) & ~3 : bandWidth;
        float *in = ws.strips[0].data();
        loadBand(job, band0, bandWidth, in);
        if (p.skip) {
            transposeStrip(job, band0, bandWidth, in);
            // A skipped band is credited in full, otherwise the total would not be reached.
            if (progress)
                progress->advance(blocks);
            continue;
        }
        float *out = ws.strips[1].data();
        // The first pass goes from strip 0 to strip 1, then strips 1 and 2 take turns. After the
        // loop, in points at the last output, which is strip 1 after three passes.
        for (int pass = 0; pass < p.passes; ++pass) {
            if (useSSE)
                startSSE(in, job.lines, laneWidth, c, sums);
            else
                startScalar(in, job.lines, laneWidth, c, sums);
            for (int block = 0; block < job.lines; block += kBlock) {
                const int blockEnd = std::min(block + kBlock, job.lines);
                if (useSSE)
                    passSSE(in, out, job.lines, laneWidth, c, block, blockEnd, sums);
                else
                    passScalar(in, out, job.lines, laneWidth, c, block, blockEnd, sums);
                // Comes before the band is stored, so a cancelled band writes nothing, while bands
                // finished earlier stay in the target.
                if (cancelled(progress))
                    return false;
                if (progress) {
                    if (pass + 1 == p.passes)
                        progress->advance();
                    progress->notify();
                }
            }
            in = out;
            out = (out == ws.strips[1].data()) ? ws.strips[2].data() : ws.strips[1].data();
        }
        storeBand(job, band0, bandWidth, in);
    }
    return true;
}

struct Area
{
    int x0, y0, x1, y1;
};

// rect grown by the reach of all passes, clipped, then widened to whole 64-pixel blocks.
Area processingArea(const BlurRect &rect, const BoxBlurParams &params, int width, int height)
{
    // Each pass looks r samples to either side, so together they reach passes * r. The 64-bit type
    // keeps the sums below from overflowing.
    const std::int64_t gx = params.x.skip ? 0 : std::int64_t(params.x.passes) * params.x.radius;
    const std::int64_t gy = params.y.skip ? 0 : std::int64_t(params.y.passes) * params.y.radius;
    auto clip = [](std::int64_t v, int hi) {
        return int(std::min<std::int64_t>(std::max<std::int64_t>(v, 0), hi));
    };
    Area a {clip(rect.left - gx, width), clip(rect.top - gy, height), clip(rect.right + gx, width),
            clip(rect.bottom + gy, height)};
    // For a rect from 100 to 200 and a reach of 18, the range 82 to 218 becomes 64 to 256, cut off
    // at the image width.
    a.x0 = a.x0 / kBand * kBand;
    a.y0 = a.y0 / kBand * kBand;
    a.x1 = std::min((a.x1 + kBand - 1) / kBand * kBand, width);
    a.y1 = std::min((a.y1 + kBand - 1) / kBand * kBand, height);
    return a;
}

// The views of one channel in image coordinates; blurRegion moves them to the corner of the area.
// The two weights are set together for a weighted channel and both null for the weight itself.
struct ChannelJob
{
    View source; // the channel in src, at (0, 0) of the image
    const View *sourceWeight; // weight channel of src, or null
    View target; // the channel in dst
    const View *blurredWeight; // blurred weight, or null
    bool clampOutput;
};

// Runs both axes for one channel. Y has read the whole source area into temp before X writes
// anything, which lets source and target be the same channel. temp must hold at least the area's
// width times height in floats.
void blurRegion(const ChannelJob &ch, const BoxBlurParams &params, const Area &a,
                const BlurRect &rect, float *temp, BlurWorkspace &ws, Progress *progress,
                bool useSSE)
{
    const int aw = a.x1 - a.x0;
    const int ah = a.y1 - a.y0;
    if (aw <= 0 || ah <= 0)
        return;
    const ProgressRange range(progress);

    auto shifted = [&](const View &v, int line0, int column0) {
        View s = v;
        s.base = &v.at(line0, column0);
        return s;
    };

    // Y: lines are rows, columns are x; the result goes into temp transposed.
    View source = shifted(ch.source, a.y0, a.x0);
    View sourceWeight;
    if (ch.sourceWeight)
        sourceWeight = shifted(*ch.sourceWeight, a.y0, a.x0);
    // Y stores the full area, because X needs the columns beside rect as input. Pixel (x, y) lands
    // at x * ah + y, so X loads each of its lines from consecutive floats. Division and clamping
    // have to wait for the second axis.
    AxisJob y {&params.y,
               ah,
               aw,
               source,
               ch.sourceWeight ? &sourceWeight : nullptr,
               View {temp, 1, ah},
               nullptr,
               0,
               ah,
               0,
               aw,
               false};
    if (cancelled(progress))
        return;
    if (progress)
        progress->startStep(0.5);
    if (!blurAxis(y, ws, progress, useSSE))
        return;

    // X: lines are x, columns are rows; back into dst, only inside rect.
    View target {&ch.target.at(a.y0, a.x0), ch.target.columnStride, ch.target.lineStride};
    View weight;
    if (ch.blurredWeight) {
        weight = shifted(*ch.blurredWeight, a.y0, a.x0);
        // The target is addressed with x as the line, so the weight must be turned the same way
        // for both to name the same pixel.
        std::swap(weight.lineStride, weight.columnStride);
    }
    AxisJob x {&params.x,
               aw,
               ah,
               View {temp, ah, 1},
               nullptr,
               target,
               ch.blurredWeight ? &weight : nullptr,
               std::max(rect.left - a.x0, 0),
               std::min(rect.right - a.x0, aw),
               std::max(rect.top - a.y0, 0),
               std::min(rect.bottom - a.y0, ah),
               ch.clampOutput};
    if (cancelled(progress))
        return;
    if (progress)
        progress->startStep(0.5);
    blurAxis(x, ws, progress, useSSE);
}

} // namespace

BoxBlurParams::BoxBlurParams(int passes, float sigmaX, float sigmaY)
{
    init(x, passes, sigmaX);
    init(y, passes, sigmaY);
}

void BoxBlurParams::init(Axis &axis, int passes, float sigma)
{
    axis = Axis {};
    axis.passes = passes;
    // A zero, tiny, infinite or NaN sigma leaves this axis unblurred.
    if (!std::isfinite(sigma) || std::fabs(sigma) <= 1e-6f) {
        axis.skip = true;
        return;
    }
    // The cap keeps the root of f within int: at 1e6 and three passes it is about 2000000.
    const float s = std::min(std::fabs(sigma), 1e6f);
    // A box of width w has a variance of (w * w - 1) / 12, and the variances of successive passes
    // add up, so f is the square of the width that yields sigma after all passes.
    const float f = 12.0f * s * s / float(passes) + 1.0f;
    int g = int(std::sqrt(f));
    // Made even so that g - 1 and g + 1 are the odd widths on either side of the ideal one, which
    // keeps h between 0 and 1.
    g = g + (g & 1);
    const float outer = float(g + 1) * float(g + 1);
    const float inner = float(g - 1) * float(g - 1);
    // The share of the narrower box. Sigma 6 in three passes gives f = 145 and g = 12, so h = (169
    // - 145) / (169 - 121) = 0.5, with radius 6 and box weights 0.5 / 11 and 0.5 / 13.
    const float h = (outer - f) / (outer - inner);
    axis.radius = g / 2;
    axis.innerBoxWeight = h / float(g - 1);
    axis.outerBoxWeight = (1.0f - h) / float(g + 1);
    axis.centreWeight = axis.innerBoxWeight + axis.outerBoxWeight;
    axis.skip = false;
}

// Moves the finished part of the current step into m_base. The caller holds m_mutex and must reset
// m_done afterwards, or the same work would count twice.
void Progress::foldStep()
{
    if (m_done > 0 && m_total > 0)
        m_base += std::min(1.0, double(m_done) / double(m_total)) * m_share;
}

// Saves the current step and opens a fresh range from 0 to 1 that stands for that step's share.
// Each push needs a matching popRange.
void Progress::pushRange()
{
    QMutexLocker lock(&m_mutex);
    if (m_disabled)
        return;
    foldStep();
    m_stack.push_back({m_total, m_base, m_share, m_scale});
    m_scale *= m_share;
    m_base = 0.0;
    m_share = 1.0;
    m_done = 0;
}

void Progress::popRange()
{
    QMutexLocker lock(&m_mutex);
    if (m_disabled || m_stack.empty())
        return;
    const Saved saved = m_stack.back();
    m_stack.pop_back();
    m_total = saved.total;
    m_share = saved.share;
    m_scale = saved.scale;
    // The step that held the nested range now counts as complete, even after a cancel: base 0.5
    // and share 0.25 give 0.75.
    m_base = saved.base + saved.share;
    // A nested range that filled its parent completely sets the parent back to 0, leaving room for
    // another one.
    if (m_base == 1.0 && saved.share == 1.0)
        m_base = 0.0;
    m_done = 0;
}

void Progress::startStep(double share)
{
    QMutexLocker lock(&m_mutex);
    if (m_disabled)
        return;
    foldStep();
    m_done = 0;
    // Trims a share that would run past 1: at base 0.75, a share of 0.5 becomes 0.25.
    m_share = (m_base + share > 1.0) ? 1.0 - m_base : share;
}

void Progress::setTotal(int total)
{
    QMutexLocker lock(&m_mutex);
    m_total = total;
    m_done = 0;
}

void Progress::advance(int count)
{
    QMutexLocker lock(&m_mutex);
    m_done += count;
}

// While disabled, ranges and steps are ignored, though setTotal and advance still count. Change it
// only with no range open, because a push and its pop must see the same state.
void Progress::setDisabled(bool disabled)
{
    QMutexLocker lock(&m_mutex);
    m_disabled = disabled;
}

int Progress::depth() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_stack.size());
}

// Covers the innermost open range only, as m_scale is not applied. Base 0.5 with 3 of 6 units done
// in a step of share 0.5 gives 0.75.
double Progress::fraction() const
{
    QMutexLocker lock(&m_mutex);
    double f = m_base;
    if (m_done > 0 && m_total > 0)
        f += std::min(1.0, double(m_done) / double(m_total)) * m_share;
    return std::min(f, 1.0);
}

void BlurWorkspace::init(int w, int h, const BlurRect &r)
{
    width = w;
    height = h;
    rect = r;
    // Either side can supply the lines, so the longer one counts, rounded up to a multiple of
    // four: 1366 by 768 gives 1368.
    stripLines = (std::max(std::max(w, h), 1) + 3) & ~3;
    // Zero-filled because the SSE path also computes on lanes that loadBand has not written.
    for (std::vector<float> &strip : strips)
        strip.assign(std::size_t(kBand) * std::size_t(stripLines), 0.0f);
}

void BlurWorkspace::release()
{
    for (std::vector<float> &strip : strips) {
        strip.clear();
        strip.shrink_to_fit();
    }
    stripLines = 0;
}

bool cpuHasSSE()
{
    return DataStorage::cpuFeatures().sse;
}

void setForceScalarBlurForTesting(bool force)
{
    s_forceScalar.store(force);
}

void gaussianBlurFloat(const float *src, int srcStride, float *dst, int dstStride, int channels,
                       const std::uint8_t *enabled, float sigmaX, float sigmaY, float *temp,
                       BlurWorkspace &workspace, const BlurRect &rect, int width, int height,
                       Progress *progress, bool clampOutput, int weightChannel)
{
    if (width <= 0 || height <= 0 || channels <= 0 || !src || !dst || !enabled)
        return;
    if (srcStride < width || dstStride < width) {
        qWarning("gaussianBlurFloat(): row stride (%d, %d) below the width %d, nothing written",
                 srcStride, dstStride, width);
        return;
    }
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Needs no initial values, since the Y axis writes each cell that the X axis reads. A caller's
    // own temp must hold width * height floats.
    std::unique_ptr<float[]> ownTemp;
    if (!temp) {
        ownTemp.reset(new float[pixels]);
        temp = ownTemp.get();
    }
    const std::ptrdiff_t srcRow = std::ptrdiff_t(srcStride) * channels;
    const std::ptrdiff_t dstRow = std::ptrdiff_t(dstStride) * channels;
    // Written as negations so that NaN counts as no blur. This path copies the whole image,
    // whatever rect and enabled say, and does not clamp.
    if (!(sigmaX > 0.0f) && !(sigmaY > 0.0f)) {
        if (src != dst)
            for (int y = 0; y < height; ++y)
                std::memcpy(dst + y * dstRow, src + y * srcRow,
                            sizeof(float) * std::size_t(width) * channels);
        return;
    }

    const BoxBlurParams params(kPasses, sigmaX, sigmaY);
    BlurRect r {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                std::min(rect.bottom, height)};
    // A rectangle outside the image becomes empty instead of negative, and the blur then stores no
    // pixels.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    const Area area = processingArea(r, params, width, height);
    // release() leaves width and height as they were, so the strip size is tested too; otherwise a
    // released workspace would be used without memory.
    if (workspace.width != width || workspace.height != height
        || workspace.strips[0].size() < std::size_t(kBand) * std::max(width, height))
        workspace.init(width, height, r);
    const bool useSSE = cpuHasSSE() && !s_forceScalar.load();

    const ProgressRange range(progress);

    auto channelView = [](const float *base, std::ptrdiff_t row, int channels, int c) {
        return View {const_cast<float *>(base) + c, row, channels};
    };
    const bool weighted = weightChannel >= 0 && weightChannel < channels && channels > 1;
    std::vector<float> blurredWeight;
    View srcWeight, weightView;
    if (weighted) {
        blurredWeight.assign(pixels, 0.0f);
        weightView = View {blurredWeight.data(), width, 1};
        srcWeight = channelView(src, srcRow, channels, weightChannel);
        if (enabled[weightChannel]) {
            // Blurred without clamping, because the other channels must be divided by the raw
            // sums. The clamp is applied when the weight is written to dst.
            const ChannelJob job {srcWeight, nullptr, weightView, nullptr, false};
            const BlurRect whole {area.x0, area.y0, area.x1, area.y1};
            blurRegion(job, params, area, whole, temp, workspace, progress, useSSE);
        } else {
            for (int y = area.y0; y < area.y1; ++y)
                for (int x = area.x0; x < area.x1; ++x)
                    weightView.at(y, x) = srcWeight.at(y, x);
        }
    }

    // The weight channel is left out so that the shares handed out below add up to 1.
    int enabledCount = 0;
    for (int c = 0; c < channels; ++c)
        if (enabled[c] && !(weighted && c == weightChannel))
            ++enabledCount;

    for (int c = 0; c < channels; ++c) {
        if (weighted && c == weightChannel)
            continue;
        if (!enabled[c]) {
            if (src != dst) {
                const View from = channelView(src, srcRow, channels, c);
                const View to = channelView(dst, dstRow, channels, c);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        to.at(y, x) = from.at(y, x);
            }
            continue;
        }
        if (cancelled(progress))
            return;
        if (progress)
            progress->startStep(1.0 / enabledCount);
        const ChannelJob job {
            channelView(src, srcRow, channels, c), weighted ? &srcWeight : nullptr,
            channelView(dst, dstRow, channels, c), weighted ? &weightView : nullptr, clampOutput};
        blurRegion(job, params, area, r, temp, workspace, progress, useSSE);
    }

    // Waits until the end because, with src equal to dst, the original weight is still read while
    // the other channels load.
    if (weighted && !cancelled(progress)) {
        const View to = channelView(dst, dstRow, channels, weightChannel);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                float v = weightView.at(y, x);
                if (clampOutput)
                    v = std::min(std::max(v, 0.0f), 1.0f);
                to.at(y, x) = v;
            }
    }
}

} // namespace Kesto
