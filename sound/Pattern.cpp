/*
 * Compares patterns by value and wraps a running step number into each row's own loop length.
 */
#include "sound/Pattern.h"

#include <algorithm>

namespace velk::morvast
{

bool Pattern::operator== (const Pattern& o) const noexcept
{
    for (int r = 0; r < numRows; ++r)
    {
        if (rowLength[r] != o.rowLength[r])
            return false;
        for (int s = 0; s < numSteps; ++s)
            if (! (velocity[r][s] == o.velocity[r][s] && position[r][s] == o.position[r][s]
                   && chance[r][s] == o.chance[r][s] && pitch[r][s] == o.pitch[r][s]))
                return false;
    }
    return true;
}

int Pattern::playedLength (int row) const noexcept
{
    // The lower bound of 1 keeps columnAt from dividing by zero.
    return std::clamp (rowLength[row], 1, numSteps);
}

int Pattern::columnAt (int row, long long step) const noexcept
{
    const long long length = playedLength (row);
    const long long c = step % length;
    // The remainder takes the step's sign: -1 over length 16 gives -1, then column 15.
    return (int) (c < 0 ? c + length : c);
}

} // namespace velk::morvast
