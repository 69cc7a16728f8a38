#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace velk::morvast
{

// Whether a WAV or AIFF file's chunks fit inside it. The framework's readers allocate a buffer of a
// chunk's stated size before reading it, so a file of a few bytes that claims a chunk of gigabytes
// costs gigabytes: such a file is turned away before any reader sees it. Only the sample data may run
// past the end (a recording cut off while it was written), as nothing after it can be reached. An
// RF64 file is walked with the sizes its `ds64` chunk gives, as the readers do, so it is judged as its
// plain RIFF twin. Only the chunk headers are read. Files of other kinds, and files too short to say,
// pass. A walk that is asked to stop (shouldStop answers true) ends at once and turns the file away.
bool chunksFitFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

// Opens a recording for the framework's readers with every chunk of a WAV or AIFF file that does not
// carry the sound renamed to padding, so the readers step over it unread. Markers, labels and the
// like are parsed into thousands of strings each (a cue chunk of a million points costs gigabytes and
// most of a minute) and the analysis needs only the samples. Other files open as they are. Null when
// the file cannot be opened.
std::unique_ptr<juce::InputStream> openSoundOnly (const juce::File& file);

} // namespace velk::morvast
