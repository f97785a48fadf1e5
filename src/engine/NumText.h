// Numbers to text and back, and std::bit_cast, for every standard library
// the game is built with. The browser build's libc++ (13) has neither
// floating-point to_chars/from_chars nor bit_cast; there the fallbacks below
// stand in, written so that their text is the very text std::to_chars gives
// (saves and state dumps are compared byte for byte across builds). Native
// builds use the standard library's own, and the tests hold the fallbacks
// to them.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define PILGRIM_NO_STD_FLOAT_TO_CHARS 1
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#define PILGRIM_NO_STD_FLOAT_FROM_CHARS 1
#endif

namespace num {

template <class To, class From>
To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

namespace fallback {

// The shortest digits that read back as v: "%.*e" at growing precision.
// Fills digits (no dot, no sign) and returns the decimal exponent of the
// first digit.
template <class F>
int ShortestDigits(F v, std::string& digits) {
  constexpr int kMaxPrecision = std::is_same_v<F, float> ? 9 : 17;
  char buf[64];
  for (int p = 0; p < kMaxPrecision; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p, static_cast<double>(v));
    const F back = std::is_same_v<F, float> ? static_cast<F>(std::strtof(buf, nullptr))
                                            : static_cast<F>(std::strtod(buf, nullptr));
    if (back == v || p + 1 == kMaxPrecision) break;
  }
  digits.clear();
  const char* s = buf;
  for (; *s != 'e'; ++s)
    if (*s >= '0' && *s <= '9') digits += *s;
  const int exp = std::atoi(s + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return exp;
}

inline std::string Fixed(const std::string& digits, int exp) {
  const int n = static_cast<int>(digits.size());
  if (exp < 0) return "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  if (exp + 1 >= n) return digits + std::string(static_cast<size_t>(exp + 1 - n), '0');
  return digits.substr(0, static_cast<size_t>(exp + 1)) + "." + digits.substr(static_cast<size_t>(exp + 1));
}

inline std::string Scientific(const std::string& digits, int exp) {
  std::string s = digits.substr(0, 1);
  if (digits.size() > 1) s += "." + digits.substr(1);
  const int a = exp < 0 ? -exp : exp;
  s += exp < 0 ? "e-" : "e+";
  if (a < 10) s += '0';
  return s + std::to_string(a);
}

// As std::to_chars(first, last, v) (fmt 0: shortest of fixed and scientific,
// fixed on a tie) or with chars_format fixed or scientific.
template <class F>
std::to_chars_result ToChars(char* first, char* last, F v, int fmt) {
  std::string text;
  if (std::isnan(v)) {
    text = std::signbit(v) ? "-nan" : "nan";
  } else if (std::isinf(v)) {
    text = v < 0 ? "-inf" : "inf";
  } else {
    if (std::signbit(v)) text = "-";
    std::string digits;
    int exp = 0;
    if (v == 0) {
      digits = "0";
    } else {
      exp = ShortestDigits(std::fabs(v), digits);
    }
    // A whole number past its shortest digits is written out exactly in
    // fixed notation, as the standard library does.
    std::string fixed = Fixed(digits, exp);
    if (exp + 1 > static_cast<int>(digits.size())) {
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
      fixed = whole;
    }
    const std::string sci = Scientific(digits, exp);
    if (fmt == 1) text += sci;
    else if (fmt == 2) text += fixed;
    else text += fixed.size() <= sci.size() ? fixed : sci;
  }
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// As std::from_chars for a decimal number in general format: no leading
// blank or '+', the longest prefix that is a number; out of range when it
// does not fit the type, the value then untouched.
template <class F>
std::from_chars_result FromChars(const char* first, const char* last, F& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* body = p;
  // Only what a decimal number may hold goes to strtod, so "0x1p4" stops
  // after its "0" as from_chars would, and the copy is bounded.
  std::string text(first, body);
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  const auto word = [&](const char* w) {
    const size_t n = std::strlen(w);
    if (static_cast<size_t>(last - p) < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (lower(p[i]) != w[i]) return false;
    return true;
  };
  if (word("infinity")) {
    text += "inf";
    p += 8;
  } else if (word("inf")) {
    text += "inf";
    p += 3;
  } else if (word("nan")) {
    text += "nan";
    p += 3;
  } else {
    bool digits = false;
    while (p != last && *p >= '0' && *p <= '9') text += *p++, digits = true;
    if (p != last && *p == '.') {
      text += *p++;
      while (p != last && *p >= '0' && *p <= '9') text += *p++, digits = true;
    }
    if (!digits) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && *q >= '0' && *q <= '9') {
        text.append(p, q);
        p = q;
        while (p != last && *p >= '0' && *p <= '9') text += *p++;
      }
    }
  }
  if (p == body) return {first, std::errc::invalid_argument};
  errno = 0;
  const F v = std::is_same_v<F, float> ? static_cast<F>(std::strtof(text.c_str(), nullptr))
                                       : static_cast<F>(std::strtod(text.c_str(), nullptr));
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc()};
}

}  // namespace fallback

// Integers (and floats where the library has them) go to the standard ones.
using std::from_chars;
using std::to_chars;

#if defined(PILGRIM_NO_STD_FLOAT_TO_CHARS)
inline std::to_chars_result to_chars(char* first, char* last, float v) { return fallback::ToChars(first, last, v, 0); }
inline std::to_chars_result to_chars(char* first, char* last, double v) { return fallback::ToChars(first, last, v, 0); }
inline std::to_chars_result to_chars(char* first, char* last, float v, std::chars_format f) {
  return fallback::ToChars(first, last, v, f == std::chars_format::fixed ? 2 : f == std::chars_format::scientific ? 1 : 0);
}
inline std::to_chars_result to_chars(char* first, char* last, double v, std::chars_format f) {
  return fallback::ToChars(first, last, v, f == std::chars_format::fixed ? 2 : f == std::chars_format::scientific ? 1 : 0);
}
#endif
#if defined(PILGRIM_NO_STD_FLOAT_FROM_CHARS)
inline std::from_chars_result from_chars(const char* first, const char* last, float& v) {
  return fallback::FromChars(first, last, v);
}
inline std::from_chars_result from_chars(const char* first, const char* last, double& v) {
  return fallback::FromChars(first, last, v);
}
#endif

}  // namespace num
