#pragma once

#include <type_traits>

namespace velk::morvast
{

// Eight rows (one per pad) by 16 steps, with per-step lanes and a length per row.
// Plain fixed-size record, copied whole.
struct Pattern
{
    static constexpr int numRows = 8;
    static constexpr int numSteps = 16;

    float velocity[numRows][numSteps] {};   // 0 = step off
    float position[numRows][numSteps];      // negative = free (the pad's own A POSITION)
    int rowLength[numRows];                 // 1..16
    float chance[numRows][numSteps];        // 1 = always
    float pitch[numRows][numSteps] {};      // semitones on top of TUNE

    Pattern() noexcept
    {
        for (int r = 0; r < numRows; ++r)
        {
            rowLength[r] = numSteps;
            for (int s = 0; s < numSteps; ++s)
            {
                position[r][s] = -1.0f;
                chance[r][s] = 1.0f;
            }
        }
    }

    // Element-wise; a NaN anywhere makes two patterns unequal.
    bool operator== (const Pattern& other) const noexcept;
    bool operator!= (const Pattern& other) const noexcept { return ! (*this == other); }

    // The row's length as the clock plays it: clamped to 1..16.
    int playedLength (int row) const noexcept;

    // Column of the row at a global step number.
    int columnAt (int row, long long step) const noexcept;
};

static_assert (std::is_trivially_copyable_v<Pattern>);

} // namespace velk::morvast
