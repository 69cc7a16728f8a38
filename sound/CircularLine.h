#pragma once

namespace velk::morvast
{

// Reading a circular delay line between its samples: where a read point falls, and its neighbours.

// A read point on a circular line: the position at or before it, and the fraction on towards the next.
struct LinePoint
{
    int at;
    float t;
};

// The point `delay` samples behind `write` on a line of `length` positions. The index is kept inside the
// line even when rounding lands the wrapped position exactly on its length.
inline LinePoint pointBehind (int write, int length, double delay) noexcept
{
    double position = (double) write - delay;
    if (position < 0.0)
        position += (double) length;
    int at = (int) position;
    const float t = (float) (position - (double) at);
    if (at >= length)
        at -= length;
    return { at, t };
}

inline int nextOnLine (int i, int length) noexcept { return i + 1 == length ? 0 : i + 1; }
inline int previousOnLine (int i, int length) noexcept { return i == 0 ? length - 1 : i - 1; }

// The line `delay` samples behind `write`, linearly interpolated.
inline float readBehind (const float* line, int length, int write, double delay) noexcept
{
    const LinePoint p = pointBehind (write, length, delay);
    const int next = nextOnLine (p.at, length);
    return line[p.at] + (line[next] - line[p.at]) * p.t;
}

} // namespace velk::morvast
