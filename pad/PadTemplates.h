#pragma once

#include <array>
#include <memory>
#include <vector>
#include <juce_core/juce_core.h>

namespace velk::pad
{

// A named pad setup: the mode, both target sets and the corner directions.
// Corners are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right.
struct Template
{
    juce::String name;
    bool corners = false;                       // false: AXES, true: CORNERS
    std::array<juce::String, 4> axisTargets;    // parameter ids moved by X, Y, Z, W; empty = none
    std::array<juce::String, 4> cornerTargets;  // parameter ids of corners 0..3; empty = none
    std::array<bool, 4> cornerPullsDown {};     // corner i pulls its target down to 0 rather than up to 1

    // What the template's element in the file held that this version does not know (attributes of a
    // later version, elements inside it), as an element of that name; null when there was nothing. A
    // rewrite of the file writes it back with the template.
    std::shared_ptr<const juce::XmlElement> unknown;

    // Equal fields, and unknown parts that are equivalent (or both absent).
    bool operator== (const Template& other) const;
};

// Letter of an axis index: 0 "X", 1 "Y", 2 "Z", 3 "W".
juce::String axisLetter (int axis);

// The twelve built-in templates in menu order; the first is the start-up default.
std::vector<Template> padTemplates();

// The most user templates a list holds. The panel gives each one a menu id of its own above the
// built-ins, so a longer list would run into the ids of the menu's other items.
constexpr int maxUserTemplates = 999;

// A template file larger than this is not read at all.
constexpr juce::int64 maxTemplateFileBytes = 8 * 1024 * 1024;

// Templates from the XML text of a template file: one per child element of the root, in document
// order, at most maxUserTemplates, each with what this version does not know of it. Text that is no
// XML, or that declares a DTD, yields none.
std::vector<Template> parseTemplates (const juce::String& xmlText);

// Reads a template file: none when it is missing, unreadable, larger than maxTemplateFileBytes or
// malformed.
std::vector<Template> readTemplateFile (const juce::File& file);

// The XML text of a template file holding the given templates.
juce::String templatesToXml (const std::vector<Template>& templates);

// Writes the whole file through a temporary file beside it, so the old file stays intact unless
// the new one is complete. What the file's root element holds that this version does not know (its
// attributes) is kept, and so is each template's unknown part. A file there that the list cannot have come from whole (one that cannot
// be read, another kind of document, more templates than a list holds) is kept beside itself first (see
// morvast::keepDamagedCopy); keptAs, when given, receives the kept copy. False when the folder cannot
// be made, a damaged file cannot be kept, the write fails, or the list is longer than
// maxUserTemplates (a template that could never be listed would be lost from sight).
bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates, juce::File* keptAs = nullptr);

// A non-empty regular file that readTemplateFile cannot read: too large, unreadable, or no XML.
bool isDamagedTemplateFile (const juce::File& file);

} // namespace velk::pad
