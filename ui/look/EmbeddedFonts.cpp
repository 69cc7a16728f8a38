/*
 * Builds typefaces from font data compiled into the binary, so these two faces do not depend on
 * what the system has installed; each size comes from the same resource as its data.
 */
#include "ui/look/EmbeddedFonts.h"

#include <BinaryData.h>

namespace velk::morvast::ui
{

juce::Typeface::Ptr makeSairaTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SairaCondensedSemiBold_ttf,
                                                    (size_t) BinaryData::SairaCondensedSemiBold_ttfSize);
}

juce::Typeface::Ptr makeSyncopateTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SyncopateBold_ttf,
                                                    (size_t) BinaryData::SyncopateBold_ttfSize);
}

} // namespace velk::morvast::ui
