// In-place radix-2 Fourier transforms of float series, with twiddle factors advanced by a float
// recurrence (two sines per stage). Position p of the series is data[p - 1].
#pragma once

// The longest transform: the smoothing work area of 32768 reals, 16384 complex values.
constexpr int kMaxFftCount = 16384;

// Transforms `count` complex values stored as (real, imaginary) pairs in data[0 .. 2 * count - 1].
// Sign +1 gives sum over p of z(p) e^(+2 pi i p k / count), sign -1 the same with the negative
// exponent; neither is scaled. count is a power of two, at most kMaxFftCount. The twiddle factors
// of each stage are made once by their recurrence and kept for later calls.
void complexFft(float* data, int count, int sign);

// Sign +1: transforms the 2 * count reals in data[0 .. 2 * count - 1] into their packed spectrum:
// data[0] the real term of frequency 0, data[1] the real term of frequency `count`, and
// data[2k], data[2k + 1] the real and imaginary parts of frequency k, for k = 1 .. count - 1,
// frequency k being sum over p of x(p) e^(+2 pi i p k / (2 count)). Sign -1 takes such a packed
// spectrum back to count times the real series. count is a power of two, at most kMaxFftCount.
void realFft(float* data, int count, int sign);
