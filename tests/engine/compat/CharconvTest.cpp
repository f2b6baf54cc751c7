/*
 * Checks the conversion of floating point numbers to text and back, both through ToChars and
 * FromChars and through the Portable pair. Written turns a value into a string by the chosen
 * route, and the writing tests compare that string with a fixed table or with std::to_chars. The
 * reading tests check three results together: where reading stopped, the error code and the value
 * left behind. BitCast makes numbers from random bit patterns, and SameBits compares the results
 * bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "engine/compat/Charconv.h"

using namespace Engine;
using Engine::Charconv::PortableFromChars;
using Engine::Charconv::PortableToChars;

namespace {

// The string is built from the range between the buffer's start and the returned end, so no
// terminator is needed. EXPECT_EQ does not stop the test, so a failed write is reported and the
// caller still gets a string to compare.
template <class T>
std::string Written(T value, bool portable) {
    char buffer[64];
    const auto [end, error] = portable ? PortableToChars(buffer, buffer + sizeof buffer, value)
                                       : ToChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc()) << value;
    return std::string(buffer, end);
}

// std::bit_cast is missing from the browser build's libc++.
template <class To, class From>
To BitCast(From from) {
    // memcpy copies sizeof to bytes, so a smaller source would be read past its end.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Operator == calls 0.0 and -0.0 equal. Comparing the bytes tells them apart, so a sign lost in
// the round trip is noticed.
template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Expected {
    double value;
    const char* text;
};

// The shorter of fixed and scientific form is expected, and fixed form on a tie. 0.001 takes five
// characters, as does 1e-03, so it stays fixed; 0.0001 takes six against five for 1e-04, so it
// turns scientific. 2^70 also ties: its 22 exact digits are as long as 1.1805916207174113e+21.
const Expected expectedDoubles[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {1.0, "1"},
    {-2.5, "-2.5"},
    {0.1, "0.1"},
    {100.0, "100"},
    {0.001, "0.001"},
    {0.0001, "1e-04"},
    {1e-7, "1e-07"},
    {1e15, "1e+15"},
    {123456.0, "123456"},
    {1e21, "1e+21"},
    {5e-324, "5e-324"},
    {1.0 / 3.0, "0.3333333333333333"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {1180591620717411303424.0, "1180591620717411303424"},
    {123456789012345680.0, "123456789012345680"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
};

}  // namespace

TEST(Charconv, WritesTheShortestTextInTheStandardForm) {
    // Both routes must give the same text, so one table serves for the two.
    for (const bool portable : {false, true}) {
        for (const auto& [value, text] : expectedDoubles)
            EXPECT_EQ(Written(value, portable), text) << "portable " << portable;
        // The type matters here: as a float the shortest text that reads back is 0.1, while the
        // same number widened to double would need many more digits.
        EXPECT_EQ(Written(0.1f, portable), "0.1");
        EXPECT_EQ(Written(16777216.0f, portable), "16777216");
        EXPECT_EQ(Written(3.4028235e38f, portable), "3.4028235e+38");
        // NaN stands apart from the table.
        EXPECT_EQ(Written(std::numeric_limits<double>::quiet_NaN(), portable), "nan");
    }
}

TEST(Charconv, ReadsBackEveryValueItWrites) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread over the whole exponent range, which random numbers from an interval
        // such as 0 to 1 would not do.
        const auto value = BitCast<double>(random());
        // The text "nan" does not carry the payload bits, so a NaN could not pass the bitwise
        // comparison. Skipping it here also skips the float half of this round.
        if (std::isnan(value)) continue;
        const std::string text = Written(value, true);
        double back = 0;
        const auto [end, error] = PortableFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(error, std::errc()) << text;
        // The reader must use up the whole text; stopping early would mean that writer and reader
        // disagree on the format.
        ASSERT_EQ(end, text.data() + text.size()) << text;
        ASSERT_TRUE(SameBits(value, back)) << text;

        // The cast keeps the low 32 bits of a fresh 64-bit number.
        const auto single = BitCast<float>(static_cast<std::uint32_t>(random()));
        if (std::isnan(single)) continue;
        const std::string singleText = Written(single, true);
        float singleBack = 0;
        PortableFromChars(singleText.data(), singleText.data() + singleText.size(), singleBack);
        ASSERT_TRUE(SameBits(single, singleBack)) << singleText;
    }
}

// Where the standard library has floating point to_chars, the portable form must write the
// same text for every value: the edge values, every power of two (where the gaps to the
// neighbours differ) and random bit patterns.
TEST(Charconv, PortableFormWritesWhatTheStandardOneWrites) {
#if !defined(__cpp_lib_to_chars)
    GTEST_SKIP() << "this standard library has no floating point std::to_chars to compare with";
#else
    // The reference text comes straight from std::to_chars, not from ToChars, so the comparison
    // does not depend on the engine's own wrapper. The auto parameter lets it take both double and
    // float.
    const auto standard = [](auto value) {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, end);
    };
    // Values around the edges of the format: the shortest digits, fixed against scientific,
    // whole numbers past the last exact digit, subnormals, the extremes.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -2.5,
                              0.1,
                              0.3,
                              1.0 / 3.0,
                              100.0,
                              123456.0,
                              0.001,
                              0.0001,
                              1e-7,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              1e23,
                              123456789012345680.0,
                              1180591620717411303424.0,  // 2^70: exact digits beat zeros
                              9007199254740993.0,
                              5e-324,
                              2.2250738585072014e-308,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::lowest(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double value : doubles)
        EXPECT_EQ(Written(value, true), standard(value));
    // 2^-1074 is the smallest subnormal double and 2^1023 the largest power of two that is finite.
    // Above a normal power of two the gap to the next double is twice the gap below it, which a
    // search for the shortest digits has to allow for.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double value = std::ldexp(1.0, exponent);
        ASSERT_EQ(Written(value, true), standard(value)) << "2^" << exponent;
    }
    // The same sweep for float, from its smallest subnormal 2^-149 to 2^127. The 1.0f argument
    // picks the float overload of ldexp.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float value = std::ldexp(1.0f, exponent);
        ASSERT_EQ(Written(value, true), standard(value)) << "2^" << exponent;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const auto value = BitCast<double>(random());
        // Here a NaN double leaves out just its own comparison, and the float below is still
        // checked.
        if (!std::isnan(value)) {
            ASSERT_EQ(Written(value, true), standard(value));
        }
        const auto single = BitCast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isnan(single)) {
            ASSERT_EQ(Written(single, true), standard(single));
        }
    }
#endif
}

TEST(Charconv, ReadsTheLongestPrefixInTheGeneralFormat) {
    struct Case {
        std::string_view text;
        std::size_t read;  // characters taken
        std::errc error;
        double value;  // 99 where the value stays as it was
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Reading takes the longest valid prefix. In "1e+" the exponent has no digits, so just the "1"
    // counts; "0x1p3" stops after the zero, and "infin" falls back to "inf". A leading plus or
    // space takes nothing. A number out of range is still consumed in full, as the 5 characters of
    // "1e400" show, but leaves the value alone. "0e-400" is exactly zero, so it is no underflow.
    const Case cases[] = {
        {"1.5e3x", 5, std::errc(), 1500},
        {"-0.25", 5, std::errc(), -0.25},
        {".5", 2, std::errc(), 0.5},
        {"5.", 2, std::errc(), 5},
        {"1e", 1, std::errc(), 1},
        {"1e+", 1, std::errc(), 1},
        {"2E-2", 4, std::errc(), 0.02},
        {"0x1p3", 1, std::errc(), 0},
        {"5e-324", 6, std::errc(), 5e-324},
        {"-inf", 4, std::errc(), -inf},
        {"Infinity!", 8, std::errc(), inf},
        {"infin", 3, std::errc(), inf},
        {"+1", 0, std::errc::invalid_argument, 99},
        {" 1", 0, std::errc::invalid_argument, 99},
        {".", 0, std::errc::invalid_argument, 99},
        {"-", 0, std::errc::invalid_argument, 99},
        {"", 0, std::errc::invalid_argument, 99},
        {"e5", 0, std::errc::invalid_argument, 99},
        {"1e400", 5, std::errc::result_out_of_range, 99},
        {"-1e400", 6, std::errc::result_out_of_range, 99},
        {"1e-400", 6, std::errc::result_out_of_range, 99},
        {"0e-400", 6, std::errc(), 0},
    };
    for (const bool portable : {false, true}) {
        for (const auto& c : cases) {
            // 99 is the mark the failing cases look for: it survives if the reader does not write
            // to value on an error.
            double value = 99;
            const char* first = c.text.data();
            const auto [end, error] = portable
                                          ? PortableFromChars(first, first + c.text.size(), value)
                                          : FromChars(first, first + c.text.size(), value);
            // On invalid input end must equal first, which gives the expected count of 0.
            EXPECT_EQ(static_cast<std::size_t>(end - first), c.read) << c.text;
            EXPECT_EQ(error, c.error) << c.text;
            EXPECT_EQ(value, c.value) << c.text << " portable " << portable;
        }
        // NaN compares unequal even to itself, so these cases need isnan and their own loop. A
        // bracketed suffix counts when it is complete: "nan(123)" takes all 8 characters, while
        // "NaN(" lacks its closing bracket and "nan(a b)" holds a space, so both stop after 3.
        const std::pair<std::string_view, std::size_t> nans[] = {
            {"nan", 3}, {"-nan", 4}, {"nan(123)", 8}, {"NaN(", 3}, {"nan(a b)", 3}};
        for (const auto& [text, read] : nans) {
            double value = 0;
            const char* first = text.data();
            const auto [end, error] = portable
                                          ? PortableFromChars(first, first + text.size(), value)
                                          : FromChars(first, first + text.size(), value);
            EXPECT_TRUE(std::isnan(value)) << text;
            EXPECT_EQ(static_cast<std::size_t>(end - first), read) << text;
        }
        // 1e39 fits a double but lies above the largest float, about 3.4e38, so the range has to
        // be judged by the target type.
        float single = 0;
        const std::string_view big = "1e39";
        EXPECT_EQ(portable ? PortableFromChars(big.data(), big.data() + big.size(), single).ec
                           : FromChars(big.data(), big.data() + big.size(), single).ec,
                  std::errc::result_out_of_range);
    }
}

// The text "0.125" needs five characters and the buffer has four. "0.25" fills it exactly and must
// succeed, which also shows that no room for a terminator is asked for.
TEST(Charconv, RefusesABufferTooSmall) {
    char buffer[4];
    EXPECT_EQ(PortableToChars(buffer, buffer + sizeof buffer, 0.125).ec,
              std::errc::value_too_large);
    EXPECT_EQ(PortableToChars(buffer, buffer + sizeof buffer, 0.25).ec, std::errc());
}
