// velk_partgen: makes the stored factory parts from synthesised strikes and writes them as the
// source file sound/FactoryPartTexts.inc. Each row's object is modelled from the physics of its
// kind, struck and recorded (with a short noisy attack), and its part is taken from that
// recording as the instrument's analysis would take it. Fixed seeds: the output never changes
// unless this program does.
//
//   velk_partgen [output file] [--verbose]     (no file: the text goes to standard output)

#include "Extract.h"
#include "Synth.h"
#include "TextForm.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace partgen
{
namespace
{

struct Row
{
    const char* name;
    const char* kind;
    const char* fundamental;   // as stored, 4 decimals
    int modes;                 // how many the part keeps
    Family family;
    Geometry geometry;
    Material material;
    Strike strike;
    int supportModes = 8;
    double supportLevel = 0.03;
    const char* fixedModes = nullptr;   // modes kept as given; only the residue is taken
};

// clang-format off
const Row rows[] = {
    // Metal: iron slabs and bars, a pipe, a lid, a gate, a sheet.
    { "DARK IRON", "METAL", "70.5382", 32, Family::plate,
      { .aspect = 1.35, .edge = -0.5, .strikeX = 0.31, .strikeY = 0.42, .top = 12000 },
      { .ringLow = 6.0, .knee = 900, .fall = 1.4 },
      { .contactHz = 2500, .tilt = 0.4, .noiseLevel = 0.25, .noiseMs = 3.0, .noiseHz = 4000 }, 26, 0.08 },
    { "LOW IRON", "METAL", "65.7808", 14, Family::bar,
      { .aspect = 1.9, .strikeX = 0.06, .extra = 3.3, .top = 12000 },
      { .ringLow = 8.0, .knee = 1500, .fall = 1.2 },
      { .contactHz = 3000, .tilt = 0.2, .noiseLevel = 0.2, .noiseMs = 2.0, .noiseHz = 5000 }, 6, 0.02 },
    { "OPEN IRON", "METAL", "61.2973", 32, Family::plate,
      { .aspect = 1.62, .edge = -0.5, .strikeX = 0.18, .strikeY = 0.27, .top = 14000 },
      { .ringLow = 12.0, .knee = 2500, .fall = 1.0 },
      { .contactHz = 6000, .tilt = 0.15, .noiseLevel = 0.3, .noiseMs = 2.0, .noiseHz = 8000 }, 8, 0.02 },
    { "HIGH IRON", "METAL", "589.6995", 32, Family::bar,
      { .aspect = 1.3, .strikeX = 0.12, .extra = 2.7, .top = 15000 },
      { .ringLow = 9.0, .knee = 4000, .fall = 1.0 },
      { .contactHz = 9000, .tilt = 0.1, .noiseLevel = 0.35, .noiseMs = 1.0, .noiseHz = 10000 }, 40, 0.1 },
    { "STRUCK PIPE", "METAL", "60.3938", 32, Family::pipe,
      { .aspect = 1.0, .strikeX = 0.1, .extra = 7.3, .top = 14000 },
      { .ringLow = 10.0, .knee = 2000, .fall = 1.1 },
      { .contactHz = 6000, .tilt = 0.25, .noiseLevel = 0.3, .noiseMs = 1.5, .noiseHz = 7000 }, 14, 0.08 },
    { "LID", "METAL", "62.3051", 32, Family::disc,
      { .shape = 1.85, .top = 12000 },
      { .ringLow = 5.0, .knee = 1500, .fall = 1.1 },
      { .contactHz = 4000, .tilt = 0.3, .noiseLevel = 0.35, .noiseMs = 2.0, .noiseHz = 6000 }, 8, 0.03 },
    { "GATE", "METAL", "79.8926", 32, Family::plate,
      { .aspect = 2.8, .edge = 0.0, .strikeX = 0.4, .strikeY = 0.2, .top = 10000 },
      { .ringLow = 4.0, .knee = 1200, .fall = 1.2 },
      { .contactHz = 3500, .tilt = 0.3, .noiseLevel = 0.4, .noiseMs = 3.0, .noiseHz = 5000 }, 12, 0.04 },
    { "SHEET", "METAL", "80.3858", 32, Family::plate,
      { .aspect = 1.41, .edge = -0.5, .strikeX = 0.23, .strikeY = 0.37, .top = 15000 },
      { .ringLow = 7.0, .knee = 3000, .fall = 0.9 },
      { .contactHz = 8000, .tilt = 0.1, .noiseLevel = 0.3, .noiseMs = 1.5, .noiseHz = 9000 }, 8, 0.02 },

    // Machines, transit, water: big built things, dense inharmonic groups.
    { "ENGINE HOUSING", "MACHINES", "56.5530", 32, Family::cluster,
      { .shape = 0.05, .extra = 15, .top = 7000 },
      { .ringLow = 2.2, .knee = 800, .fall = 1.3 },
      { .contactHz = 3000, .tilt = 0.35, .noiseLevel = 0.35, .noiseMs = 4.0, .noiseHz = 3500 }, 24, 0.08 },
    { "GEAR", "MACHINES", "449.3052", 32, Family::cluster,
      { .shape = 0.03, .extra = 12, .top = 14000 },
      { .ringLow = 7.0, .knee = 5000, .fall = 0.9 },
      { .contactHz = 10000, .tilt = 0.05, .noiseLevel = 0.3, .noiseMs = 1.0, .noiseHz = 11000 }, 16, 0.04 },
    { "PLATFORM", "TRANSIT", "57.2786", 32, Family::cluster,
      { .shape = 0.07, .extra = 12, .top = 5000 },
      { .ringLow = 1.6, .knee = 500, .fall = 1.3 },
      { .contactHz = 2000, .tilt = 0.5, .noiseLevel = 0.5, .noiseMs = 6.0, .noiseHz = 2500, .knockHz = 60, .knockLevel = 0.3 }, 26, 0.1 },
    { "CARRIAGE", "TRANSIT", "57.5093", 32, Family::cluster,
      { .shape = 0.05, .extra = 10, .top = 8000 },
      { .ringLow = 3.0, .knee = 900, .fall = 1.2 },
      { .contactHz = 3500, .tilt = 0.3, .noiseLevel = 0.4, .noiseMs = 4.0, .noiseHz = 4000 }, 14, 0.08 },
    { "RAIL", "TRANSIT", "58.4075", 32, Family::cluster,
      { .shape = 0.02, .extra = 11, .top = 13000 },
      { .ringLow = 9.0, .knee = 3000, .fall = 1.0 },
      { .contactHz = 7000, .tilt = 0.15, .noiseLevel = 0.3, .noiseMs = 1.0, .noiseHz = 9000 }, 8, 0.03 },
    { "WATER TANK", "WATER", "56.4275", 32, Family::cluster,
      { .shape = 0.06, .extra = 16, .top = 5000 },
      { .ringLow = 0.8, .knee = 600, .fall = 1.2 },
      { .contactHz = 2500, .tilt = 0.4, .noiseLevel = 0.45, .noiseMs = 5.0, .noiseHz = 3000, .knockHz = 75, .knockLevel = 0.2 }, 10, 0.04 },

    // Glass: shells (bowls, glasses, jars, bottles) and one pane.
    { "GLASS BOWL", "GLASS", "172.1408", 32, Family::shell,
      { .shape = 0.97, .extra = 0.015, .top = 15000 },
      { .ringLow = 9.0, .knee = 2500, .fall = 1.2 },
      { .contactHz = 5000, .tilt = 0.2, .noiseLevel = 0.2, .noiseMs = 1.0, .noiseHz = 8000 }, 24, 0.08 },
    { "WINE GLASS", "GLASS", "1501.4187", 32, Family::shell,
      { .shape = 0.86, .extra = 0.02, .top = 16000 },
      { .ringLow = 4.0, .knee = 4000, .fall = 1.5 },
      { .contactHz = 9000, .tilt = 0.1, .noiseLevel = 0.3, .noiseMs = 0.6, .noiseHz = 12000 }, 64, 0.12 },
    { "GLASS RIM", "GLASS", "1314.6024", 32, Family::shell,
      { .shape = 0.88, .extra = 0.018, .top = 16000 },
      { .ringLow = 5.0, .knee = 4000, .fall = 1.4 },
      { .contactHz = 8000, .tilt = 0.1, .noiseLevel = 0.25, .noiseMs = 0.8, .noiseHz = 11000 }, 48, 0.12 },
    { "JAR", "GLASS", "169.9976", 32, Family::shell,
      { .shape = 0.8, .extra = 0.025, .top = 12000 },
      { .ringLow = 3.0, .knee = 2000, .fall = 1.3 },
      { .contactHz = 4000, .tilt = 0.3, .noiseLevel = 0.35, .noiseMs = 2.0, .noiseHz = 6000 }, 16, 0.04 },
    { "WINDOW", "GLASS", "108.6732", 32, Family::plate,
      { .aspect = 1.5, .edge = 0.5, .strikeX = 0.45, .strikeY = 0.55, .top = 10000 },
      { .ringLow = 1.5, .knee = 1500, .fall = 1.0 },
      { .contactHz = 3000, .tilt = 0.3, .noiseLevel = 0.4, .noiseMs = 3.0, .noiseHz = 4000 }, 10, 0.04 },
    { "BOTTLE", "GLASS", "162.4476", 32, Family::shell,
      { .shape = 0.78, .extra = 0.02, .top = 12000 },
      { .ringLow = 2.5, .knee = 2500, .fall = 1.3 },
      { .contactHz = 5000, .tilt = 0.25, .noiseLevel = 0.35, .noiseMs = 1.5, .noiseHz = 7000 }, 16, 0.04 },
    { "THIN GLASS", "GLASS", "165.2503", 32, Family::shell,
      { .shape = 0.92, .extra = 0.02, .top = 15000 },
      { .ringLow = 6.0, .knee = 3500, .fall = 1.2 },
      { .contactHz = 8000, .tilt = 0.15, .noiseLevel = 0.25, .noiseMs = 0.8, .noiseHz = 10000 }, 16, 0.03 },

    // Skin: the floor tom's modes are kept as measured; the tom is a loaded membrane.
    { "FLOOR TOM", "SKIN", "84.1510", 12, Family::membrane, {}, {},
      { .contactHz = 2500, .tilt = 0.3, .noiseLevel = 0.45, .noiseMs = 5.0, .noiseHz = 3000, .knockHz = 84.151, .knockLevel = 0.15 }, 0, 0.0,
      "1.00000,1.0854,1.00000 2.99815,0.7092,0.01176 3.60625,1.5427,0.00374 3.93046,1.5942,0.00359 "
      "4.82721,0.8724,0.00584 4.89540,0.8724,0.00635 5.48420,1.4530,0.00288 6.61901,0.8321,0.00322 "
      "6.95092,0.7569,0.00297 7.78399,0.7821,0.00182 8.04632,0.8446,0.00136 8.48522,0.7349,0.00179" },
    { "TOM", "SKIN", "83.6415", 17, Family::membrane,
      { .strikeX = 0.35, .shape = 0.9 },
      { .ringLow = 0.9, .knee = 350, .fall = 1.0 },
      { .contactHz = 2500, .tilt = 0.3, .noiseLevel = 0.4, .noiseMs = 4.0, .noiseHz = 3500 }, 10, 0.03 },

    // Wood: panels of boxes and furniture, and a block.
    { "CRATE", "WOOD", "61.8520", 32, Family::plate,
      { .aspect = 1.8, .edge = 0.0, .strikeX = 0.33, .strikeY = 0.41, .top = 8000 },
      { .ringLow = 0.35, .knee = 600, .fall = 0.8 },
      { .contactHz = 2000, .tilt = 0.4, .noiseLevel = 0.6, .noiseMs = 4.0, .noiseHz = 3000 }, 10, 0.05 },
    { "BLOCK", "WOOD", "364.9129", 22, Family::bar,
      { .aspect = 2.4, .strikeX = 0.35, .extra = 1.8, .top = 12000 },
      { .ringLow = 0.6, .knee = 1500, .fall = 0.9 },
      { .contactHz = 4000, .tilt = 0.3, .noiseLevel = 0.5, .noiseMs = 1.5, .noiseHz = 6000 }, 18, 0.04 },
    { "TABLE", "WOOD", "77.1891", 32, Family::plate,
      { .aspect = 1.7, .edge = 0.0, .strikeX = 0.28, .strikeY = 0.36, .top = 7000 },
      { .ringLow = 0.5, .knee = 500, .fall = 0.8 },
      { .contactHz = 1800, .tilt = 0.45, .noiseLevel = 0.6, .noiseMs = 5.0, .noiseHz = 2500 }, 10, 0.05 },
    { "DRAWER", "WOOD", "73.2486", 32, Family::plate,
      { .aspect = 2.2, .edge = 0.0, .strikeX = 0.21, .strikeY = 0.44, .top = 8000 },
      { .ringLow = 0.3, .knee = 700, .fall = 0.7 },
      { .contactHz = 2500, .tilt = 0.4, .noiseLevel = 0.6, .noiseMs = 4.0, .noiseHz = 3000 }, 10, 0.05 },

    // Wire: stiff strings.
    { "TAUT WIRE", "WIRE", "330.5886", 32, Family::wire,
      { .strikeX = 0.13, .shape = 0.00012, .top = 15000 },
      { .ringLow = 5.0, .knee = 3000, .fall = 1.3 },
      { .contactHz = 7000, .tilt = 0.0, .noiseLevel = 0.25, .noiseMs = 1.0, .noiseHz = 8000 }, 8, 0.02 },
    { "LOW WIRE", "WIRE", "185.3684", 32, Family::wire,
      { .strikeX = 0.17, .shape = 0.0004, .top = 12000 },
      { .ringLow = 7.0, .knee = 1800, .fall = 1.4 },
      { .contactHz = 4000, .tilt = 0.0, .noiseLevel = 0.3, .noiseMs = 1.5, .noiseHz = 6000 }, 8, 0.02 },
    { "THIN WIRE", "WIRE", "207.8040", 27, Family::wire,
      { .strikeX = 0.09, .shape = 0.00005, .top = 15000 },
      { .ringLow = 4.0, .knee = 4000, .fall = 1.2 },
      { .contactHz = 10000, .tilt = 0.0, .noiseLevel = 0.2, .noiseMs = 0.8, .noiseHz = 11000 }, 8, 0.02 },
};
// clang-format on

constexpr double recordingSeconds = 3.3;

std::vector<Mode> fixedModes (const char* text, double fundamental)
{
    std::vector<Mode> modes;
    std::istringstream in (text);
    std::string token;
    while (in >> token)
    {
        Mode m;
        double ratio = 0.0;
        std::sscanf (token.c_str(), "%lf,%lf,%lf", &ratio, &m.ring, &m.amp);
        m.freq = fundamental * ratio;
        modes.push_back (m);
    }
    return modes;
}

bool makeText (const Row& row, uint64_t seed, std::string& text, std::string& error, bool verbose)
{
    const float fundamental = (float) std::strtod (row.fundamental, nullptr);
    if (fixedText (fundamental, 4) != row.fundamental)
    {
        error = "the fundamental does not survive single precision";
        return false;
    }

    Rng rng (seed);
    std::string modesText;
    std::vector<float> residue;

    if (row.fixedModes != nullptr)
    {
        const auto modes = fixedModes (row.fixedModes, fundamental);
        residue = takeResidue (renderStrike (modes, row.strike, recordingSeconds, rng));
        modesText = row.fixedModes;
        if ((int) modes.size() != row.modes)
        {
            error = "the kept modes do not match the count";
            return false;
        }
    }
    else
    {
        const auto modes = modesOf (row.family, fundamental, row.geometry, row.material, row.strike,
                                    row.supportModes, row.supportLevel, rng);
        const auto recording = renderStrike (modes, row.strike, recordingSeconds, rng);
        TakenPart part;
        if (! takePart (recording, modes, row.modes, part, error))
            return false;
        if (part.fundamental != fundamental)
        {
            error = "the fundamental moved";
            return false;
        }
        for (size_t i = 0; i < part.modes.size(); ++i)
        {
            const auto& m = part.modes[i];
            modesText += (i > 0 ? " " : "") + fixedText (m.ratio, 5) + "," + fixedText (m.ring, 4) + ","
                       + fixedText (m.amp, 5);
        }
        residue = part.residue;
        if (verbose)
        {
            float longest = 0.0f;
            for (const auto& m : part.modes)
                longest = std::max (longest, m.ring);
            std::fprintf (stderr, "%-15s %3zu candidates  overall %.2f s  lowest ratio %.3f  highest %.2f  longest %.2f s\n",
                          row.name, modes.size(), part.overallRing, part.modes.front().ratio,
                          part.modes.back().ratio, longest);
        }
    }

    text = std::string ("v1;") + row.fundamental + ";" + std::to_string (row.modes) + ";" + modesText + ";"
         + residueText (residue);
    return true;
}

std::string sourceFile (bool verbose, bool& ok)
{
    std::string out =
        "// The stored factory parts: name, kind, part text. Written by velk_partgen (tools/partgen)\n"
        "// from synthesised strikes; do not edit by hand, run the generator instead.\n";

    ok = true;
    uint64_t seed = 0x56454c4b00000000ULL;   // fixed: the texts never change unless the models do
    for (const auto& row : rows)
    {
        std::string text, error;
        if (! makeText (row, ++seed, text, error, verbose))
        {
            std::fprintf (stderr, "velk_partgen: %s: %s\n", row.name, error.c_str());
            ok = false;
            continue;
        }
        out += "{ \"" + std::string (row.name) + "\", \"" + row.kind + "\",\n";
        for (size_t i = 0; i < text.size(); i += 100)
            out += "  \"" + text.substr (i, 100) + "\"\n";
        out += "},\n";
    }
    return out;
}

} // namespace
} // namespace partgen

int main (int argc, char** argv)
{
    std::string path;
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--verbose")
            verbose = true;
        else
            path = arg;
    }

    bool ok = false;
    const auto text = partgen::sourceFile (verbose, ok);
    if (! ok)
        return 1;

    if (path.empty())
    {
        std::cout << text;
        return std::cout.good() ? 0 : 1;
    }
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return file.good() ? 0 : 1;
}
