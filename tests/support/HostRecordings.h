#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace velk::test
{

// Where a recorded host's sample time stands at the start of each block: taken from its message where it
// sent one, carried on by the block's length between its messages while it rolls; -1 where it is stopped
// (or has not spoken yet). `message (block)` answers the frame and the rolling flag the block's message
// holds, or nothing where the host sent none.
template <typename Block, typename Message>
std::vector<long long> rollingFrames (const std::vector<Block>& blocks, int blockSize, Message message)
{
    std::vector<long long> frames;
    frames.reserve (blocks.size());
    long long frame = 0;
    bool rolling = false;
    for (const auto& block : blocks)
    {
        if (const std::optional<std::pair<long long, bool>> sent = message (block))
            std::tie (frame, rolling) = *sent;
        frames.push_back (rolling ? frame : -1);
        if (rolling)
            frame += blockSize;
    }
    return frames;
}

} // namespace velk::test
