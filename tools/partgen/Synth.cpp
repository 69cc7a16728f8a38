#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace partgen
{

uint64_t Rng::next()
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Rng::uniform() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::uniform (double lo, double hi) { return lo + (hi - lo) * uniform(); }

double Rng::gauss()
{
    const double u = 1.0 - uniform();   // (0, 1]
    return std::sqrt (-2.0 * std::log (u)) * std::cos (2.0 * pi * uniform());
}

namespace
{

struct Builder
{
    double f0;
    const Material& material;
    const Strike& strike;
    Rng& rng;
    std::vector<Mode> modes;

    // A resonance of the object itself: excited by the striker, damped by the material.
    void add (double freq, double shape, double ringScale = 1.0, bool named = false)
    {
        if (freq <= 0.0 || freq > 0.45 * sampleRate)
            return;
        const double contact = 1.0 / std::sqrt (1.0 + std::pow (freq / strike.contactHz, 4.0));
        const double tilt = std::pow (freq / f0, -strike.tilt);
        const double ring = material.ringLow / (1.0 + std::pow (freq / material.knee, material.fall))
                          * ringScale * std::exp (material.spread * rng.gauss());
        modes.push_back ({ freq, shape * contact * tilt, std::clamp (ring, 0.02, 40.0), named });
    }

    // Slight mistuning of a real object away from its ideal series (never the named mode).
    double detune (double spread) { return std::exp (spread * rng.gauss()); }
};

// Free-free beam: far from the ends the mode shape is a cosine, near the ends it grows to 2.
double beamShape (double beta, int n, double x)
{
    const double sign = (n % 2 == 1) ? 1.0 : -1.0;
    return std::abs (std::sqrt (2.0) * std::cos (beta * x + pi / 4.0) + std::exp (-beta * x)
                     + sign * std::exp (-beta * (1.0 - x))) / 2.0;
}

double beamBeta (int n)
{
    static const double first[] = { 4.7300407, 7.8532046, 10.9956078, 14.1371655, 17.2787597 };
    return n <= 5 ? first[n - 1] : (2 * n + 1) * pi / 2.0;
}

void addBar (Builder& b, const Geometry& g, bool withTorsion)
{
    const double beta1 = beamBeta (1);
    for (int n = 1; n < 60; ++n)
    {
        const double ratio = std::pow (beamBeta (n) / beta1, 2.0);
        if (b.f0 * ratio > g.top)
            break;
        const double shape = beamShape (beamBeta (n), n, g.strikeX);
        b.add (b.f0 * ratio * (n == 1 ? 1.0 : b.detune (0.004)), shape, 1.0, n == 1);
        // Bending across the other plane: a stiffer section, reached by an oblique strike.
        if (g.aspect != 1.0)
            b.add (b.f0 * ratio * g.aspect * b.detune (0.004), 0.3 * shape);
    }
    if (withTorsion && g.extra > 0.0)
        for (int n = 1; b.f0 * g.extra * n <= g.top; ++n)
            b.add (b.f0 * g.extra * n * b.detune (0.003), 0.02 + 0.12 * std::abs (std::cos (n * pi * g.strikeX)));
}

// Ring of n waves round a thin shell: f ~ n (n^2 - 1) / sqrt(n^2 + 1).
double ringBending (int n)
{
    const double nn = n;
    return nn * (nn * nn - 1.0) / std::sqrt (nn * nn + 1.0);
}

void addPipe (Builder& b, const Geometry& g)
{
    addBar (b, g, false);
    for (int n = 2; n < 30; ++n)
    {
        const double f = b.f0 * g.extra * ringBending (n) / ringBending (2);
        if (f > g.top)
            break;
        b.add (f * b.detune (0.01), 0.45 / n);
        b.add (f * (1.02 + 0.02 * b.rng.uniform()), 0.15 / n);   // the seam splits each ovalling pair
    }
}

void addPlate (Builder& b, const Geometry& g)
{
    const double a2 = g.aspect * g.aspect;
    const double k1 = 1.0 + g.edge;
    const double lowest = k1 * k1 * (1.0 + a2);
    struct Candidate { double freq; int m, n; };
    std::vector<Candidate> found;
    for (int m = 1; m <= 60; ++m)
        for (int n = 1; n <= 60; ++n)
        {
            const double km = m + g.edge, kn = n + g.edge;
            const double f = b.f0 * (km * km + a2 * kn * kn) / lowest;
            if (f <= g.top)
                found.push_back ({ f, m, n });
        }
    std::sort (found.begin(), found.end(), [] (const auto& x, const auto& y) { return x.freq < y.freq; });
    if (found.size() > 160)
        found.resize (160);

    for (const auto& c : found)
    {
        const bool named = c.m == 1 && c.n == 1;
        // Edges that are not held leave no true node along them.
        const double sx = 0.15 + 0.85 * std::abs (std::sin (c.m * pi * g.strikeX));
        const double sy = 0.15 + 0.85 * std::abs (std::sin (c.n * pi * g.strikeY));
        b.add (named ? c.freq : c.freq * b.detune (0.012), sx * sy, 1.0, named);
    }
}

void addDisc (Builder& b, const Geometry& g)
{
    // Chladni's law: f ~ (m + 2n)^p for m nodal diameters and n nodal circles; (2, 0) is lowest.
    for (int m = 0; m <= 24; ++m)
        for (int n = 0; n <= 8; ++n)
        {
            if (n == 0 && m < 2)
                continue;   // rigid motions of a free plate
            const bool named = m == 2 && n == 0;
            const double f = b.f0 * std::pow ((m + 2.0 * n) / 2.0, g.shape) * (1.0 + 0.035 * n);
            if (f > g.top)
                continue;
            const double shape = named ? 1.0 : 0.1 + 0.9 * b.rng.uniform() / (1.0 + 0.15 * n);
            b.add (named ? f : f * b.detune (0.01), shape, 1.0, named);
        }
}

void addShell (Builder& b, const Geometry& g)
{
    for (int n = 2; n < 40; ++n)
    {
        const double f = b.f0 * std::pow (ringBending (n) / ringBending (2), g.shape);
        if (f > g.top)
            break;
        const bool named = n == 2;
        const double shape = 1.0 / std::pow (n - 1.0, 0.6);
        b.add (f, shape, 1.0, named);
        // An imperfect shell splits every bending mode into a beating pair. (Each level is drawn before its
        // frequency: the draws are spelled out in order, so that no compiler's order of evaluating
        // arguments changes the parts.)
        const double pairLevel = b.rng.uniform (0.2, 0.7);
        b.add (f * (1.0 + g.extra * b.rng.uniform (0.3, 1.0)), shape * pairLevel);
        // Modes with a nodal circle between rim and base.
        const double circleLevel = b.rng.uniform (0.4, 1.0);
        b.add (f * b.rng.uniform (1.4, 1.75), 0.3 * shape * circleLevel, 0.7);
    }
}

double besselJ (int m, double x)
{
    double term = 1.0;
    for (int i = 1; i <= m; ++i)
        term *= (x / 2.0) / i;
    double sum = term;
    for (int k = 1; k < 60; ++k)
    {
        term *= -(x * x / 4.0) / (k * (double) (k + m));
        sum += term;
    }
    return sum;
}

void addMembrane (Builder& b, const Geometry& g)
{
    static const double zeros[8][4] = {
        { 2.4048, 5.5201, 8.6537, 11.7915 },  { 3.8317, 7.0156, 10.1735, 13.3237 },
        { 5.1356, 8.4172, 11.6198, 14.7960 }, { 6.3802, 9.7610, 13.0152, 16.2235 },
        { 7.5883, 11.0647, 14.3725, 17.6160 }, { 8.7715, 12.3386, 15.7002, 18.9801 },
        { 9.9361, 13.5893, 17.0038, 20.3208 }, { 11.0864, 14.8213, 18.2876, 21.6415 } };

    for (int m = 0; m < 8; ++m)
        for (int n = 0; n < 4; ++n)
        {
            const bool named = m == 0 && n == 0;
            // Air loading pulls the low modes together.
            const double ratio = std::pow (zeros[m][n] / zeros[0][0], g.shape);
            const double shape = std::abs (besselJ (m, zeros[m][n] * g.strikeX)) / (m == 0 ? 1.0 : 0.58);
            // The (0, 1) mode radiates best and so dies soonest.
            const double ringScale = named ? 0.6 : (m == 1 ? 1.0 : 0.8);
            b.add (named ? b.f0 : b.f0 * ratio * b.detune (0.006), shape, ringScale, named);
        }
}

void addWire (Builder& b, const Geometry& g)
{
    const double stiffness = g.shape;
    for (int n = 1; n < 200; ++n)
    {
        const double f = b.f0 * n * std::sqrt ((1.0 + stiffness * n * n) / (1.0 + stiffness));
        if (f > g.top)
            break;
        const double shape = std::abs (std::sin (n * pi * g.strikeX)) / std::pow (n, 0.7) + 0.004;
        b.add (f, shape, 1.0, n == 1);
        b.add (f * (1.0 + b.rng.uniform (0.001, 0.004)), 0.3 * shape);   // the other polarisation
    }
    b.add (b.f0 * 13.7 * b.detune (0.01), 0.08, 0.5);   // longitudinal
}

void addCluster (Builder& b, const Geometry& g)
{
    b.add (b.f0, 1.0, 1.0, true);
    // A few low structural modes, then dense groups of panel and member modes.
    for (double lo : { 1.45, 2.3, 3.4 })
    {
        const double level = b.rng.uniform (0.35, 0.85);   // drawn before the frequency, as every draw here
        b.add (b.f0 * b.rng.uniform (lo, lo * 1.35), level);
    }

    const int groups = (int) g.extra;
    for (int i = 0; i < groups; ++i)
    {
        const double centre = std::exp (b.rng.uniform (std::log (b.f0 * 2.0), std::log (g.top)));
        const double panelLevel = b.rng.uniform (0.25, 0.9);
        const int count = 3 + (int) (b.rng.uniform() * 5.0);
        // The modes of one group share the energy of the panel or member they belong to: the more
        // of them, the weaker each, so a dense group does not outweigh the structure modes below it.
        const double groupLevel = panelLevel / std::sqrt ((double) count);
        for (int k = 0; k < count; ++k)
        {
            const double level = groupLevel * b.rng.uniform (0.3, 1.0);
            b.add (centre * std::exp (g.shape * b.rng.gauss()), level);
        }
    }
}

// What the object rests on, the hand that holds it, the room: weak, short, anywhere.
void addSupport (Builder& b, int count, double level)
{
    for (int i = 0; i < count; ++i)
    {
        const double f = std::exp (b.rng.uniform (std::log (40.0), std::log (12000.0)));
        const double shape = level * b.rng.uniform (0.3, 1.0);
        const double ring = std::exp (b.rng.uniform (std::log (0.08), std::log (std::min (1.0, b.material.ringLow))));
        if (std::abs (std::log (f / b.f0)) < 0.05)
            continue;
        const double contact = 1.0 / std::sqrt (1.0 + std::pow (f / b.strike.contactHz, 4.0));
        b.modes.push_back ({ f, shape * contact, ring, false });
    }
}

} // namespace

std::vector<Mode> modesOf (Family family, double fundamental, const Geometry& g, const Material& m,
                           const Strike& s, int supportModes, double supportLevel, Rng& rng)
{
    Builder b { fundamental, m, s, rng, {} };
    switch (family)
    {
        case Family::bar:      addBar (b, g, true); break;
        case Family::pipe:     addPipe (b, g); break;
        case Family::plate:    addPlate (b, g); break;
        case Family::disc:     addDisc (b, g); break;
        case Family::shell:    addShell (b, g); break;
        case Family::membrane: addMembrane (b, g); break;
        case Family::wire:     addWire (b, g); break;
        case Family::cluster:  addCluster (b, g); break;
    }
    addSupport (b, supportModes, supportLevel);

    // The named mode first, so callers can find it.
    std::stable_partition (b.modes.begin(), b.modes.end(), [] (const Mode& x) { return x.named; });
    return b.modes;
}

std::vector<float> renderStrike (const std::vector<Mode>& modes, const Strike& s, double seconds, Rng& rng)
{
    const int length = (int) (seconds * sampleRate);
    const int onset = 240;   // 5 ms of room before the strike
    std::vector<double> ring ((size_t) length, 0.0);

    for (const auto& mode : modes)
    {
        if (mode.freq >= 0.45 * sampleRate)
            continue;
        // A struck resonance: a sine from zero, falling 60 dB over its ring time.
        const double w = 2.0 * pi * mode.freq / sampleRate;
        const double fall = std::exp (-6.907755278982137 / (mode.ring * sampleRate));
        for (int start = 0; onset + start < length; start += 4096)
        {
            // Restart the rotation exactly every block, so rounding cannot build up.
            const double level = mode.amp * std::pow (fall, (double) start);
            if (level < 1.0e-9)
                break;
            double re = level * std::cos (w * start), im = level * std::sin (w * start);
            const double cr = fall * std::cos (w), ci = fall * std::sin (w);
            const int end = std::min (length, onset + start + 4096);
            for (int i = onset + start; i < end; ++i)
            {
                ring[(size_t) i] += im;
                const double nr = re * cr - im * ci;
                im = re * ci + im * cr;
                re = nr;
            }
        }
    }

    double ringPeak = 1.0e-12;
    for (double v : ring)
        ringPeak = std::max (ringPeak, std::abs (v));

    // The contact: a burst of filtered noise, and a low knock for soft objects.
    std::vector<double> attack ((size_t) length, 0.0);
    const double lowpass = std::exp (-2.0 * pi * s.noiseHz / sampleRate);
    const double dcBlock = std::exp (-2.0 * pi * 40.0 / sampleRate);
    double lp1 = 0.0, lp2 = 0.0, hpIn = 0.0, hpOut = 0.0, attackPeak = 1.0e-12;
    const int burst = std::min (length - onset, (int) (sampleRate * s.noiseMs * 0.012) + 64);
    for (int i = 0; i < burst; ++i)
    {
        const double t = i / sampleRate;
        const double env = (1.0 - std::exp (-t / 0.00015)) * std::exp (-t / (s.noiseMs * 0.001));
        lp1 = lowpass * lp1 + (1.0 - lowpass) * rng.gauss();
        lp2 = lowpass * lp2 + (1.0 - lowpass) * lp1;
        hpOut = dcBlock * (hpOut + lp2 - hpIn);
        hpIn = lp2;
        attack[(size_t) (onset + i)] = env * hpOut;
        attackPeak = std::max (attackPeak, std::abs (env * hpOut));
    }

    std::vector<double> mix ((size_t) length, 0.0);
    const double floorLevel = ringPeak * std::pow (10.0, -74.0 / 20.0);
    double hum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        double v = ring[(size_t) i] + attack[(size_t) i] * (s.noiseLevel * ringPeak / attackPeak);
        if (s.knockHz > 0.0 && i >= onset)
        {
            const double t = (i - onset) / sampleRate;
            v += s.knockLevel * ringPeak * std::sin (2.0 * pi * s.knockHz * t)
               * std::exp (-t / 0.025) * (1.0 - std::exp (-t / 0.001));
        }
        hum = 0.7 * hum + 0.3 * rng.gauss();
        mix[(size_t) i] = v + floorLevel * hum;
    }

    double peak = 1.0e-12;
    for (double v : mix)
        peak = std::max (peak, std::abs (v));
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (mix[(size_t) i] * 0.7 / peak);
    return out;
}

} // namespace partgen
