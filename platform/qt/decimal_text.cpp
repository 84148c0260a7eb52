#include "platform/qt/decimal_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sonavine {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain-form number from_chars found out of range: the largest double when
// its decimal exponent is positive, 0 when it is negative.
double beyondRange(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const int64_t exponent = e == std::string_view::npos ? 0 : readDecimal(number.substr(e + 1), number.size());
  const size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const size_t firstSignificant = whole.find_first_not_of('0');
  int64_t magnitude = 0;
  if (firstSignificant != std::string_view::npos) {
    magnitude = static_cast<int64_t>(whole.size() - firstSignificant) - 1;
  } else {
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    magnitude = -static_cast<int64_t>(fraction.find_first_not_of('0')) - 1;
  }
  // Saturated exponents keep their sign; the sum cannot overflow in practice
  // since a field holds a few characters, but stay safe for any text.
  const bool huge = exponent > 0 ? magnitude > -exponent : magnitude + exponent > 0;
  return huge ? std::numeric_limits<double>::max() : 0.0;
}

}  // namespace

int64_t readDecimal(std::string_view text, size_t maxChars) {
  text = text.substr(0, maxChars);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

double readReal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Only the plain form is handed on to from_chars, which would also take
  // "inf", "nan" and "0x..." if it saw them.
  const size_t start = i;
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  double value = 0.0;
  const char* first = text.data() + start;
  const auto [end, error] = std::from_chars(first, text.data() + i, value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) value = beyondRange(std::string_view(first, i - start));
  return negative ? -value : value;
}

std::string writeReal5(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 5);
  return std::string(buffer, result.ptr);
}

}  // namespace sonavine
