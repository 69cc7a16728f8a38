#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace velk::morvast
{

// Whether a WAV or AIFF file's chunks fit inside it. The framework's readers allocate a buffer of a
// chunk's stated size before reading it, so a file of a few bytes that claims a chunk of gigabytes
// costs gigabytes: such a file is turned away before any reader sees it. Only the sample data may run
// past the end (a recording cut off while it was written), as nothing after it can be reached. Only
// the chunk headers are read. Files of other kinds, and files too short to say, pass. A walk that is asked
// to stop (shouldStop answers true) ends at once and turns the file away.
bool chunksFitFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

} // namespace velk::morvast
