// velk_looksheet [folder]: renders the look sheet in both skins to look-sheet-bench.png and
// look-sheet-velk.png. The folder is the argument, else the one VELK_SCREENSHOTS names.
#include "ui/look/LookSheet.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    juce::String folder = argc > 1 ? juce::String (argv[1]) : juce::String (std::getenv ("VELK_SCREENSHOTS"));
    if (folder.isEmpty())
    {
        std::fprintf (stderr, "usage: velk_looksheet FOLDER   (or set VELK_SCREENSHOTS)\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    if (! velk::morvast::ui::writeLookSheets (dir))
    {
        std::fprintf (stderr, "velk_looksheet: could not write into %s\n", dir.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%s\n%s\n", dir.getChildFile ("look-sheet-bench.png").getFullPathName().toRawUTF8(),
                 dir.getChildFile ("look-sheet-velk.png").getFullPathName().toRawUTF8());
    return 0;
}
