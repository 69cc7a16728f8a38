#pragma once

// Physical models of struck objects and the rendering of a strike into a recording.
// Plain C++ with a fixed random sequence: the same build gives the same bytes every run.

#include <cstdint>
#include <vector>

namespace partgen
{

constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// splitmix64: small, fast and identical on every platform (the standard distributions are not).
class Rng
{
public:
    explicit Rng (uint64_t seed) : state (seed) {}
    uint64_t next();
    double uniform();                          // [0, 1)
    double uniform (double lo, double hi);
    double gauss();                            // mean 0, deviation 1

private:
    uint64_t state;
};

// One resonance of the object as the strike leaves it.
struct Mode
{
    double freq = 0.0;      // Hz
    double amp = 0.0;       // initial amplitude in the recording
    double ring = 0.0;      // seconds to fall by 60 dB
    bool named = false;     // the mode the table names as the fundamental
};

enum class Family
{
    bar,        // free bar or block: Euler-Bernoulli free-free partials, second plane, torsion
    pipe,       // free tube: bar partials plus the wall's ovalling modes
    plate,      // rectangular plate or panel
    disc,       // round plate or lid (Chladni's law)
    shell,      // glass, bowl, jar: bending modes n = 2, 3, 4 ... of a shell
    membrane,   // drum head: Bessel-zero ratios, air-loaded
    wire,       // stiff string
    cluster     // large built structures: dense inharmonic groups over a few low structure modes
};

struct Geometry
{
    double aspect = 1.0;      // plate side ratio; bar: second-plane thickness ratio
    double edge = 0.0;        // plate edge: -0.5 free, 0 supported, +0.5 clamped
    double strikeX = 0.3;     // strike point as fractions of the length / width / radius
    double strikeY = 0.4;
    double shape = 0.0;       // wire: stiffness B; shell: exponent; disc: Chladni exponent; cluster: spread
    double extra = 0.0;       // bar: torsion ratio; pipe: ovalling ratio; shell: doublet split; cluster: groups
    double top = 15000.0;     // highest frequency modelled
};

// How ring time falls with frequency: ringLow / (1 + (f / knee)^fall), varied per mode.
struct Material
{
    double ringLow = 1.0;
    double knee = 1000.0;
    double fall = 1.0;
    double spread = 0.15;
};

// The attack of the recording: the contact's noise and, for soft objects, a low knock.
struct Strike
{
    double contactHz = 4000.0;   // modes above it are excited less (hardness of the striker)
    double tilt = 0.2;           // mode amplitudes fall as (f / f0)^-tilt
    double noiseLevel = 0.3;     // relative to the ring's peak
    double noiseMs = 2.0;        // decay time constant of the noise burst
    double noiseHz = 6000.0;     // low-pass corner of the noise
    double knockHz = 0.0;        // low knock (0: none)
    double knockLevel = 0.0;
};

// The resonances of one object, fundamental first (that mode is marked `named`).
std::vector<Mode> modesOf (Family family, double fundamental, const Geometry& g, const Material& m,
                           const Strike& s, int supportModes, double supportLevel, Rng& rng);

// Renders the strike: a short noisy attack, then every mode ringing; silence before the onset,
// a faint noise floor throughout. Peak about 0.7.
std::vector<float> renderStrike (const std::vector<Mode>& modes, const Strike& s, double seconds, Rng& rng);

} // namespace partgen
