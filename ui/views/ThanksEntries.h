#pragma once

#include <span>

namespace velk::morvast::ui
{

// One row of the credits: kind 4 the lead credit (text and detail), 0 a group heading, 1 a name packed
// into a row with the others of its group, any other kind a credit with its detail. Texts are UTF-8.
struct ThanksEntry
{
    int kind;
    const char* text;
    const char* detail;
};

// The credits of this instrument, in the order the page shows them.
extern const std::span<const ThanksEntry> entries;

} // namespace velk::morvast::ui
