#include "pad/PadTemplates.h"
#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"

#include "sound/ParamTable.h"

namespace velk::pad
{
namespace
{

const char* const rootTag = "PADTEMPLATES";

juce::String idOf (int index) { return velk::morvast::getParamSpec (index).id; }

Template axesTemplate (const char* name, int i0, int i1, int i2, int i3)
{
    Template t;
    t.name = name;
    t.corners = false;
    t.axisTargets = { idOf (i0), idOf (i1), idOf (i2), idOf (i3) };
    return t;
}

Template cornersTemplate (const char* name, int i0, bool down0, int i1, bool down1,
                          int i2, bool down2, int i3, bool down3)
{
    Template t;
    t.name = name;
    t.corners = true;
    t.cornerTargets = { idOf (i0), idOf (i1), idOf (i2), idOf (i3) };
    t.cornerPullsDown = { down0, down1, down2, down3 };
    return t;
}

// True when the first non-blank character is 1, t, T, y or Y.
bool readFlag (const juce::XmlElement& e, const juce::String& attribute)
{
    const auto text = e.getStringAttribute (attribute).trimStart();
    if (text.isEmpty())
        return false;
    const auto c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// The attributes a template's element holds in this version.
bool isKnownAttribute (const juce::String& name)
{
    if (name == "name" || name == "corners")
        return true;
    return name.length() == 2 && juce::String ("tcd").containsChar (name[0]) && name[1] >= '0' && name[1] <= '3';
}

// What of a template's element this version does not read: its other attributes and everything in it.
std::shared_ptr<const juce::XmlElement> unknownPartOf (const juce::XmlElement& e)
{
    auto unknown = std::make_shared<juce::XmlElement> ("TEMPLATE");
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (const auto name = e.getAttributeName (i); ! isKnownAttribute (name))
            unknown->setAttribute (juce::Identifier (name), e.getAttributeValue (i));
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        unknown->addChildElement (new juce::XmlElement (*child));
    if (unknown->getNumAttributes() == 0 && unknown->getFirstChildElement() == nullptr)
        return nullptr;
    return unknown;
}

// The file's root: the one that was there, emptied of its templates, keeps whatever else it held.
std::unique_ptr<juce::XmlElement> templatesToElement (const std::vector<Template>& templates,
                                                      const juce::XmlElement* previousRoot = nullptr)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    if (previousRoot != nullptr)
        for (int i = 0; i < previousRoot->getNumAttributes(); ++i)
            root->setAttribute (juce::Identifier (previousRoot->getAttributeName (i)), previousRoot->getAttributeValue (i));

    for (const auto& t : templates)
    {
        auto* e = root->createNewChildElement ("TEMPLATE");
        e->setAttribute ("name", t.name);
        e->setAttribute ("corners", t.corners ? 1 : 0);
        for (int i = 0; i < 4; ++i)
        {
            const auto n = juce::String (i);
            e->setAttribute ("t" + n, t.axisTargets[(size_t) i]);
            e->setAttribute ("c" + n, t.cornerTargets[(size_t) i]);
            e->setAttribute ("d" + n, t.cornerPullsDown[(size_t) i] ? 1 : 0);
        }
        if (t.unknown != nullptr)
        {
            for (int i = 0; i < t.unknown->getNumAttributes(); ++i)
                if (const auto name = t.unknown->getAttributeName (i); ! isKnownAttribute (name))
                    e->setAttribute (juce::Identifier (name), t.unknown->getAttributeValue (i));
            for (auto* child = t.unknown->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                e->addChildElement (new juce::XmlElement (*child));
        }
    }
    return root;
}

} // namespace

bool Template::operator== (const Template& other) const
{
    if (name != other.name || corners != other.corners || axisTargets != other.axisTargets
        || cornerTargets != other.cornerTargets || cornerPullsDown != other.cornerPullsDown)
        return false;
    if (unknown == nullptr || other.unknown == nullptr)
        return unknown == other.unknown;
    return unknown->isEquivalentTo (other.unknown.get(), false);
}

juce::String axisLetter (int axis)
{
    static const char* const letters[] = { "X", "Y", "Z", "W" };
    return letters[juce::jlimit (0, 3, axis)];
}

std::vector<Template> padTemplates()
{
    using namespace velk::morvast;
    constexpr bool up = false, down = true;

    return {
        axesTemplate ("THE BODY",       aSize, aDecay, aMaterial, aBright),
        axesTemplate ("THE STRIKE",     hard, strTime, grit, bend),
        axesTemplate ("WHERE YOU HIT",  aPosition, aStretch, hard, aModes),
        axesTemplate ("TWO BODIES",     wireAmount, bSize, bDecay, wireBack),
        axesTemplate ("THE DAMPER",     felt, hand, aDecay, bDecay),
        axesTemplate ("TUNE AND BEND",  tune, bend, glide, aStretch),
        axesTemplate ("THE CASE",       spaceSize, spaceDecay, spaceLevel, echoFeedback),
        axesTemplate ("SEND AND THROW", space, echo, echoFeedback, echoLevel),
        cornersTemplate ("FOUR OBJECTS",    aSize, up, aMaterial, up, aDecay, down, aBright, up),
        cornersTemplate ("CHOKE AND BLOOM", hand, up, spaceDecay, up, felt, up, aDecay, up),
        cornersTemplate ("INTO THE CASE",   space, up, echo, up, grit, up, echoFeedback, up),
        cornersTemplate ("DROP OUT",        padIndex (0, level), down, padIndex (1, level), down,
                                            padIndex (2, level), down, padIndex (3, level), down),
    };
}

std::vector<Template> parseTemplates (const juce::String& xmlText)
{
    std::vector<Template> result;
    const auto root = velk::morvast::parseXmlText (xmlText);
    if (root == nullptr)
        return result;

    for (auto* e : root->getChildIterator())
    {
        if ((int) result.size() >= maxUserTemplates)
            break;

        Template t;
        t.name = e->getStringAttribute ("name");
        t.corners = readFlag (*e, "corners");
        for (int i = 0; i < 4; ++i)
        {
            const auto n = juce::String (i);
            t.axisTargets[(size_t) i] = e->getStringAttribute ("t" + n);
            t.cornerTargets[(size_t) i] = e->getStringAttribute ("c" + n);
            t.cornerPullsDown[(size_t) i] = readFlag (*e, "d" + n);
        }
        t.unknown = unknownPartOf (*e);
        result.push_back (std::move (t));
    }
    return result;
}

std::vector<Template> readTemplateFile (const juce::File& file)
{
    // A regular file only: a FIFO standing in its place would block the message thread for good.
    juce::String text;
    if (! morvast::readTextCapped (file, maxTemplateFileBytes, text))
        return {};
    return parseTemplates (text);
}

juce::String templatesToXml (const std::vector<Template>& templates)
{
    return morvast::xmlTextThatReadsBack (*templatesToElement (templates), 32, maxTemplateFileBytes);
}

namespace
{
// The template file as it is before a rewrite: its root, when it is one a list of templates was read
// from whole (null when there is none, or nothing of it can be kept by a rewrite), and whether the rewrite
// would drop what the list cannot have come from.
struct FileBeforeRewrite
{
    std::unique_ptr<juce::XmlElement> root;
    bool wouldDrop = false;
};

FileBeforeRewrite readBeforeRewrite (const juce::File& file)
{
    FileBeforeRewrite before;
    if (file == juce::File() || ! morvast::isNonEmptyRegularFile (file))
        return before;
    juce::String text;
    if (! morvast::readTextCapped (file, maxTemplateFileBytes, text))
    {
        before.wouldDrop = true;
        return before;
    }
    before.root = morvast::parseXmlText (text);
    before.wouldDrop = before.root == nullptr || ! before.root->hasTagName (rootTag)
                       || before.root->getNumChildElements() > maxUserTemplates;
    if (before.wouldDrop)
        before.root = nullptr;
    return before;
}
} // namespace

bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates, juce::File* keptAs)
{
    if ((int) templates.size() > maxUserTemplates || file == juce::File())
        return false;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The list written was made from what could be read: a file that could not be read (cut short,
    // damaged by hand, too large), another kind of document, or one holding more templates than a
    // list takes still holds what the rewrite would drop, so it is kept aside first, whole.
    const auto before = readBeforeRewrite (file);
    if (before.wouldDrop)
    {
        const auto kept = morvast::keepDamagedCopy (file);
        if (kept == juce::File())
            return false;
        if (keptAs != nullptr)
            *keptAs = kept;
    }

    return morvast::replaceFileWithXml (file, *templatesToElement (templates, before.root.get()), 32, maxTemplateFileBytes);
}

bool isDamagedTemplateFile (const juce::File& file)
{
    if (file == juce::File() || ! morvast::isNonEmptyRegularFile (file))
        return false;
    juce::String text;
    return ! morvast::readTextCapped (file, maxTemplateFileBytes, text) || morvast::parseXmlText (text) == nullptr;
}

} // namespace velk::pad
