#pragma once

namespace velk::morvast
{

// How hard a step of the pattern is struck, by the names the kit's menus, its clicks and the factory
// kits' pattern letters ("X", "x", "-") use. A step at 0 is off.
namespace stepLevel
{
inline constexpr float loud = 0.95f;
inline constexpr float normal = 0.72f;
inline constexpr float soft = 0.42f;
inline constexpr float off = 0.0f;
} // namespace stepLevel

} // namespace velk::morvast
