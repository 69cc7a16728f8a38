/*
 * Pins how a number is read from the start of a text: leading blanks are skipped, the longest
 * valid prefix counts and the rest is ignored. Decimals that overflow come back as no value, while
 * integers stop at a limit.
 */
#include <gtest/gtest.h>

#include "sound/NumberText.h"

#include <cmath>
#include <optional>

using velk::morvast::leadingDecimal;
using velk::morvast::leadingInteger;

namespace
{
constexpr std::optional<double> missing;
}

// The framework's number reader keeps the exponent in an int: "1e4294967297" read as 10 there.
TEST (NumberText, LeadingDecimalTable)
{
    struct Case { const char* text; std::optional<double> expected; };
    // Three outcomes must stay apart: text without a number reads as 0; a result too large for a
    // double, a nan or an infinity is missing; and one too small is 0 with its sign kept.
    const Case cases[] = {
        { "1e4294967297", missing },
        { "1e4294967296", missing },
        { "1e+4294967297", missing },
        { "-1e4294967297", missing },
        { "0.5e4294967297", missing },
        { "9e2147483648", missing },
        { "1e99999999999999999999999999999", missing },
        { "1e400", missing },
        { "1e-4294967297", 0.0 },
        { "-1e-4294967297", -0.0 },
        { "1e-99999999999999999999999999999", 0.0 },
        { "1e00000000000000000001", 10.0 },
        { "1e300", 1e300 },
        { "  -2.5e-1xyz", -0.25 },
        { "+.5", 0.5 },
        { "5.", 5.0 },
        { "2e", 2.0 },
        { "2e+", 2.0 },
        { "3E2", 300.0 },
        { "12abc", 12.0 },
        { "1,5", 1.0 },
        { "0x1p4", 0.0 },
        { "", 0.0 },
        { "abc", 0.0 },
        { "-", 0.0 },
        { ".", 0.0 },
        { "nan", missing },
        { "-inf", missing },
        { "Infinity", missing },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = leadingDecimal (c.text);
        ASSERT_EQ (value.has_value(), c.expected.has_value());
        if (value.has_value())
        {
            EXPECT_EQ (*value, *c.expected);
            // -0.0 equals 0.0, so the sign needs its own check.
            EXPECT_EQ (std::signbit (*value), std::signbit (*c.expected));
        }
    }

    // A thousand digits before the point: still one finite number.
    const auto digits = "1" + juce::String::repeatedString ("0", 300);
    // 10^300 fits a double, whose limit is about 1.8 * 10^308; 10^1000 does not and gives no
    // value.
    EXPECT_EQ (leadingDecimal (digits).value_or (0.0), 1e300);
    EXPECT_FALSE (leadingDecimal ("1" + juce::String::repeatedString ("0", 1000)).has_value());
}

TEST (NumberText, LeadingIntegerSaturates)
{
    EXPECT_EQ (leadingInteger ("  -42x"), -42);
    EXPECT_EQ (leadingInteger ("4294967297"), 4294967297LL);
    // Integers stop at 10^18 either way, within the 64-bit range. An exponent is not read, so 1e9
    // below is 1.
    EXPECT_EQ (leadingInteger ("99999999999999999999999999"), 1000000000000000000LL);
    EXPECT_EQ (leadingInteger ("-99999999999999999999999999"), -1000000000000000000LL);
    EXPECT_EQ (leadingInteger ("1e9"), 1);
    EXPECT_EQ (leadingInteger ("x1"), 0);
}
