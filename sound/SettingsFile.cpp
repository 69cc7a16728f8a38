#include "sound/SettingsFile.h"

#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"

namespace velk::morvast
{
namespace
{
// PROPERTIES, VALUE and a value stored as its element (the standalone's audio set-up, with its own
// children), with room.
constexpr int maxDepth = 8;

const juce::Identifier rootTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valAttribute ("val");

// Puts the entries of a settings text over `values`; false (nothing put) when the text is not one.
bool readText (const juce::String& text, juce::StringPairArray& values)
{
    const auto xml = parseXmlText (text, maxDepth);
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
} // namespace

SettingsFile::SettingsFile (juce::File f, juce::int64 cap) : file (std::move (f)), maxBytes (cap) {}

SettingsFile::Reading SettingsFile::read (juce::StringPairArray& into) const
{
    if (! isNonEmptyRegularFile (file))
        return Reading::none;
    juce::String text;
    juce::StringPairArray values;
    if (! readTextCapped (file, maxBytes, text) || ! readText (text, values))
        return Reading::damaged;
    into.addArray (values);
    return Reading::read;
}

bool SettingsFile::isDamaged() const
{
    juce::StringPairArray ignored;
    return read (ignored) == Reading::damaged;
}

juce::String SettingsFile::textOf (const juce::StringPairArray& values)
{
    juce::XmlElement root (rootTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag.toString());
        const auto& value = values.getAllValues()[i];
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        // As the framework stores it: a value that is XML (the audio set-up) as that element.
        auto element = value.trimStart().startsWithChar ('<') ? parseXmlText (value, maxDepth - 2) : nullptr;
        if (element != nullptr)
            e->addChildElement (element.release());
        else
            e->setAttribute (valAttribute, value);
    }
    // A value may hold control characters (a state file's name, a name inside the stored sound): the
    // framework would write them as references the reader refuses, and the whole file would be lost.
    keepXmlWritable (root);
    return root.toString();
}

SettingsFile::Written SettingsFile::write (const juce::StringPairArray& values) const
{
    Written written;
    const auto text = textOf (values);
    if ((juce::int64) text.getNumBytesAsUTF8() > maxBytes)
    {
        written.outcome = Outcome::tooLarge;
        return written;
    }

    if (isDamaged())
    {
        written.kept = keepDamagedCopy (file);
        if (written.kept == juce::File() && isNonEmptyRegularFile (file))
            return written;
    }

    if (file.getParentDirectory().createDirectory().wasOk() && replaceFileWithText (file, text))
        written.outcome = Outcome::saved;
    return written;
}

} // namespace velk::morvast
