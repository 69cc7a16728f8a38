#pragma once

#include <numbers>

namespace velk::morvast
{

// π for the whole code, in the precision each computation runs in (the float values are the double
// ones rounded once, so a float formula gives the same numbers as with a float literal of π).
inline constexpr double pi = std::numbers::pi;
inline constexpr double twoPi = 2.0 * std::numbers::pi;
inline constexpr float piFloat = std::numbers::pi_v<float>;
inline constexpr float twoPiFloat = 2.0f * std::numbers::pi_v<float>;

} // namespace velk::morvast
