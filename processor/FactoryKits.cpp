/*
 * Builds the ten kit presets and appends them to the caller's list. Each call of kit takes a name,
 * preset-wide settings and a table with one row per pad, and writes them into a fresh Draft: first
 * parts and values pad by pad, then the pattern rows, then the preset-wide settings. The finished
 * draft is copied to the end of the list, so the order of the calls is the order of the presets. A
 * row's position in its table is its pad index, so moving a row moves both its sound and its
 * pattern to another pad.
 */
#include "processor/PresetDraft.h"

namespace velk::morvast::factory
{

namespace
{
    // One pad of a kit, as a row of its table: the part ("A" on both bodies, or "A / B"), the
    // striker label, A SIZE, A DECAY, A MATERIAL, HARDNESS, the further values and the pattern row.
    struct KitPad
    {
        // The pointers refer to string literals in the tables, which live as long as the program,
        // so a row owns no text and frees nothing.
        const char* parts;
        // Labels and part names are plain text, so the compiler cannot catch a misspelling.
        const char* strikerLabel;
        // All four are floats told apart by position alone, so two swapped columns still compile.
        // The first WATER TANK row, 1.6, 0.5, 0.3, 0.2, reads as size 1.6, decay 0.5, material 0.3
        // and hardness 0.2.
        float size, decay, material, hardness;
        // May be empty, as in the TABLE row of the first kit; the pad then gets only its columns
        // and its pattern row.
        Settings further;
        // Rows need not share one length: the tables mix rows of sixteen characters with rows of
        // eight, five or three.
        const char* row;
    };

    // Turns one table into one preset. The counter p is the pad index in both loops, so the third
    // row fills pad index 2, whose two parts are entries 4 and 5 of partNames. The rows of the
    // initializer_list are gone once the calling statement ends, so nothing here may keep a
    // pointer to a KitPad.
    void kit (std::vector<Preset>& list, const char* name, const Settings& globals, std::initializer_list<KitPad> pads)
    {
        // A table needs exactly one row for each pad. jassert checks this in debug builds only, so
        // run one after adding or removing a row.
        jassert (pads.size() == (size_t) numPads);
        // A fresh draft for each kit: what a table does not name keeps the value the draft starts
        // with, and no kit inherits from the one before it.
        Draft d (name, "KITS");

        int p = 0;
        for (const auto& pad : pads)
        {
            setParts (d, p, pad.parts);
            // These five columns are filled in by every row. The striker goes in as a label among
            // plain numbers, since a setting can hold either.
            apply (d, p, { { aSize, pad.size },
                           { aDecay, pad.decay },
                           { aMaterial, pad.material },
                           { striker, pad.strikerLabel },
                           { hard, pad.hardness } });
            // Comes after the columns, so an entry that named one of their parameters again would
            // have the last word. No table does so at present; they add values such as level, pan
            // or the wire.
            apply (d, p, pad.further);
            ++p;
        }

        // Back to the first pad, so that each pattern row lands on the same pad as the sound from
        // its table row.
        p = 0;
        for (const auto& pad : pads)
            d.row (p++, pad.row);

        // The globals go in under pad index 0. Keep pad values such as level or pan out of them:
        // they would be applied under that index and not to all the pads.
        apply (d, 0, globals);
        // The list stores its own copy as a plain Preset; the draft ends with this call.
        list.push_back (static_cast<const Preset&> (d));
    }
}

// Only appends, so what already stands in the list decides the program numbers. buildList calls
// this after adding INIT, which makes the first kit program 1 and the last program 10. Adding or
// removing a kit shifts every program after it and changes the total that buildList asserts.
void kits (std::vector<Preset>& list)
{
    // The second row shows a shape that eight of the ten kits use: two different parts, the wire
    // turned on with BUZZ, and a bLevel for the second body. spaceLevel and spaceType are not
    // named here and stay as the draft had them.
    kit (list, "KITCHEN AT NIGHT", { { spaceSize, 0.35f }, { spaceDecay, 1.2f } }, {
        { "WATER TANK",    "MALLET", 1.6f, 0.5f,  0.3f, 0.2f, { { level, 0.9f }, { felt, 0.4f } },  "X.....x...X....." },
        { "LID / SHEET",   "HIT",    1.0f, 0.4f,  0.4f, 0.8f, { { grit, 0.6f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.7f },
                                                                { bSize, 0.6f }, { bLevel, 0.5f } }, "....X.......X..-" },
        { "WINE GLASS",    "HIT",    0.6f, 0.12f, 0.8f, 0.9f, { { level, 0.5f }, { felt, 0.3f } },  "x.x.x.x.x.x.x.x." },
        { "JAR",           "MALLET", 1.0f, 0.6f,  0.7f, 0.6f, { { pan, -0.4f } },                   "..-.....-..-...." },
        { "DRAWER",        "HIT",    1.0f, 0.8f,  0.3f, 0.6f, { { pan, 0.4f } },                    ".....x.........x" },
        { "BOTTLE",        "DROP",   0.8f, 0.7f,  0.7f, 0.7f, { { level, 0.5f }, { strTime, 420 } }, "..............X." },
        { "TABLE",         "TOUCH",  1.0f, 0.5f,  0.3f, 0.6f, {},                                   "...x......x....." },
        { "GLASS BOWL",    "HIT",    1.0f, 1.0f,  0.6f, 0.5f, { { level, 0.55f }, { space, 0.45f } }, "X..............." },
    });

    // The echo globals hold for the whole preset, while echo itself is set on one pad only, STRUCK
    // PIPE at 0.3. echoType and echoTime are not named and keep the draft's values.
    kit (list, "PLATFORM", { { spaceType, "HALL" }, { spaceSize, 0.6f }, { spaceDecay, 2.6f }, { spaceLevel, 0.6f },
                             { echoFeedback, 0.4f }, { echoLevel, 0.5f } }, {
        { "PLATFORM",       "MALLET", 1.3f,  0.35f, 0.3f, 0.25f, { { level, 0.95f } },                 "X..x......X....." },
        { "RAIL / GATE",    "HIT",    1.0f,  0.25f, 0.5f, 0.9f,  { { grit, 0.5f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.55f },
                                                                   { bLevel, 0.4f } },                 "....X.......X..." },
        { "HIGH IRON",      "HIT",    0.45f, 0.1f,  0.6f, 0.95f, { { level, 0.45f }, { felt, 0.5f } }, "x-x-x-x-x-x-x-xx" },
        { "CARRIAGE",       "SCRAPE", 1.0f,  0.6f,  0.4f, 0.4f,  { { pan, 0.3f }, { strTime, 180 } },  "......x.......x." },
        { "STRUCK PIPE",    "HIT",    1.0f,  0.7f,  0.6f, 0.7f,  { { tune, -5 }, { echo, 0.3f } },     "..x....." },
        { "GEAR",           "DROP",   1.0f,  0.4f,  0.5f, 0.8f,  { { pan, -0.3f }, { strTime, 260 } }, "...........x...." },
        { "ENGINE HOUSING", "BREATH", 1.0f,  0.3f,  0.3f, 0.2f,  { { level, 0.4f }, { strTime, 900 } }, "x..............." },
        { "OPEN IRON",      "MALLET", 1.0f,  1.5f,  0.6f, 0.4f,  { { level, 0.5f }, { space, 0.5f } },  "........X......." },
    });

    // GATE fills two rows, once HIT at size 0.35 and once SCRAPE at size 1.0. Pads are told apart
    // by position and not by part name, so a change to one leaves the other alone.
    kit (list, "RUST", { { spaceSize, 0.5f }, { spaceDecay, 1.6f }, { spaceLevel, 0.6f } }, {
        { "LOW IRON",    "MALLET", 1.8f,  0.3f,  0.2f, 0.2f,  { { level, 0.95f }, { felt, 0.5f } },  "X.......X.x....." },
        { "SHEET / LID", "HIT",    1.0f,  0.3f,  0.5f, 0.85f, { { grit, 0.8f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.8f },
                                                                { bSize, 0.8f }, { bLevel, 0.55f } }, "....X.......X..." },
        { "GATE",        "HIT",    0.35f, 0.08f, 0.7f, 1.0f,  { { level, 0.4f } },                   "x.xxx.xxx.xxx.x" },
        { "DARK IRON",   "HIT",    1.0f,  0.6f,  0.4f, 0.5f,  { { tune, -12 } },                     "...........x...." },
        { "STRUCK PIPE", "MALLET", 0.7f,  0.5f,  0.6f, 0.6f,  { { pan, 0.5f } },                     ".x....x..x....x." },
        { "GATE",        "SCRAPE", 1.0f,  0.4f,  0.5f, 0.6f,  { { pan, -0.5f }, { strTime, 120 } },  "......x." },
        { "SHEET",       "DROP",   1.2f,  0.5f,  0.5f, 0.7f,  { { strTime, 600 } },                  "..............x." },
        { "OPEN IRON",   "BOW",    1.0f,  1.0f,  0.6f, 0.5f,  { { level, 0.45f }, { space, 0.5f }, { strTime, 1600 } }, "X..............." },
    });

    // Each row names a single part, so both bodies of a pad share it, and no row turns the wire
    // on.
    kit (list, "WOODSHED", { { spaceSize, 0.3f }, { spaceDecay, 0.9f }, { spaceLevel, 0.6f } }, {
        { "CRATE",  "MALLET", 1.5f, 0.6f, 0.2f, 0.3f, { { level, 0.95f } },                "X.....X...x....." },
        { "TABLE",  "HIT",    0.8f, 0.3f, 0.3f, 0.8f, { { grit, 0.5f } },                  "....X.......X..x" },
        { "BLOCK",  "HIT",    0.6f, 0.3f, 0.3f, 0.9f, { { level, 0.5f } },                 "x.x.x.xx" },
        { "DRAWER", "MALLET", 1.0f, 0.8f, 0.3f, 0.5f, { { pan, -0.4f } },                  "..x.......x....." },
        { "BLOCK",  "MALLET", 1.2f, 0.6f, 0.3f, 0.6f, { { pan, 0.4f }, { tune, -5 } },     ".....x.x.....x.." },
        { "CRATE",  "SCRAPE", 1.0f, 0.4f, 0.3f, 0.3f, { { level, 0.5f }, { strTime, 90 } }, "x......." },
        { "TABLE",  "DROP",   1.0f, 0.4f, 0.3f, 0.7f, { { strTime, 380 } },                "...............x" },
        { "DRAWER", "TOUCH",  1.0f, 0.8f, 0.3f, 0.6f, {},                                  "......x......." },
    });

    // Choices such as PLATE, DIGITAL and 1/4 are written as labels, so the table holds no index
    // that would go stale if a choice were inserted before them.
    kit (list, "GLASS HOUSE", { { spaceType, "PLATE" }, { spaceSize, 0.5f }, { spaceDecay, 2.2f }, { spaceLevel, 0.6f },
                                { echoType, "DIGITAL" }, { echoTime, "1/4" }, { echoFeedback, 0.3f }, { echoLevel, 0.4f } }, {
        { "GLASS BOWL",          "MALLET", 2.2f, 0.4f, 0.4f, 0.2f,  { { level, 0.9f }, { felt, 0.4f } },    "X.......X......." },
        { "WINDOW / THIN GLASS", "HIT",    1.0f, 0.3f, 0.6f, 0.85f, { { grit, 0.4f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.6f },
                                                                      { bLevel, 0.4f } },                   "....X.......X..." },
        { "WINE GLASS",          "HIT",    0.5f, 0.1f, 0.8f, 1.0f,  { { level, 0.4f } },                    "xx.xx.xx.xx.xx.x" },
        { "JAR",                 "HIT",    1.0f, 0.8f, 0.7f, 0.6f,  { { pan, -0.5f }, { tune, 3 } },        "..x.....x....." },
        { "BOTTLE",              "HIT",    1.0f, 0.8f, 0.7f, 0.6f,  { { pan, 0.5f }, { tune, -2 } },        ".....x.......x.." },
        { "GLASS RIM",           "BOW",    1.0f, 1.0f, 0.8f, 0.4f,  { { level, 0.45f }, { strTime, 1200 } }, "X..............." },
        { "THIN GLASS",          "DROP",   0.8f, 0.5f, 0.7f, 0.8f,  { { strTime, 500 } },                   "............x..." },
        { "WINE GLASS",          "MALLET", 1.0f, 1.0f, 0.8f, 0.4f,  { { level, 0.45f }, { space, 0.6f } },  "......x........." },
    });

    // The two TOM pads form a pair that differs in more than pan: size 1.0 with bend 5 and glide
    // 90 against size 0.8 with bend 4 and glide 70. This is the one kit that leaves spaceSize at
    // the draft's value.
    kit (list, "SKIN AND BONE", { { spaceDecay, 1.1f }, { spaceLevel, 0.5f } }, {
        { "FLOOR TOM",  "MALLET", 1.6f, 0.6f, 0.4f, 0.3f,  { { level, 0.95f } },                   "X..x....X..x...." },
        { "TOM / SHEET", "HIT",   0.7f, 0.4f, 0.5f, 0.85f, { { grit, 0.7f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.75f },
                                                             { bSize, 1.5f }, { bLevel, 0.5f } },  "....X.......X..." },
        { "BLOCK",      "HIT",    0.5f, 0.2f, 0.4f, 0.9f,  { { level, 0.5f } },                    "x.x.x.x.x.x.x.x." },
        { "TOM",        "MALLET", 1.0f, 0.7f, 0.5f, 0.5f,  { { pan, -0.4f }, { bend, 5 }, { glide, 90 } }, "...........x.x.." },
        { "TOM",        "MALLET", 0.8f, 0.6f, 0.5f, 0.5f,  { { pan, 0.4f }, { bend, 4 }, { glide, 70 } },  "..............xx" },
        { "SKIN",       "SCRAPE", 1.0f, 0.5f, 0.5f, 0.4f,  { { level, 0.5f }, { strTime, 140 } },  ".x...x...x...x.." },
        { "FLOOR TOM",  "TOUCH",  1.2f, 0.5f, 0.4f, 0.6f,  {},                                     "......x." },
        { "SKIN",       "DROP",   1.0f, 0.5f, 0.5f, 0.7f,  { { strTime, 450 } },                   "..........X....." },
    });

    // The only kit that names swing; the other nine keep the draft's value. Two rows are shorter
    // than the rest: the scraped ENGINE HOUSING has 13 characters and GATE has 11.
    kit (list, "MACHINE ROOM", { { swing, 0.1f }, { spaceSize, 0.4f }, { spaceDecay, 1.0f }, { spaceLevel, 0.5f },
                                 { echoType, "BUCKET" }, { echoTime, "1/4T" }, { echoLevel, 0.5f } }, {
        { "ENGINE HOUSING", "MALLET", 1.3f, 0.4f,  0.3f, 0.3f, { { level, 0.95f } },                "X...X...X...X..." },
        { "GEAR / SHEET",   "HIT",    1.0f, 0.3f,  0.5f, 0.9f, { { grit, 0.6f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.65f },
                                                                 { bLevel, 0.5f } },                "....X.......X..." },
        { "GEAR",           "HIT",    0.4f, 0.12f, 0.6f, 1.0f, { { level, 0.4f } },                 "xxxxxxxxxxxxxxxx" },
        { "STRUCK PIPE",    "HIT",    1.0f, 0.4f,  0.5f, 0.7f, { { tune, 7 } },                     "..x...x...x..x.." },
        { "ENGINE HOUSING", "SCRAPE", 1.0f, 0.3f,  0.4f, 0.5f, { { strTime, 70 } },                 "x.x.x.x.x.x.x" },
        { "RAIL",           "DROP",   1.0f, 0.4f,  0.5f, 0.9f, { { strTime, 200 } },                ".......x........" },
        { "CARRIAGE",       "BREATH", 1.0f, 0.4f,  0.4f, 0.3f, { { level, 0.5f } },                 "........x......." },
        { "GATE",           "HIT",    1.0f, 0.6f,  0.5f, 0.6f, { { echo, 0.4f } },                  "...x......." },
    });

    // The HIT rows of SHEET and LID mirror each other at pan -0.6 and 0.6, but their patterns have
    // 11 and 13 characters. Here the second row is a single part, so no wire is set.
    kit (list, "RAIN ON TIN", { { spaceType, "HALL" }, { spaceSize, 0.5f }, { spaceDecay, 2.0f }, { spaceLevel, 0.6f } }, {
        { "WATER TANK", "MALLET", 1.4f, 0.5f,  0.4f, 0.2f,  { { level, 0.9f } },                     "X.........x....." },
        { "SHEET",      "DROP",   1.0f, 0.4f,  0.5f, 0.8f,  { { strTime, 160 } },                    "....x.......x..." },
        { "LID",        "HIT",    0.5f, 0.15f, 0.6f, 0.95f, { { level, 0.45f } },                    "x-x--x-x-x--x-x-" },
        { "SHEET",      "HIT",    0.6f, 0.3f,  0.6f, 0.9f,  { { level, 0.45f }, { pan, -0.6f } },   "-..-.-..-.-" },
        { "LID",        "HIT",    0.7f, 0.3f,  0.6f, 0.9f,  { { level, 0.45f }, { pan, 0.6f } },    ".-.-..-.-..-." },
        { "GATE",       "DROP",   0.6f, 0.4f,  0.6f, 0.9f,  { { strTime, 120 } },                    "..x.." },
        { "WATER TANK", "BREATH", 1.0f, 0.6f,  0.5f, 0.6f,  { { level, 0.4f }, { strTime, 1500 } },  "X..............." },
        { "HIGH IRON",  "MALLET", 1.0f, 1.0f,  0.6f, 0.5f,  { { space, 0.5f } },                     "........x......." },
    });

    // No row here has sixteen characters: FLOOR TOM has 7, LID / SHEET 5 and WINE GLASS 3. The
    // dots at the end are part of that length, so trimming a row or padding it to match the others
    // changes its pattern.
    kit (list, "ODD METERS", { { spaceSize, 0.4f }, { spaceDecay, 1.4f }, { spaceLevel, 0.55f },
                               { echoTime, "1/4" }, { echoFeedback, 0.3f }, { echoLevel, 0.35f } }, {
        { "FLOOR TOM",   "MALLET", 1.6f, 0.5f, 0.4f, 0.3f,  { { level, 0.95f } },  "X......" },
        { "LID / SHEET", "HIT",    1.0f, 0.3f, 0.5f, 0.85f, { { grit, 0.6f }, { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.7f },
                                                              { bLevel, 0.5f } }, "....X" },
        { "WINE GLASS",  "HIT",    0.5f, 0.1f, 0.8f, 1.0f,  { { level, 0.4f } },   "x.x" },
        { "JAR",         "MALLET", 1.0f, 0.7f, 0.6f, 0.6f,  {},                    "..x......" },
        { "BLOCK",       "HIT",    1.0f, 0.5f, 0.3f, 0.8f,  { { tune, -3 } },      "x....x....." },
        { "GLASS BOWL",  "HIT",    1.0f, 1.0f, 0.6f, 0.6f,  { { tune, -7 } },      "X............." },
        { "TAUT WIRE",   "HIT",    1.0f, 0.8f, 0.6f, 0.7f,  { { tune, -12 } },     "..x.....x...." },
        { "BOTTLE",      "HIT",    1.0f, 0.7f, 0.7f, 0.7f,  { { tune, 5 } },       "....x.......x" },
    });

    // The wired pad is a TOUCH and sets no grit, unlike the wired pads of the other kits. The two
    // STRUCK PIPE rows differ in size, 0.8 and 0.6, as well as in pan. A kit added after this one
    // would take program 11 and push the builds back.
    kit (list, "FIELD OF IRON", { { spaceType, "HALL" }, { spaceSize, 0.7f }, { spaceDecay, 3.0f }, { spaceLevel, 0.55f } }, {
        { "DARK IRON",    "MALLET", 2.0f, 0.4f,  0.3f, 0.2f, { { level, 0.95f }, { felt, 0.3f } }, "X.....x...X....." },
        { "GATE / SHEET", "TOUCH",  1.0f, 0.4f,  0.5f, 0.8f, { { wireOn, 1.0f }, { wire, "BUZZ" }, { wireAmount, 0.6f }, { bLevel, 0.45f } },
                                                                                                   "....X.......X..." },
        { "HIGH IRON",    "HIT",    0.4f, 0.12f, 0.6f, 1.0f, { { level, 0.4f } },                  "-x-x-x-x-x-x-x-x" },
        { "OPEN IRON",    "HIT",    1.0f, 0.5f,  0.6f, 0.6f, { { tune, -12 } },                    ".......x........" },
        { "STRUCK PIPE",  "HIT",    0.8f, 0.6f,  0.6f, 0.7f, { { pan, -0.5f } },                   "..x..x....x..x.." },
        { "STRUCK PIPE",  "HIT",    0.6f, 0.6f,  0.6f, 0.7f, { { pan, 0.5f } },                    "...x.....x...x.." },
        { "LID",          "SCRAPE", 1.0f, 0.4f,  0.5f, 0.6f, { { strTime, 220 } },                 "..............x." },
        { "OPEN IRON",    "BOW",    0.5f, 1.0f,  0.6f, 0.6f, { { level, 0.4f }, { space, 0.6f }, { strTime, 2400 } }, "X..............." },
    });
}

} // namespace velk::morvast::factory
