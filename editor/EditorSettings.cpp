#include "editor/VelkMorvastEditor.h"

#include "sound/NumberText.h"
#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"

// The editor's own settings: skin, scale and the docks' states, in one explicit file under the user's
// application data folder (the framework's own folder rules would put it elsewhere on Linux). The file
// keeps the framework's properties-file layout, <PROPERTIES> with one <VALUE name=".." val=".."/> per
// setting, so files written by earlier versions still load.

namespace
{
// Far above anything the editor writes; the file is outside input like any other user file.
constexpr juce::int64 maxSettingsBytes = 8 * 1024 * 1024;
// PROPERTIES, VALUE and a value that was itself stored as an element, with room to spare.
constexpr int maxSettingsDepth = 8;

const juce::Identifier rootTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valAttribute ("val");

// Puts what the file holds over `into`. A missing, special, oversized or malformed file adds nothing.
void readSettingsFile (const juce::File& file, juce::StringPairArray& into)
{
    juce::String text;
    if (! velk::morvast::readTextCapped (file, maxSettingsBytes, text))
        return;
    const auto xml = velk::morvast::parseXmlText (text, maxSettingsDepth);
    if (xml == nullptr || ! xml->hasTagName (rootTag.toString()))
        return;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag.toString()))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;
        // The framework stored a value that read as XML as that element: it is kept as its text.
        if (auto* inner = e->getFirstChildElement())
            into.set (name, inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            into.set (name, e->getStringAttribute (valAttribute));
    }
}

// True for a file that holds something this reader cannot take as settings (cut short, hand-edited
// into malformed XML, far too large): the picks in it may still matter to the user, so it is kept
// beside itself before a write replaces it.
bool isDamagedSettingsFile (const juce::File& file)
{
    if (! velk::morvast::isNonEmptyRegularFile (file))
        return false;
    juce::String text;
    if (! velk::morvast::readTextCapped (file, maxSettingsBytes, text))
        return true;
    const auto xml = velk::morvast::parseXmlText (text, maxSettingsDepth);
    return xml == nullptr || ! xml->hasTagName (rootTag.toString());
}

juce::String settingsText (const juce::StringPairArray& values)
{
    juce::XmlElement root (rootTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag.toString());
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        e->setAttribute (valAttribute, values.getAllValues()[i]);
    }
    return root.toString();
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
    readSettingsFile (settingsFile(), settings->getAllProperties());
}

// Every write is saved at once; a write that does not reach the disk is said on the status line.
// Another window (a second instance in the same host) may have written the file since this one read
// it: the file is read again and the pick put over it, so each write stores what was just picked and
// keeps what the other window picked for the other settings.
void VelkMorvastEditor::writeSetting (const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;
    const auto file = settingsFile();
    auto& values = settings->getAllProperties();
    readSettingsFile (file, values);
    values.set (key, value.toString());

    juce::File kept;
    if (isDamagedSettingsFile (file))
    {
        kept = velk::morvast::keepDamagedCopy (file);
        if (kept == juce::File())
        {
            showStatus ("SETTINGS  |  NOT SAVED");
            return;
        }
    }

    const bool folderThere = file.getParentDirectory().createDirectory().wasOk();
    if (! folderThere || ! velk::morvast::replaceFileWithText (file, settingsText (values)))
        showStatus ("SETTINGS  |  NOT SAVED");
    else if (kept != juce::File())
        showStatus ("SETTINGS" + velk::morvast::keptCopyNote (kept));
}

// The stored window size as a factor of the design size. A scale that is no finite number counts as
// missing (the design size); text that is no number at all reads as 0, so the smallest size.
double VelkMorvastEditor::storedScale() const
{
    const auto text = settings != nullptr ? settings->getValue ("scale", "1") : juce::String ("1");
    return juce::jlimit (0.7, 1.75, velk::morvast::leadingDecimal (text).value_or (1.0));
}
