/*
 * Puts the factory list together on first demand and hands out one shared, read-only copy.
 * buildList starts with INIT, lets kits append its ten presets, then adds the one-pad presets
 * through three helpers. Each helper starts from keysBuild, and the row's further settings go on
 * last, so the row has the last word. The position in the list is the program number: a category
 * must stay in one run, and an entry added in the middle renumbers everything after it.
 */
#include "processor/FactoryPresets.h"
#include "processor/PresetDraft.h"

namespace velk::morvast
{

namespace
{
    using namespace factory;

    // A one-pad build played chromatically.
    Preset build (const char* name, const char* part, const char* strikerLabel,
                  float decay, float material, float hardness, const Settings& further)
    {
        // keysBuild takes the striker as an index, so the label is looked up first. The category
        // stays as keysBuild set it.
        auto d = keysBuild (name, part, labelIndex (striker, strikerLabel), decay, material, hardness);
        // One list carries both the values of the single pad, such as space, and preset-wide ones,
        // such as spaceType.
        apply (d, 0, further);
        return d;
    }

    // A one-pad build whose two bodies, each with its own part, are joined by the wire.
    Preset wired (const char* name, const char* parts, const char* strikerLabel,
                  float decay, float material, float hardness, float handValue, const Settings& further)
    {
        auto d = keysBuild (name, parts, labelIndex (striker, strikerLabel), decay, material, hardness);
        // Replaces the category from keysBuild; the text must be one of those listed beside
        // Preset.
        d.category = "WIRED";
        // Set before the further values, so a row can still override them. The kind of wire is not
        // chosen here: a row that leaves it out, such as BOX ON A SPRING, keeps the one keysBuild
        // gave it.
        apply (d, 0, { { wireOn, 1.0f }, { hand, handValue } });
        apply (d, 0, further);
        return d;
    }

    // A one-pad build that is bowed or blown; the hand stays on a little longer.
    Preset bowed (const char* name, const char* parts, const char* strikerLabel,
                  float decay, float material, float hardness, const Settings& further)
    {
        auto d = keysBuild (name, parts, labelIndex (striker, strikerLabel), decay, material, hardness);
        d.category = "BOWED";
        // A fixed value in place of the handValue that wired takes. The wired rows pass 0.35 to
        // 0.5, so 0.6 lies above them all.
        apply (d, 0, { { hand, 0.6f } });
        apply (d, 0, further);
        return d;
    }

    // The plain starting point: only the striker and one pattern row are set, and everything else
    // stays as Draft leaves it.
    Preset init()
    {
        Draft d ("INIT", "INIT");
        apply (d, 0, { { striker, "MALLET" } });
        // Strokes at steps 0, 4, 8 and 12, counted from 0.
        d.row (0, "X...x...X...x...");
        return d;
    }

    // Appends in program order: 1 INIT, 10 kits, 16 builds, 6 wired and 6 bowed make 39.
    std::vector<Preset> buildList()
    {
        std::vector<Preset> list;
        // Spares the vector from moving its presets as it grows. It is no limit: a fortieth entry
        // would still go in.
        list.reserve (39);

        list.push_back (init());
        // Has to stand between INIT and the builds, because kits appends at the end and its
        // presets must land at 1 to 10.
        kits (list);

        // name, part, striker, A DECAY, A MATERIAL, HARDNESS, further values
        list.push_back (build ("STRUCK PIPE",       "STRUCK PIPE", "HIT",    0.8f, 0.6f,  0.7f,
                               { { space, 0.3f }, { spaceType, "HALL" }, { spaceSize, 0.5f }, { spaceDecay, 2.4f } }));
        list.push_back (build ("GLASS BOWL",        "GLASS BOWL",  "MALLET", 1.2f, 0.7f,  0.5f,
                               { { space, 0.35f }, { spaceType, "PLATE" }, { spaceSize, 0.5f }, { spaceDecay, 2.6f } }));
        list.push_back (build ("TAUT WIRE",         "TAUT WIRE",   "HIT",    1.4f, 0.55f, 0.75f, { { echo, 0.25f }, { echoTime, "1/4" } }));
        list.push_back (build ("FELT ON A JAR",     "JAR",         "MALLET", 0.9f, 0.5f,  0.15f, { { space, 0.3f }, { felt, 0.35f } }));
        list.push_back (build ("RAIL BELL",         "RAIL",        "HIT",    1.6f, 0.7f,  0.8f,
                               { { space, 0.4f }, { aPosition, 0.1f }, { spaceType, "HALL" }, { spaceSize, 0.7f }, { spaceDecay, 3.5f } }));
        list.push_back (build ("THE GATE, TOUCHED", "GATE",        "TOUCH",  1.0f, 0.5f,  0.6f,  { { space, 0.3f } }));
        list.push_back (build ("DROPPED SPOON",     "WINE GLASS",  "DROP",   0.8f, 0.8f,  0.85f, { { space, 0.3f }, { strTime, 500 } }));
        list.push_back (build ("WOODEN KEYS",       "BLOCK",       "MALLET", 1.0f, 0.3f,  0.55f,
                               { { space, 0.25f }, { aStretch, -0.6f }, { spaceSize, 0.4f }, { spaceDecay, 1.2f } }));
        list.push_back (build ("STRING",            "STRING",      "HIT",    1.0f, 0.5f,  0.6f,  { { space, 0.25f }, { aPosition, 0.15f } }));
        list.push_back (build ("BAR",               "BAR",         "MALLET", 1.0f, 0.65f, 0.5f,  { { space, 0.3f } }));
        list.push_back (build ("BELL",              "BELL",        "HIT",    1.0f, 0.75f, 0.6f,
                               { { space, 0.45f }, { spaceType, "HALL" }, { spaceSize, 0.7f }, { spaceDecay, 4 } }));
        // Blown, yet added through build: the category follows the helper and not the striker, so
        // this preset and BOTTLE NECK count as builds and do not get the longer hand of bowed.
        list.push_back (build ("TUBE",              "TUBE",        "BREATH", 1.0f, 0.5f,  0.4f,  { { space, 0.4f }, { strTime, 1500 } }));
        list.push_back (build ("BOTTLE NECK",       "BOTTLE",      "BREATH", 1.4f, 0.6f,  0.3f,
                               { { space, 0.4f }, { aModes, 8 }, { spaceType, "CLOUD" }, { spaceSize, 0.6f }, { spaceDecay, 3 } }));
        list.push_back (build ("STRETCHED PLATE",   "PLATE",       "HIT",    1.2f, 0.6f,  0.7f,  { { space, 0.4f }, { aStretch, 0.7f } }));
        list.push_back (build ("DARK IRON, LOW",    "DARK IRON",   "MALLET", 1.2f, 0.35f, 0.3f,  { { space, 0.3f }, { aBright, -0.6f } }));
        list.push_back (build ("WINDOW",            "WINDOW",      "HIT",    1.0f, 0.7f,  0.75f,
                               { { echo, 0.3f }, { echoType, "REVERSE" }, { echoTime, "1/4" }, { echoFeedback, 0.4f }, { echoLevel, 0.5f } }));

        // name, parts A / B, striker, A DECAY, A MATERIAL, HARDNESS, HAND, further values
        list.push_back (wired ("PIPE LEANING ON GLASS", "STRUCK PIPE / WINE GLASS", "HIT", 0.8f, 0.6f, 0.7f, 0.4f,
                               { { space, 0.3f }, { wireAmount, 0.6f }, { bLevel, 0.7f } }));
        list.push_back (wired ("SYMPATHY",              "TAUT WIRE / STRING",       "HIT", 1.2f, 0.6f, 0.7f, 0.4f,
                               { { space, 0.3f }, { wire, "SYMPATHY" }, { wireAmount, 0.7f }, { wireBack, 0.3f } }));
        list.push_back (wired ("LOOSE SCREW",           "SKIN / SHEET",          "MALLET", 0.8f, 0.5f, 0.5f, 0.5f,
                               { { wire, "BUZZ" }, { wireAmount, 0.75f } }));
        list.push_back (wired ("TWO BELLS, ONE ROPE",   "BELL / RAIL",              "HIT", 1.0f, 0.7f, 0.6f, 0.35f,
                               { { space, 0.45f }, { wire, "SYMPATHY" }, { wireAmount, 0.6f }, { wireBack, 0.4f }, { bSize, 1.5f },
                                 { spaceType, "HALL" }, { spaceSize, 0.7f }, { spaceDecay, 3.5f } }));
        list.push_back (wired ("BOX ON A SPRING",       "CRATE / LOW WIRE",         "HIT", 0.8f, 0.3f, 0.6f, 0.45f,
                               { { wireAmount, 0.7f }, { wireBack, 0.5f }, { bLevel, 0.7f },
                                 { spaceType, "SPRING" }, { spaceSize, 0.5f }, { spaceDecay, 2 } }));
        list.push_back (wired ("GLASS IN THE WATER",    "GLASS RIM / WATER TANK","MALLET", 1.0f, 0.8f, 0.5f, 0.4f,
                               { { space, 0.45f }, { wire, "SYMPATHY" }, { wireAmount, 0.55f }, { wireBack, 0.6f }, { bSize, 0.7f } }));

        // name, part (A / B), striker, A DECAY, A MATERIAL, HARDNESS, further values
        list.push_back (bowed ("BOWED GLASS",            "GLASS BOWL", "BOW",    1.2f, 0.7f,  0.45f,
                               { { space, 0.45f }, { spaceType, "HALL" }, { spaceSize, 0.6f }, { spaceDecay, 3 } }));
        list.push_back (bowed ("BOWED IRON",             "OPEN IRON",  "BOW",    1.0f, 0.6f,  0.55f,
                               { { space, 0.4f }, { spaceType, "CLOUD" }, { spaceSize, 0.6f }, { spaceDecay, 4 } }));
        list.push_back (bowed ("BOWED WIRE",             "LOW WIRE",   "BOW",    1.2f, 0.55f, 0.5f,
                               { { echo, 0.25f }, { echoTime, "1/4." }, { echoFeedback, 0.45f } }));
        list.push_back (bowed ("BREATH ACROSS A BOTTLE", "BOTTLE",     "BREATH", 1.4f, 0.6f,  0.35f, { { space, 0.5f }, { aModes, 10 } }));
        list.push_back (bowed ("WIND IN THE PIPE",       "TUBE",       "BREATH", 1.4f, 0.5f,  0.6f,
                               { { space, 0.5f }, { grit, 0.5f }, { spaceType, "SHIMMER" }, { spaceSize, 0.6f }, { spaceDecay, 4 },
                                 { spaceLevel, 0.5f } }));
        // bowed does not turn the wire on, so this two-part row does it itself. It stays in the
        // BOWED category all the same.
        list.push_back (bowed ("BOWED RAIL",             "RAIL / HIGH IRON", "BOW", 1.0f, 0.6f, 0.6f,
                               { { space, 0.45f }, { wireOn, 1.0f }, { wire, "SYMPATHY" }, { wireAmount, 0.45f }, { bLevel, 0.4f } }));

        // Catches a row added or lost by accident, in debug builds only. When the total changes on
        // purpose, change this number, the reserve above and the ranges noted beside
        // getFactoryPresets together.
        jassert (list.size() == 39);
        return list;
    }
}

const std::vector<Preset>& getFactoryPresets()
{
    // A function-local static is built once, and a thread that asks during the build waits for
    // it; should the build throw, the next call starts again.
    static const std::vector<Preset> presets = buildList();
    // Every caller gets the same list, so a reference to a preset stays valid until static objects
    // are destroyed at program exit.
    return presets;
}

} // namespace velk::morvast
