#pragma once

#include <bitset>
#include <initializer_list>

#include "sound/ParamTable.h"

namespace velk::morvast
{

// What a RANDOM roll or a RESET reaches: the parameter groups, the parts, the pattern, VAIVÉN's route and
// its shores, and whether every pad is in reach or the selected one alone (the globals always are).
enum class Scope : int
{
    striker, body, wire, damper, pad, caseEffects, play, parts, pattern, vaiven, shores, everyPad,
    count
};

// A set of scopes. Which words the window shows for them is the window's business; a scope misspelt
// does not compile.
class Scopes
{
public:
    Scopes() = default;
    Scopes (std::initializer_list<Scope> scopes)
    {
        for (auto s : scopes)
            add (s);
    }

    Scopes& add (Scope s)
    {
        bits.set ((size_t) s);
        return *this;
    }
    bool has (Scope s) const { return bits.test ((size_t) s); }
    bool empty() const { return bits.none(); }
    bool operator== (const Scopes& other) const { return bits == other.bits; }

    // Whether the scopes name the group a parameter belongs to (never for a parameter of no group).
    bool has (ParamGroup group) const
    {
        switch (group)
        {
            case ParamGroup::pad:           return has (Scope::pad);
            case ParamGroup::striker:       return has (Scope::striker);
            case ParamGroup::body:          return has (Scope::body);
            case ParamGroup::wire:          return has (Scope::wire);
            case ParamGroup::damper:        return has (Scope::damper);
            case ParamGroup::play:          return has (Scope::play);
            case ParamGroup::caseEffects:   return has (Scope::caseEffects);
            case ParamGroup::none:          break;
        }
        return false;
    }

private:
    std::bitset<(size_t) Scope::count> bits;
};

} // namespace velk::morvast
