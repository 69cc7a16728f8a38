#include "sound/PartFile.h"
#include "sound/SafeXml.h"

#include "sound/ProductFolder.h"
#include "sound/SafeFileName.h"

namespace velk::morvast
{
namespace
{
const juce::Identifier partTag { "VELK_MORVAST_PART" };
const juce::Identifier nameAttribute { "name" };
const juce::Identifier partAttribute { "part" };
}

juce::File getUserPartFolder()
{
    return productFolder().getChildFile ("Parts");
}

juce::File userPartFileFor (const juce::String& name)
{
    return fileInFolder (getUserPartFolder(), name, ".part", "PART");
}

bool savePartFile (const juce::File& file, const juce::String& name, const Part& part)
{
    juce::XmlElement element (partTag);
    element.setAttribute (nameAttribute, name);
    element.setAttribute (partAttribute, toText (part));

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Default text format: declaration, blank line, attributes wrapped at 60, CR LF.
    return replaceFileWithText (file, element.toString());
}

bool loadPartFile (const juce::File& file, NamedPart& target)
{
    // Parsed from text: the framework's file parser would follow a DTD's references to other files.
    juce::String text;
    if (! readTextCapped (file, maxPartFileBytes, text))
        return false;

    const auto element = parseXmlText (text);
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (partTag.toString()))
        return false;

    Part part;
    if (! fromText (element->getStringAttribute (partAttribute), part))
        return false;

    target.name = element->hasAttribute (nameAttribute.toString())
                      ? element->getStringAttribute (nameAttribute)
                      : file.getFileNameWithoutExtension();
    target.kind = "MINE";
    target.part = part;
    return true;
}

} // namespace velk::morvast
