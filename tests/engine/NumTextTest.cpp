// The browser build writes and reads numbers through NumText's fallbacks;
// here they are held to the standard library they stand in for, so a save
// or a state dump reads the same in either build.
#include "engine/NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Formats v through the fallback under test. The 512 bytes hold even the longest fixed form: the
// largest double has 309 digits, and the smallest needs over 320 places after the point. ToChars
// writes no terminator, so the string is built from the range up to end.
template <class F>
std::string Fallback(F v, int fmt) {
  char buf[512];
  auto [end, ec] = num::fallback::ToChars(buf, buf + sizeof buf, v, fmt);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

// The reference text for the same value. Code 0 takes the overload without a format, which picks
// the shorter of the fixed and scientific forms, 1 forces scientific and 2 forces fixed. The codes
// must mean the same here as in Fallback, or the comparison pairs different formats.
template <class F>
std::string Std(F v, int fmt) {
  char buf[512];
  auto [end, ec] = fmt == 0   ? std::to_chars(buf, buf + sizeof buf, v)
                   : fmt == 1 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                              : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

// Hand-picked values where the formats are easy to get wrong, then random
// bit patterns over the whole range (subnormals and huge ones included).
template <class F, class Bits>
std::vector<F> Samples(unsigned seed, int count) {
  // The literals are floats even when F is double, so 0.1f widens to 0.10000000149011612 there;
  // only the limits at the end follow F.
  std::vector<F> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 287.25f, -0.016666668f, 1e-7f, 123456.0f, 1234567.0f,
                      1e15f, 1e16f, 3.4e38f, 1.17549435e-38f, 1.4e-45f, 100.0f, 0.001f,
                      std::numeric_limits<F>::max(), std::numeric_limits<F>::min(),
                      std::numeric_limits<F>::denorm_min(), std::numeric_limits<F>::epsilon()};
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 rng(seed);
  for (int i = 0; i < count; ++i) {
    // For float the cast keeps the low 32 bits of the 64-bit draw. Patterns that come out as
    // infinity or NaN are dropped, so the result can hold fewer than count random values.
    const F f = num::bit_cast<F>(static_cast<Bits>(rng()));
    if (std::isfinite(f)) v.push_back(f);
  }
  return v;
}

template <class F>
void CheckAgainstStd(const std::vector<F>& values) {
  // One counter serves both checks: the first nine faults are printed, later ones are only
  // counted, and the final expectation fails on any of them.
  int faults = 0;
  for (F v : values) {
    for (int fmt : {0, 1, 2}) {
      const std::string ours = Fallback(v, fmt);
      if (ours != Std(v, fmt) && ++faults < 10) ADD_FAILURE() << "format " << fmt << ": " << ours << " vs " << Std(v, fmt);
      F back = 0;
      const auto [end, ec] = num::fallback::FromChars(ours.data(), ours.data() + ours.size(), back);
      // Compares bit patterns instead of values, because 0.0 == -0.0 would hide a lost sign. The
      // end check also demands that the whole text was consumed.
      if ((ec != std::errc() || end != ours.data() + ours.size() || num::bit_cast<std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>>(back) !=
                                                                        num::bit_cast<std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>>(v)) &&
          ++faults < 10)
        ADD_FAILURE() << ours << " does not read back as itself";
    }
  }
  EXPECT_EQ(faults, 0);
}

TEST(NumText, FloatsPrintAsTheStandardLibraryAndReadBackExactly) {
  CheckAgainstStd(Samples<float, uint32_t>(1, 20000));
}

TEST(NumText, DoublesPrintAsTheStandardLibraryAndReadBackExactly) {
  std::vector<double> v;
  // A count of 0 yields just the hand-picked floats, widened to double.
  for (float f : Samples<float, uint32_t>(2, 0)) v.push_back(f);
  for (double d : Samples<double, uint64_t>(3, 20000)) v.push_back(d);
  v.push_back(1e300);
  v.push_back(0.1);
  v.push_back(5e-324);
  CheckAgainstStd(v);
}

TEST(NumText, ReadingStopsWhereTheStandardLibraryStops) {
  // What one text must give: the error, how many characters were consumed, and the value left in
  // the variable.
  struct Case {
    const char* text;
    std::errc ec;
    size_t used;
    double value;
  };
  // Only well-formed text counts as used: "1e" stops after the 1 because no exponent digits
  // follow, and "0x1p4" after the 0. "1e999" consumes all five characters yet stores nothing, so
  // its value stays 7.
  const Case cases[] = {
      {"12.5", std::errc(), 4, 12.5},        {"-3e2x", std::errc(), 4, -300},     {"1e", std::errc(), 1, 1},
      {"0x1p4", std::errc(), 1, 0},          {".5", std::errc(), 2, 0.5},         {"5.", std::errc(), 2, 5},
      {"+1", std::errc::invalid_argument, 0, 7}, {" 1", std::errc::invalid_argument, 0, 7},
      {"", std::errc::invalid_argument, 0, 7},   {"-", std::errc::invalid_argument, 0, 7},
      {".", std::errc::invalid_argument, 0, 7},  {"1e999", std::errc::result_out_of_range, 5, 7},
      {"inf", std::errc(), 3, HUGE_VAL},     {"-Infinity", std::errc(), 9, -HUGE_VAL},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    // The standard library runs through the same table, so a wrong expectation shows up as well as
    // a wrong fallback.
    for (bool fallback : {false, true}) {
      // Starts at 7 so that a failed read can be seen to leave the variable untouched.
      double v = 7;
      const auto [end, ec] = fallback ? num::fallback::FromChars(t.data(), t.data() + t.size(), v)
                                      : std::from_chars(t.data(), t.data() + t.size(), v);
      EXPECT_EQ(ec, c.ec) << t << (fallback ? " (fallback)" : "");
      EXPECT_EQ(static_cast<size_t>(end - t.data()), c.used) << t << (fallback ? " (fallback)" : "");
      EXPECT_EQ(v, c.value) << t << (fallback ? " (fallback)" : "");
    }
  }
}

}  // namespace
