#pragma once

// The instrument's part text form, written without the framework so the generator stays a
// plain program: "v1;fundamental;count;ratio,decay,amp ...;residue as base-64".

#include <string>
#include <vector>

namespace partgen
{

// Fixed-point text of a single-precision value, settled so that reading it back into a float
// and writing that again gives the same text (large values have fewer exact decimals).
std::string fixedText (float value, int decimals);

// The residue as 16-bit little-endian samples in the framework's memory-block base-64 text.
std::string residueText (const std::vector<float>& residue);

} // namespace partgen
