/*
 * Runs a bank of damped rotations, one complex state per mode, and times it to give a cost per
 * mode and sample. The constructor fills the coefficient arrays once; rendering then changes only
 * re and im, so each call continues the ringing of the last. Both builds share one loop, and the
 * timing goes through the same render call a benchmark uses.
 */
#include "ReferenceKernel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace velk::bench
{

namespace
{
// The body must inline into its caller: only then is it compiled for that caller's instruction
// set, AVX2 in renderWide.
template <int variant>
__attribute__ ((always_inline)) inline void renderBank (ReferenceBank& b, const float* in, float* out, int n) noexcept
{
    float* __restrict re = b.re.data();
    float* __restrict im = b.im.data();
    const float* __restrict c = b.c.data();
    const float* __restrict s = b.s.data();
    const float* __restrict g = b.gain.data();
    const int groups = (int) b.re.size() / ReferenceBank::lanes;
    for (int t = 0; t < n; ++t)
    {
        const float x = in[t];
        // Eight separate partial sums let the inner loop vectorise without reordering float
        // additions.
        float lane[ReferenceBank::lanes] {};
        for (int k = 0; k < groups; ++k)
            for (int l = 0; l < ReferenceBank::lanes; ++l)
            {
                const int j = k * ReferenceBank::lanes + l;
                const float r = re[j], i = im[j];
                const float nextRe = c[j] * r - s[j] * i + g[j] * x;
                const float nextIm = s[j] * r + c[j] * i;
                re[j] = nextRe;
                im[j] = nextIm;
                lane[l] += nextIm;
            }
        float sum = 0.0f;
        for (float v : lane)
            sum += v;
        out[t] = sum;
    }
}

void renderBaseline (ReferenceBank& b, const float* in, float* out, int n) noexcept { renderBank<0> (b, in, out, n); }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__ ((target ("avx2"))) void renderWide (ReferenceBank& b, const float* in, float* out, int n) noexcept
{
    renderBank<1> (b, in, out, n);
}
bool wide()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#else
void renderWide (ReferenceBank& b, const float* in, float* out, int n) noexcept { renderBank<1> (b, in, out, n); }
bool wide() { return false; }
#endif

double threadSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1e-9 * (double) ts.tv_nsec;
}
} // namespace

ReferenceBank::ReferenceBank (int modeCount, double sampleRate) : modes (modeCount)
{
    // Rounds up to whole groups, 20 modes to 24. The extra entries keep zero coefficients and
    // gain, so they add nothing to the sum.
    const int padded = (modeCount + lanes - 1) / lanes * lanes;
    c.assign ((size_t) padded, 0.0f);
    s.assign ((size_t) padded, 0.0f);
    re.assign ((size_t) padded, 0.0f);
    im.assign ((size_t) padded, 0.0f);
    gain.assign ((size_t) padded, 0.0f);
    for (int j = 0; j < modeCount; ++j)
    {
        // Mode 33 is body 1, i 1: 83 Hz times 1.741, about 144.5 Hz. The cap below keeps high
        // modes under Nyquist.
        const int body = j / 32, i = j % 32;
        const double ratio = 1.0 + i * 0.73 + 0.011 * i * i;
        const double hz = std::min ((70.0 + 13.0 * (body % 8)) * ratio, 0.45 * sampleRate);
        const double decay = 8.0 / (1.0 + 0.05 * i);
        // Per-sample radius that brings the amplitude to a thousandth after `decay` seconds; below
        // 1, so the mode dies away.
        const double r = std::exp (-6.9078 / (decay * sampleRate));
        const double w = 2.0 * 3.14159265358979 * hz / sampleRate;
        c[(size_t) j] = (float) (r * std::cos (w));
        s[(size_t) j] = (float) (r * std::sin (w));
        gain[(size_t) j] = (float) (0.16 / (1.0 + 0.3 * i) / 8.0);
    }
}

void ReferenceBank::render (const float* in, float* out, int n) noexcept
{
    static const bool useWide = wide();
    if (useWide)
        renderWide (*this, in, out, n);
    else
        renderBaseline (*this, in, out, n);
}

double ReferenceBank::nanosecondsPerModeSample (int samples, int runs)
{
    std::vector<float> in ((size_t) samples), out ((size_t) samples);
    unsigned state = 12345;
    for (int t = 0; t < samples; ++t)
    {
        state = state * 1664525u + 1013904223u;
        // An impulse every 4800 samples plus noise within 0.0005 keeps the modes driven
        // throughout.
        in[(size_t) t] = (t % 4800 == 0 ? 1.0f : 0.0f) + 1e-3f * ((float) (state >> 8) / 16777216.0f - 0.5f);
    }
    double best = 1e30;
    for (int run = 0; run < runs; ++run)
    {
        const double start = threadSeconds();
        for (int offset = 0; offset < samples; offset += 512)
            render (in.data() + offset, out.data() + offset, std::min (512, samples - offset));
        // Interruptions only add time, so the shortest run is kept.
        best = std::min (best, threadSeconds() - start);
        // Zero marks a failed measurement; BM_WorstCase then leaves out its ratio.
        if (! std::isfinite (out.back()))
            return 0.0;
    }
    return best * 1e9 / ((double) samples * modes);
}

} // namespace velk::bench
