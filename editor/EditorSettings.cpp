#include "editor/VelkMorvastEditor.h"

#include "sound/NumberText.h"
#include "sound/SafeFileName.h"
#include "sound/SettingsFile.h"

// The editor's own settings: skin, scale and the docks' states, in one explicit file under the user's
// application data folder (the framework's own folder rules would put it elsewhere on Linux), read and
// written as the standalone's session is (velk::morvast::SettingsFile).

namespace
{
// Far above anything the editor writes; the file is outside input like any other user file.
constexpr juce::int64 maxSettingsBytes = 8 * 1024 * 1024;

velk::morvast::SettingsFile settingsOnDisk()
{
    return { VelkMorvastEditor::settingsFile(), maxSettingsBytes };
}
} // namespace

juce::File VelkMorvastEditor::settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Oskelane")
        .getChildFile ("VELK MORVAST.settings");
}

void VelkMorvastEditor::openSettings()
{
    settings = std::make_unique<juce::PropertySet>();
    settingsOnDisk().read (settings->getAllProperties());
}

// Every write is saved at once; a write that does not reach the disk is said on the status line.
// Another window (a second instance in the same host) may have written the file since this one read
// it: the file is read again and the pick put over it, so each write stores what was just picked and
// keeps what the other window picked for the other settings.
void VelkMorvastEditor::writeSetting (const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;
    const auto file = settingsOnDisk();
    auto& values = settings->getAllProperties();
    file.read (values);
    values.set (key, value.toString());

    const auto written = file.write (values);
    if (! written.saved())
        showStatus ("SETTINGS  |  NOT SAVED");
    else if (written.kept != juce::File())
        showStatus ("SETTINGS" + velk::morvast::keptCopyNote (written.kept));
}

// The stored window size as a factor of the design size. A scale that is no finite number counts as
// missing (the design size); text that is no number at all reads as 0, so the smallest size.
double VelkMorvastEditor::storedScale() const
{
    const auto text = settings != nullptr ? settings->getValue ("scale", "1") : juce::String ("1");
    return juce::jlimit (0.7, 1.75, velk::morvast::leadingDecimal (text).value_or (1.0));
}
