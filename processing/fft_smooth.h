// Low-pass smoothing of a float series in the Fourier domain: the straight line through the end
// values is taken out, the rest padded with zeros to a power of two, transformed, tapered by a
// parabola that reaches zero at the frequency whose period is the width, transformed back, and
// the line put back.
#pragma once

#include <cstdint>

// The largest padded length the transforms run on. A full slot of 16000 points needs 32768 for
// widths from 193 to 8384; wider paddings keep so few frequencies that they are summed directly.
constexpr int kSmoothAreaSize = 32768;

// The padded length for `count` values at `width` samples: the smallest power of two of at least
// 2 and not below count + trunc(2 width + 0.5). width is finite, 0 .. 2^31.
std::int64_t smoothPaddedLength(int count, float width);

// Smooths data[0 .. count - 1] in place at `width` samples (finite, 0 .. 2^31; the buttons give
// 2 or more). Uses data[count .. m - 1] as scratch, m being smoothPaddedLength, when m is at most
// kSmoothAreaSize; a longer padding touches only the count values. count is 0 .. 16000; fewer
// than two values are left unchanged. Allocates nothing.
void fftSmooth(float* data, int count, float width);
