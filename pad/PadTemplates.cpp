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

std::unique_ptr<juce::XmlElement> templatesToElement (const std::vector<Template>& templates)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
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
    }
    return root;
}

} // namespace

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
    return templatesToElement (templates)->toString();
}

namespace
{
bool rewriteWouldDrop (const juce::File& file)
{
    if (file == juce::File() || ! morvast::isNonEmptyRegularFile (file))
        return false;
    juce::String text;
    if (! morvast::readTextCapped (file, maxTemplateFileBytes, text))
        return true;
    const auto root = morvast::parseXmlText (text);
    return root == nullptr || ! root->hasTagName (rootTag) || root->getNumChildElements() > maxUserTemplates;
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
    if (rewriteWouldDrop (file))
    {
        const auto kept = morvast::keepDamagedCopy (file);
        if (kept == juce::File())
            return false;
        if (keptAs != nullptr)
            *keptAs = kept;
    }

    return morvast::replaceFileWithText (file, templatesToXml (templates));
}

bool isDamagedTemplateFile (const juce::File& file)
{
    if (file == juce::File() || ! morvast::isNonEmptyRegularFile (file))
        return false;
    juce::String text;
    return ! morvast::readTextCapped (file, maxTemplateFileBytes, text) || morvast::parseXmlText (text) == nullptr;
}

} // namespace velk::pad
