/*
 * Checks the readers that turn text into numbers and give no value when the text does not fit.
 * ParseLongText, ParseIntText and ParseFloatText allow whitespace around the number and a leading
 * "+", while ReadNumber wants the number alone and takes a "+" only when told to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/NumberText.h"

using namespace game;

namespace {

// The plain tokens read on a short road and everything else on the general one: both give the same values,
// and the edges of each type's range hold on either side of the length where the roads part.
TEST(NumberText, IntegersWithTheirEdges) {
    // A value one past a type's range is refused, not wrapped or clamped: 2147483648 still reads
    // as a long long but not as an int, and 9223372036854775808 as neither. The lowest values are
    // written as a subtraction because their digits without the sign do not fit the type.
    const struct {
        const char* text;
        std::optional<long long> asLong;
        std::optional<int> asInt;
    } cases[] = {
        {"0", 0, 0},
        {"-0", 0, 0},
        {"7", 7, 7},
        {"-45", -45, -45},
        {"123456789", 123456789, 123456789},
        {"-999999999", -999999999, -999999999},
        {"2147483647", 2147483647LL, 2147483647},
        {"2147483648", 2147483648LL, std::nullopt},
        {"-2147483648", -2147483648LL, -2147483647 - 1},
        {"-2147483649", -2147483649LL, std::nullopt},
        {"0000000000012", 12, 12},
        {"999999999999999999", 999999999999999999LL, std::nullopt},
        {"9223372036854775807", 9223372036854775807LL, std::nullopt},
        {"-9223372036854775808", -9223372036854775807LL - 1, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {" 12\t", 12, 12},
        {"+5", 5, 5},
        {"\n-3 ", -3, -3},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
        {"1-", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"\xd9\xa3", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
    };
    // Each text goes through both readers, so a row also shows where the int range ends and the
    // wider one goes on.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLongText(c.text), c.asLong) << '"' << c.text << '"';
        EXPECT_EQ(ParseIntText(c.text), c.asInt) << '"' << c.text << '"';
    }
}

TEST(NumberText, Floats) {
    // The expected values are exact in binary, so plain equality is enough.
    EXPECT_EQ(ParseFloatText("2.5"), 2.5f);
    EXPECT_EQ(ParseFloatText(" -1e2 "), -100.f);
    EXPECT_EQ(ParseFloatText("+.5"), 0.5f);
    // "1e999" is beyond the range of a float and gives no value instead of infinity; the words
    // "inf" and "nan", hex digits, a decimal comma and a type suffix are refused as well.
    for (const char* bad : {"", "inf", "nan", "1e999", "1,5", "0x1p3", "1.5f"})
        EXPECT_EQ(ParseFloatText(bad), std::nullopt) << '"' << bad << '"';
}

// The exact reading: the whole text is the number, with nothing around it; a "+" only where it is allowed.
TEST(NumberText, ExactNumbersTakeNothingAroundThem) {
    // "+5" stands here twice, and only the sign argument decides whether it reads as 5. Allowing a
    // "+" admits just one and still needs digits after it, and a "-" is read either way.
    const struct {
        const char* text;
        EPlusSign plus;
        std::optional<int> asInt;
        std::optional<long long> asLong;
    } cases[] = {
        {"0", EPlusSign::Refused, 0, 0},
        {"-17", EPlusSign::Refused, -17, -17},
        {"2147483648", EPlusSign::Refused, std::nullopt, 2147483648LL},
        {"99999999999999999999", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"", EPlusSign::Refused, std::nullopt, std::nullopt},
        {" 5", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"5 ", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"12x", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"1.5", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"+5", EPlusSign::Refused, std::nullopt, std::nullopt},
        {"+5", EPlusSign::Allowed, 5, 5},
        {"+", EPlusSign::Allowed, std::nullopt, std::nullopt},
        {"++5", EPlusSign::Allowed, std::nullopt, std::nullopt},
        {"-5", EPlusSign::Allowed, -5, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumber<int>(c.text, c.plus), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(ReadNumber<long long>(c.text, c.plus), c.asLong) << '"' << c.text << '"';
    }
    // Without a sign argument the same reader takes doubles, exponent included: 1.5e3 is 1500. A
    // trailing space is refused as for integers, and so is a point without digits.
    EXPECT_EQ(ReadNumber<double>("1.5e3"), 1500.0);
    EXPECT_EQ(ReadNumber<double>("-0.25"), -0.25);
    EXPECT_EQ(ReadNumber<double>("1.5 "), std::nullopt);
    EXPECT_EQ(ReadNumber<double>("."), std::nullopt);
}

}  // namespace
