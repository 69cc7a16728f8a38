#include "editor/VelkMorvastEditor.h"

// The editor's own settings: skin, scale and the docks' states, in one explicit file under the user's
// application data folder (the framework's own folder rules would put it elsewhere on Linux).
juce::File VelkMorvastEditor::settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Oskelane")
        .getChildFile ("VELK MORVAST.settings");
}

void VelkMorvastEditor::openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VELK MORVAST";
    options.folderName = "Oskelane";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    settings = std::make_unique<juce::PropertiesFile> (settingsFile(), options);
}

// Every write is saved at once; a write that does not reach the disk is said on the status line.
void VelkMorvastEditor::writeSetting (const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;
    settings->setValue (key, value);
    const bool folderThere = settingsFile().getParentDirectory().createDirectory().wasOk();
    if (! folderThere || ! settings->saveIfNeeded())
        showStatus ("SETTINGS  |  NOT SAVED");
}
