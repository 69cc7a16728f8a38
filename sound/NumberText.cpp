#include "sound/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace velk::morvast
{
namespace
{

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// strtod in the C locale, whatever locale the host process has set.
double parseCDecimal (const std::string& digits)
{
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
    if (cLocale == (locale_t) nullptr)
        return std::strtod (digits.c_str(), nullptr);
    return strtod_l (digits.c_str(), nullptr, cLocale);
}

} // namespace

long long leadingInteger (const juce::String& text)
{
    constexpr long long limit = 1000000000000000000LL;
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    long long value = 0;
    while (isDigit (*p))
    {
        const auto digit = (long long) (p.getAndAdvance() - '0');
        value = value >= limit / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<double> leadingDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // Only the characters of a plain decimal reach strtod, so it never reads hexadecimal or words.
    std::string number;
    if (*p == '-' || *p == '+')
        number += (char) p.getAndAdvance();

    // Words for infinity and NaN are numbers that are not finite: they count as missing.
    if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("inf"), 3) == 0
        || p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("nan"), 3) == 0)
        return std::nullopt;

    bool anyDigit = false;
    while (isDigit (*p))
    {
        number += (char) p.getAndAdvance();
        anyDigit = true;
    }
    if (*p == '.')
    {
        number += (char) p.getAndAdvance();
        while (isDigit (*p))
        {
            number += (char) p.getAndAdvance();
            anyDigit = true;
        }
    }
    if (! anyDigit)
        return 0.0;

    // An exponent counts only with at least one digit ("2e" is 2); strtod reads one of any length.
    if (*p == 'e' || *p == 'E')
    {
        auto q = p;
        std::string exponent (1, 'e');
        ++q;
        if (*q == '-' || *q == '+')
            exponent += (char) q.getAndAdvance();
        if (isDigit (*q))
        {
            while (isDigit (*q))
                exponent += (char) q.getAndAdvance();
            number += exponent;
        }
    }

    const double value = parseCDecimal (number);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

} // namespace velk::morvast
