#include "EditorRig.h"

using velk::test::EditorRig;
using R = juce::Rectangle<int>;

// The header is a chain: each key follows the one before it, from the logo's width on.
TEST (EditorLayout, HeaderChain)
{
    EditorRig rig;
    auto& e = rig.e();
    // The header starts at the content's origin: its keys' places are the design's.
    EXPECT_EQ (e.header.getBounds(), R (0, 0, VelkMorvastEditor::designWidth, 64));
    const int L = e.header.logoWidth();
    EXPECT_GT (L, 60);
    EXPECT_LT (L, 400);
    EXPECT_EQ (e.header.nameSpotArea, R (20, 12, L + 8, 32));
    EXPECT_EQ (e.header.prevKey.getBounds(), R (L + 38, 16, 24, 26));
    EXPECT_EQ (e.header.presetBox.getBounds(), R (e.header.prevKey.getRight() + 26, 14, 210, 30));
    EXPECT_EQ (e.header.nextKey.getBounds(), R (e.header.presetBox.getRight() + 2, 16, 24, 26));
    EXPECT_EQ (e.header.saveKey.getBounds(), R (e.header.nextKey.getRight() + 8, 17, 46, 24));
    EXPECT_EQ (e.header.kitKey.getBounds(), R (e.header.saveKey.getRight() + 6, 17, 38, 24));
    EXPECT_EQ (e.header.seqKey.getBounds(), R (e.header.kitKey.getRight() + 4, 17, 38, 24));
    EXPECT_EQ (e.header.vaivenKey.getBounds(), R (e.header.seqKey.getRight() + 6, 17, 62, 24));
    EXPECT_EQ (e.header.playKey.getBounds(), R (e.header.vaivenKey.getRight() + 14, 17, 48, 24));
    EXPECT_EQ (e.header.tempoKnob.getBounds(), R (e.header.playKey.getRight() + 8, 14, 30, 30));
    // The header's text keys end before the icon keys begin.
    EXPECT_LT (e.header.tempoKnob.getRight(), e.header.randomKey.getX());
}

// What a click in the header strip hits is found the way the framework finds it: on a key it is the key;
// on the strip's own space (the preset well beside its box, the status line, the gaps) it is the content
// behind the header, which paints there and hears the click.
TEST (EditorLayout, HeaderSpaceIsTheContentBehindIt)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& h = e.header;
    for (juce::Component* key : std::initializer_list<juce::Component*> {
             &h.nameSpot, &h.prevKey, &h.presetBox, &h.nextKey, &h.saveKey, &h.kitKey, &h.seqKey, &h.vaivenKey,
             &h.playKey, &h.tempoKnob, &h.randomKey, &h.undoKey, &h.redoKey, &h.historyKey, &h.resetKey, &h.wxyzKey,
             &h.midiKey, &h.skinKey })
    {
        auto* hit = e.content.getComponentAt (rig.placeOf (*key).getCentre());
        EXPECT_TRUE (hit == key || key->isParentOf (hit)) << key->getName() << " " << key->getBounds().toString();
    }

    const std::pair<const char*, juce::Point<int>> spaces[] = {
        { "the preset well left of the box", { h.prevKey.getRight() + 13, 29 } },
        { "the status line", { 590, 56 } },
        { "between TEMPO and RANDOM", { (h.tempoKnob.getRight() + h.randomKey.getX()) / 2, 29 } },
        { "the strip's top edge", { 600, 2 } },
    };
    for (auto [what, at] : spaces)
        EXPECT_EQ (e.content.getComponentAt (at), &e.content) << what;
}

TEST (EditorLayout, IconKeysZonesAndPlates)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& h = e.header;
    const std::pair<juce::Component*, int> icons[] = { { &h.randomKey, 948 }, { &h.undoKey, 974 }, { &h.redoKey, 1000 },
                                                       { &h.historyKey, 1026 }, { &h.resetKey, 1052 },
                                                       { &h.wxyzKey, 1078 }, { &h.midiKey, 1104 }, { &h.skinKey, 1131 } };
    for (auto [key, x] : icons)
        EXPECT_EQ (key->getBounds(), R (x, 16, 26, 26));

    EXPECT_EQ (e.bench.getBounds(), R (24, 64, 688, 272));
    EXPECT_EQ (e.kit.getBounds(), R (24, 528, 688, 208));
    EXPECT_EQ (e.parts.getBounds(), R (724, 168, 432, 340));

    const std::pair<const char*, R> plates[] = {
        { "02  STRIKER", { 24, 344, 140, 176 } },       { "03  BODY A", { 172, 344, 220, 176 } },
        { "04  WIRE + BODY B", { 400, 344, 206, 176 } }, { "05  DAMPER", { 614, 344, 98, 176 } },
        { "07  PAD", { 724, 64, 432, 96 } },             { "08  CASE", { 724, 516, 432, 124 } },
        { "09  PLAY", { 724, 648, 432, 88 } },
    };
    ASSERT_EQ (e.plates.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (e.plates[i]->getTitle(), plates[i].first);
        EXPECT_EQ (e.plates[i]->getArea(), plates[i].second) << plates[i].first;
    }

    const std::pair<juce::Component*, R> keys[] = {
        { &e.kit.loudKey, { 224, 534, 58, 18 } },    { &e.kit.chanceKey, { 286, 534, 58, 18 } },
        { &e.kit.pitchKey, { 348, 534, 58, 18 } },   { &e.kit.clearKey, { 644, 534, 58, 18 } },
        { &e.parts.makePartKey, { 1040, 174, 104, 20 } }, { &e.parts.drawerBKey, { 1008, 174, 24, 20 } },
        { &e.parts.drawerAKey, { 982, 174, 24, 20 } },
    };
    // Where each key lies in the content, whichever section holds it.
    for (auto [key, r] : keys)
        EXPECT_EQ (e.content.getLocalArea (key->getParentComponent(), key->getBounds()), r) << key->getName();
    EXPECT_TRUE (e.kit.loudKey.getToggleState());
    EXPECT_TRUE (e.parts.drawerAKey.getToggleState());
    EXPECT_EQ (e.parts.getDrawerBody(), 0);
}

TEST (EditorLayout, ModuleControls)
{
    EditorRig rig;
    struct Row { const char* plate; int position; R bounds; };
    const Row rows[] = {
        { "STRIKER", 0, { 36, 378, 34, 18 } },   { "STRIKER", 1, { 76, 376, 76, 22 } },
        { "STRIKER", 2, { 36, 410, 32, 32 } },   { "STRIKER", 4, { 116, 410, 32, 32 } },
        { "STRIKER", 6, { 76, 464, 32, 32 } },   { "BODY A", 0, { 184, 376, 34, 18 } },
        { "BODY A", 4, { 336, 404, 32, 32 } },   { "BODY A", 7, { 286, 462, 32, 32 } },
        { "WIRE", 1, { 452, 374, 142, 22 } },    { "WIRE", 4, { 542, 404, 32, 32 } },
        { "WIRE", 7, { 542, 462, 32, 32 } },     { "DAMPER", 3, { 650, 480, 26, 26 } },
        { "PAD", 0, { 736, 104, 34, 18 } },      { "PAD", 5, { 1080, 96, 32, 32 } },
        { "CASE", 0, { 736, 550, 62, 18 } },     { "CASE", 4, { 1030, 546, 26, 26 } },
        { "CASE", 7, { 902, 594, 64, 22 } },     { "CASE", 9, { 1042, 592, 26, 26 } },
        { "PLAY", 0, { 736, 686, 80, 22 } },     { "PLAY", 1, { 824, 688, 74, 18 } },
        { "PLAY", 3, { 1002, 680, 30, 30 } },    { "PLAY", 4, { 1076, 680, 30, 30 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (rig.placeOf (*rig.control (row.plate, row.position)), row.bounds) << row.plate << " " << row.position;
}

// A RANDOM or RESET dock covers THE KIT when its keys and its note fit there (one row of eight chips
// per row, one more for the where keys), else the lower dock area from under the plates' lamps.
TEST (EditorLayout, RandomDockBounds)
{
    struct Row { int chips; bool where; R bounds; };
    const R kit { 24, 528, 688, 208 }, lower { 24, 400, 688, 336 };
    for (auto row : { Row { 8, true, lower }, Row { 8, false, kit }, Row { 10, false, lower }, Row { 3, false, kit },
                      Row { 0, false, kit }, Row { 0, true, kit }, Row { 17, true, lower }, Row { 9, true, lower } })
    {
        const auto b = VelkMorvastEditor::randomDockBounds (row.chips, row.where);
        EXPECT_EQ (b, row.bounds) << row.chips << (row.where ? " where" : "");
        EXPECT_EQ (b.getBottom(), 736);
    }
    EXPECT_EQ (VelkMorvastEditor::lowerDockArea(), lower);
}

TEST (EditorLayout, StripsOfTheStatusAndTheRunningLine)
{
    EXPECT_EQ (VelkMorvastEditor::statusStrip(), R (200, 48, 780, 15));
    EXPECT_EQ (velk::morvast::ui::KitSection::runningStrip ({ 24, 528, 688, 208 }), R (414, 536, 224, 14));
}
