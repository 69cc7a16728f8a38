// The built LV2 bundle's description of the parameters, read as a host reads it: every value it
// offers for a stepped parameter, sent back to the plug-in, selects the entry it is labelled with.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "processor/VelkMorvastProcessor.h"

namespace
{
struct ScalePoint
{
    juce::String label;
    double value = 0.0;
};

struct Described
{
    juce::String minimum, maximum;
    std::vector<ScalePoint> points;
};

// The parameters of a description, by IRI: each subject starts at the left margin, its statements
// are indented below it.
std::map<juce::String, Described> readParameters (const juce::String& ttl)
{
    std::map<juce::String, Described> parameters;
    Described* current = nullptr;
    for (const auto& raw : juce::StringArray::fromLines (ttl))
    {
        const auto line = raw.trim();
        if (raw.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (raw[0]))
        {
            current = raw.startsWith ("plug:") ? &parameters[raw.fromFirstOccurrenceOf ("plug:", false, false).trim()]
                                               : nullptr;
            continue;
        }
        if (current == nullptr)
            continue;
        const auto rest = line.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (";", false, false).trim();
        if (line.startsWith ("lv2:minimum "))
            current->minimum = rest;
        else if (line.startsWith ("lv2:maximum "))
            current->maximum = rest;
        else if (line.startsWith ("rdfs:label ") && raw.startsWith ("\t\t"))
            current->points.push_back ({ rest.unquoted(), 0.0 });
        else if (line.startsWith ("rdf:value ") && ! current->points.empty())
            current->points.back().value = rest.getDoubleValue();
    }
    // Subjects that are no parameter (the port groups and buses) have neither range nor points.
    for (auto it = parameters.begin(); it != parameters.end();)
        it = it->second.minimum.isEmpty() ? parameters.erase (it) : std::next (it);
    return parameters;
}
} // namespace

TEST (Lv2Description, EveryScalePointIsAPlainValueThatSelectsItsLabel)
{
    const auto ttlFile = juce::File (VELK_LV2_BINARY).getSiblingFile ("dsp.ttl");
    ASSERT_TRUE (ttlFile.existsAsFile()) << ttlFile.getFullPathName();
    const auto described = readParameters (ttlFile.loadFileAsString());

    VelkMorvastProcessor processor;
    int stepped = 0, choices = 0;
    for (auto* p : processor.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (param, nullptr);
        const auto id = param->getParameterID();
        SCOPED_TRACE (id.toStdString());
        const auto found = described.find (id);
        ASSERT_NE (found, described.end());
        const auto& d = found->second;

        // The range is the plain one the plug-in reads its values in.
        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ ((float) d.minimum.getDoubleValue(), range.start);
        EXPECT_FLOAT_EQ ((float) d.maximum.getDoubleValue(), range.end);

        if (! param->isDiscrete())
        {
            EXPECT_TRUE (d.points.empty());
            continue;
        }
        ++stepped;
        choices += param->getNumSteps() > 2 && dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr ? 1 : 0;
        ASSERT_EQ ((int) d.points.size(), param->getNumSteps());

        // A host offering the points sends their values as they stand; the plug-in reads them as plain
        // values (the wrapper normalises each one through the parameter's range).
        for (size_t i = 0; i < d.points.size(); ++i)
        {
            const auto& point = d.points[i];
            EXPECT_GE (point.value, (double) range.start);
            EXPECT_LE (point.value, (double) range.end);
            const float sent = param->convertTo0to1 ((float) point.value);
            EXPECT_EQ (param->getText (sent, 1024), point.label) << "point " << i << " at " << point.value;
            EXPECT_EQ (param->getText (sent, 1024), param->getText ((float) i / (float) (d.points.size() - 1), 1024));
        }
    }
    EXPECT_GT (stepped, 50);
    EXPECT_GT (choices, 10);   // STRIKER, WIRE, SPACE TYPE, ECHO TYPE and TIME, VAIVÉN's ROUTE ... on every pad
}
