/*
 * Looks up the music folder afresh on each call; nothing is cached.
 */
#include "sound/ProductFolder.h"

namespace velk::morvast
{

juce::File productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Oskelane")
        .getChildFile ("VELK MORVAST");
}

} // namespace velk::morvast
