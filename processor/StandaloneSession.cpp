#include "processor/StandaloneSession.h"

#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"

namespace velk::morvast
{
namespace
{
// The sound's state block is the largest entry by far, and it never comes near this.
constexpr juce::int64 maxSessionBytes = 8 * 1024 * 1024;
// PROPERTIES, VALUE and the audio set-up stored as its element (with its own children), with room.
constexpr int maxSessionDepth = 8;
// Changes come in bursts (a device change sets several entries): one write for each burst.
constexpr int saveDelayMs = 3000;

const juce::Identifier rootTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valAttribute ("val");

// Puts the entries of a session text into `values`; false (nothing put) when the text is not one.
bool readSession (const juce::String& text, juce::StringPairArray& values)
{
    const auto xml = morvast::parseXmlText (text, maxSessionDepth);
    if (xml == nullptr || ! xml->hasTagName (rootTag.toString()))
        return false;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag.toString()))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;
        // A value that was XML was stored as that element: it is handed on as its text.
        if (auto* inner = e->getFirstChildElement())
            values.set (name, inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            values.set (name, e->getStringAttribute (valAttribute));
    }
    return true;
}

juce::String sessionText (const juce::StringPairArray& values)
{
    juce::XmlElement root (rootTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag.toString());
        const auto& value = values.getAllValues()[i];
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        // As the framework stores it: a value that is XML (the audio set-up) as that element.
        auto element = value.trimStart().startsWithChar ('<') ? morvast::parseXmlText (value, maxSessionDepth - 2)
                                                              : nullptr;
        if (element != nullptr)
            e->addChildElement (element.release());
        else
            e->setAttribute (valAttribute, value);
    }
    return root.toString();
}
} // namespace

StandaloneSession::StandaloneSession (juce::File sessionFile) : file (std::move (sessionFile))
{
    juce::String text;
    if (morvast::readTextCapped (file, maxSessionBytes, text) && readSession (text, getAllProperties()))
        changed = false;
    else
        damaged = morvast::isNonEmptyRegularFile (file);
}

StandaloneSession::~StandaloneSession()
{
    stopTimer();
}

juce::File StandaloneSession::defaultFile (const juce::String& applicationName)
{
    return juce::File ("~/.config").getChildFile (applicationName + ".settings");
}

bool StandaloneSession::save()
{
    stopTimer();
    if (! changed)
        return true;

    juce::File kept;
    if (damaged)
    {
        kept = morvast::keepDamagedCopy (file);
        if (kept == juce::File() && morvast::isNonEmptyRegularFile (file))
        {
            tell ("SESSION  |  NOT SAVED");
            return false;
        }
    }

    const auto text = sessionText (getAllProperties());
    if (! file.getParentDirectory().createDirectory().wasOk() || ! morvast::replaceFileWithText (file, text))
    {
        tell ("SESSION  |  NOT SAVED");
        return false;
    }

    changed = false;
    if (damaged)
    {
        damaged = false;
        if (kept != juce::File())
            tell ("SESSION" + morvast::keptCopyNote (kept));
    }
    return true;
}

void StandaloneSession::propertyChanged()
{
    changed = true;
    startTimer (saveDelayMs);
}

void StandaloneSession::timerCallback()
{
    save();
}

void StandaloneSession::tell (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

} // namespace velk::morvast
