#include "ui/views/ThanksEntries.h"

namespace velk::morvast::ui
{

namespace
{
// Only this project, the two typefaces it embeds and the framework it is built on are credited; the
// licences named here ship with the source (LICENSE and assets/fonts/).
constexpr ThanksEntry table[] = {
    { 4, "OSKELANE",
      "VELK MORVAST is free software: share it and change it under the GNU General Public License, version 3 or later." },
    { 0, "TYPEFACES", "" },
    { 3, "SAIRA CONDENSED", "SemiBold, under the SIL Open Font License 1.1" },
    { 3, "SYNCOPATE", "Bold, under the Apache License 2.0" },
    { 0, "FRAMEWORK", "" },
    { 3, "JUCE 7", "used under its open-source licence, the GNU General Public License v3" },
    { 3, "THANK YOU FOR PLAYING", "The full licence texts come with the source code." },
};
} // namespace

const std::span<const ThanksEntry> entries { table };

} // namespace velk::morvast::ui
