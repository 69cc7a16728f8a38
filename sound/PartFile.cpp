#include "sound/PartFile.h"
#include "sound/SafeXml.h"

#include "sound/ProductFolder.h"
#include "sound/SafeFileName.h"

#include <filesystem>

namespace velk::morvast
{
namespace
{
const juce::Identifier partTag { "VELK_MORVAST_PART" };
const juce::Identifier nameAttribute { "name" };
const juce::Identifier partAttribute { "part" };

// Room left after a name for a number (" (99999)"), so a numbered name is never cut back by the length
// limit to a name that is taken.
constexpr int longestNumberedName = 190;
constexpr int mostNumberedNames = 100000;

// Anything at all under that name (file, folder, link, even a dangling one) makes the name taken.
bool isTaken (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status (file.getFullPathName().toStdString(), error);
    return status.type() != std::filesystem::file_type::not_found
        && status.type() != std::filesystem::file_type::none;
}
}

juce::File getUserPartFolder()
{
    return productFolder().getChildFile ("Parts");
}

juce::File userPartFileFor (const juce::String& name)
{
    return fileInFolder (getUserPartFolder(), name, ".part", "PART");
}

juce::File freePartFile (const juce::File& folder, const juce::String& name, const juce::String& fallback)
{
    const auto first = fileInFolder (folder, name, ".part", fallback);
    if (first == juce::File() || ! isTaken (first))
        return first;

    auto base = first.getFileNameWithoutExtension();
    while (base.getNumBytesAsUTF8() > (size_t) longestNumberedName)
        base = base.dropLastCharacters (1);
    base = legalFileName (base, fallback);

    for (int number = 2; number <= mostNumberedNames; ++number)
    {
        const auto file = fileInFolder (folder, base + " (" + juce::String (number) + ")", ".part", fallback);
        if (file == juce::File())
            return {};
        if (! isTaken (file))
            return file;
    }
    return {};
}

bool savePartFile (const juce::File& file, const juce::String& name, const Part& part)
{
    juce::XmlElement element (partTag);
    element.setAttribute (nameAttribute, name);
    element.setAttribute (partAttribute, toText (part));

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Default text format: declaration, blank line, attributes wrapped at 60, CR LF.
    return replaceFileWithXml (file, element, 32, maxPartFileBytes);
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
