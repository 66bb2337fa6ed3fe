#pragma once

// Edge-preserving sharpen of the effect: unsharp masks whose blurred base is a guided
// filter of the image, guided by its luminance.
//
// The buffer-level functions below work on row-major W x H float images; the guided
// filter keeps its intermediate images in the work area.

#include "imaging/kernel/Geometry.h"

#include <cstddef>

namespace Kesto {

namespace DataStorage {
class DataChannel;
class PixelPlane;
} // namespace DataStorage

class WorkArea;

// Writes the sharpened red, green and blue (and any other channel among ids 1 to 12 that
// dst has) of src's rectangle (topLeft, bottomRight), clipped to src, into dst at (0, 0);
// 8-bit samples become [0, 1] floats on the way. radius in pixels, amount 0 to 10,
// colourBoost 0 to 10 (0: no colour boost). dst's channels must be float. Throws
// std::invalid_argument for a non-finite radius, amount or boost.
void sharpen(WorkArea &wa, const DataStorage::PixelPlane &src, DataStorage::PixelPlane &dst,
             Point topLeft, Point bottomRight, float radius, float amount, float colourBoost);

// Sharpens the plane's float channels among ids 1 to 12 in place at a fixed small scale
// (guided filter radius 3, eps 0.01). Throws std::invalid_argument for a non-finite amount.
void fineDetail(WorkArea &wa, DataStorage::PixelPlane &plane, float amount);

// Makes y a channel of the plane's size and common element type (float when the plane's
// types differ) and fills it with the luminance of the plane's red, green and blue.
void computeLuminance(const DataStorage::PixelPlane &plane, DataStorage::DataChannel &y);

// For every channel of out among ids 1 to 12, lowest first, writes the guided filter of
// src's channel of the same id (guided by guide) into it. guide, src and out must have one
// size, else std::invalid_argument is thrown before anything is read; so is it for eps <= 0
// or not finite. A radius of 0 or less copies those channels of src into out.
void guidedFilter(WorkArea &wa, const DataStorage::DataChannel &guide,
                  const DataStorage::PixelPlane &src, DataStorage::PixelPlane &out, int radius,
                  float eps);

// y = 0.299 R + 0.587 G + 0.114 B for count samples.
void computeLuminance(const float *red, const float *green, const float *blue, float *y,
                      std::size_t count);

// Guided filter, split so that several channels share one guide:
// guidedFilterPrepare reads the guide into squareA and leaves its box mean in squareB and
// its variance plus eps in squareC (the squares must hold width x height floats; smaller
// ones are grown). guidedFilterChannel then filters the channel held in bufferTemp and
// leaves the result, clamped to [0, 1], in bufferTemp; it overwrites bufferIn and
// bufferOut. The box means use windows of (2 radius + 1)^2 pixels clipped to the image.
// radius must be at least 1 and eps positive and finite (the callers check).
void guidedFilterPrepare(WorkArea &wa, int width, int height, const float *guide, int radius,
                         float eps);
void guidedFilterChannel(WorkArea &wa, int width, int height, int radius);

// The guided filter of several channels with one guide, band by band: out[c] = the guided
// filter of src[c] (radius at least 1, eps positive and finite). Each band of rows takes
// its coefficients from box sums that start afresh r rows above it, and those from sums
// 2 r rows above, so nothing but the guide, the sources and a few bands of scratch per
// thread (the work area's bandScratch) is needed. The bands are fixed, so the result does
// not depend on the thread count; it can differ from whole-frame sums in the last bit of
// a rare sample. out must not overlap guide or any src.
void guidedFilterBands(WorkArea &wa, int width, int height, const float *guide,
                       const float *const *src, float *const *out, int channels, int radius,
                       float eps);

// The unsharp mask of three planes over their guided filters, in place: each plane becomes
// what unsharpSpan (boost 0) or sharpenColourSpan (the three planes together) gives with
// base = guidedFilterBands of the plane by guide, bit for bit, without a base plane. The
// bands are those of guidedFilterBands; each worker keeps a few rows of every band's
// neighbours aside until they have been read, so the result does not depend on the thread
// count. guide must not overlap the planes.
void guidedSharpenInPlace(WorkArea &wa, int width, int height, const float *guide,
                          float *const planes[3], int radius, float eps, float amount,
                          float boost);

// Both steps for one channel: out = the guided filter of src guided by guide. out may be
// src. A radius below 1 copies src. Throws std::invalid_argument for eps <= 0 or not
// finite.
void guidedFilter(WorkArea &wa, int width, int height, const float *guide, const float *src,
                  float *out, int radius, float eps);

// Box-mean radius of the sharpen step for a radius r in pixels: int(3 r + 0.5), at least
// 1 when that is below 2.
int sharpenBoxRadius(float r);

// v = clamp(v + (v - base) * amount, 0, 1) for count samples.
void unsharpSpan(float *v, const float *base, std::size_t count, float amount);

// The colour-boosting sharpen of count pixels: the luminance is pushed away from the base
// by amount and the chroma by boost, then the saturation is raised in HSL. boost must not
// be 0 (that case is unsharpSpan on each channel).
void sharpenColourSpan(float *red, float *green, float *blue, const float *baseRed,
                       const float *baseGreen, const float *baseBlue, std::size_t count,
                       float amount, float boost);

namespace detail {
// Rows per block and columns per strip of the guided filter's parallel box means.
constexpr int kGuidedBlockRows = 64;
// Rows of a band of guidedFilterBands: at least kGuidedBandRows and four radii.
constexpr int kGuidedBandRows = 64;
int guidedBandRows(int radius);
} // namespace detail

} // namespace Kesto
