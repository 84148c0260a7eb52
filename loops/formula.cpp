#include "loops/formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/shell.h"

// The two truncated expressions are worked in long double on purpose: they must
// be truncated from the extended-precision result, never from a double rounding
// of it. This file is built with -ffp-contract=off so nothing fuses them.
static_assert(std::numeric_limits<double>::is_iec559);

namespace sonavine {

const std::array<TokenInfo, kTokenCodes> kTokens = {{
    {kOpenBracket, 105, "&(", " (", TokenClass::OpeningBracket},
    {kCloseBracket, 106, "&)", " )", TokenClass::ClosingBracket},
    {kTokenY, 107, "&Y", " Y", TokenClass::Operand},
    {kTokenZ, 108, "&Z", " Z", TokenClass::Operand},
    {kTokenSinY, 109, "s&inY", " sinY", TokenClass::Operand},
    {kTokenCosY, 110, "c&osY", " cosY", TokenClass::Operand},
    {kTokenSinZ, 111, "&sinZ", " sinZ", TokenClass::Operand},
    {kTokenCosZ, 112, "&cosZ", " cosZ", TokenClass::Operand},
    {kTokenPlus, 113, "&+", " +", TokenClass::Operator},
    {kTokenMinus, 114, "&---", " -", TokenClass::Operator},
    {kTokenTimes, 115, "&x", " x", TokenClass::Operator},
    {kTokenDivide, 116, "&/", " /", TokenClass::Operator},
}};

namespace {

constexpr const char* kFormulaPrefix = "V =";
constexpr int kMaxGroups = 16;

// Tokens actually present; a damaged lastToken never reaches past the array.
int tokenCount(int16_t lastToken) {
  if (lastToken < 0) return 0;
  return std::min<int>(lastToken + 1, kMaxTokens);
}

const char* displayTextOf(int16_t code) {
  return code >= 0 && code < kTokenCodes ? kTokens[code].displayText : "";
}

void warn(Shell& shell, const char* text) {
  shell.message({text, kAppTitle, MessageIcon::Warning, MessageButtons::Ok, MessageOwner::Dialog});
}

// A formula value the mapping can work with: infinities and NaN count as 0.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Truncated toward zero and clamped to low..high before it becomes an
// integer, so no conversion ever sees NaN or a value out of range.
int16_t toValue(long double x, int16_t low, int16_t high) {
  if (std::isnan(x)) return low;
  x = std::trunc(x);
  if (x < low) return low;
  if (x > high) return high;
  return static_cast<int16_t>(x);
}

}  // namespace

TokenClass classOf(int16_t code) {
  if (code == kOpenBracket) return TokenClass::OpeningBracket;
  if (code == kCloseBracket) return TokenClass::ClosingBracket;
  if (code >= kTokenPlus) return TokenClass::Operator;
  return TokenClass::Operand;
}

// --- entry

bool appendToken(LoopRecord& loop, int16_t code, Shell& shell) {
  const int count = tokenCount(loop.lastToken);
  const size_t used = strnlen(loop.formulaText, sizeof loop.formulaText);
  if (count >= kMaxTokens || code < 0 || code >= kTokenCodes ||
      used + std::strlen(kTokens[code].displayText) > kFormulaTextChars) {
    shell.beep();
    return false;
  }
  loop.tokens[count] = code;
  loop.lastToken = static_cast<int16_t>(count);
  std::memcpy(loop.formulaText + used, kTokens[code].displayText,
              std::strlen(kTokens[code].displayText) + 1);
  return true;
}

bool removeLastToken(LoopRecord& loop, Shell& shell) {
  const int count = tokenCount(loop.lastToken);
  if (count == 0) {
    shell.beep();
    return false;
  }
  loop.lastToken = static_cast<int16_t>(count - 2);
  rebuildFormulaText(loop);
  return true;
}

void clearFormula(LoopRecord& loop) {
  loop.lastToken = -1;
  rebuildFormulaText(loop);
}

void rebuildFormulaText(LoopRecord& loop) {
  std::string text = kFormulaPrefix;
  for (int i = 0; i < tokenCount(loop.lastToken); ++i) text += displayTextOf(loop.tokens[i]);
  // Tokens read from a file may describe more than the field holds.
  text.resize(std::min<size_t>(text.size(), kFormulaTextChars));
  std::memset(loop.formulaText, 0, sizeof loop.formulaText);
  std::memcpy(loop.formulaText, text.data(), text.size());
}

// From the stored tokens, since an unfinished formula can be kept: "Y +"
// must reopen wanting an operand. Complete formulas give 1 and 1.
FormulaEntryFlags FormulaEntryFlags::forLoop(const LoopRecord& loop) {
  const int count = tokenCount(loop.lastToken);
  if (count == 0) return {};
  FormulaEntryFlags flags;
  const TokenClass last = classOf(loop.tokens[count - 1]);
  flags.operandLast = last == TokenClass::Operand || last == TokenClass::ClosingBracket ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    if (loop.tokens[i] == kOpenBracket) flags.bracketClosed = 0;
    if (loop.tokens[i] == kCloseBracket) flags.bracketClosed = 1;
  }
  return flags;
}

bool FormulaEntryFlags::buttonEnabled(int16_t code) const {
  switch (classOf(code)) {
    case TokenClass::OpeningBracket: return bracketClosed == 1 && operandLast == 0;
    case TokenClass::ClosingBracket: return bracketClosed == 0 && operandLast == 1;
    case TokenClass::Operand: return operandLast == 0;
    case TokenClass::Operator: return operandLast == 1;
  }
  return false;
}

void FormulaEntryFlags::toggleFor(int16_t code) {
  if (code == kOpenBracket || code == kCloseBracket)
    bracketClosed = static_cast<int16_t>(1 - bracketClosed);
  else
    operandLast = static_cast<int16_t>(1 - operandLast);
}

bool FormulaEntryFlags::append(LoopRecord& loop, int16_t code, Shell& shell) {
  if (!appendToken(loop, code, shell)) return false;
  toggleFor(code);
  return true;
}

bool FormulaEntryFlags::removeLast(LoopRecord& loop, Shell& shell) {
  const int count = tokenCount(loop.lastToken);
  const int16_t removed = count > 0 ? loop.tokens[count - 1] : 0;
  if (!removeLastToken(loop, shell)) return false;
  toggleFor(removed);
  if (loop.lastToken < 0) *this = {};
  return true;
}

void FormulaEntryFlags::clear(LoopRecord& loop) {
  clearFormula(loop);
  *this = {};
}

// --- evaluation

bool CheckFormula(const LoopRecord& loop, Shell& shell) {
  const int count = tokenCount(loop.lastToken);
  if (count == 0) {
    warn(shell, "Formula is empty ...");
    return false;
  }
  int opening = 0, closing = 0;
  for (int i = 0; i < count; ++i) {
    if (loop.tokens[i] == kOpenBracket) ++opening;
    if (loop.tokens[i] == kCloseBracket) ++closing;
  }
  if (opening != closing) {
    warn(shell, "A bracket is missing in the formula ...");
    return false;
  }
  if (loop.tokens[count - 1] >= kTokenPlus) {
    warn(shell, "The formula is not complete ...");
    return false;
  }
  return true;
}

double OperandValue(int16_t code, double y, double z) {
  switch (code) {
    case kTokenY: return y;
    case kTokenZ: return z;
    case kTokenSinY: return std::sin(y);
    case kTokenCosY: return std::cos(y);
    case kTokenSinZ: return std::sin(z);
    case kTokenCosZ: return std::cos(z);
    default: return 0.0;
  }
}

double ApplyOperator(double a, int16_t code, double b) {
  switch (code) {
    case kTokenPlus: return a + b;
    case kTokenMinus: return a - b;
    case kTokenTimes: return a * b;
    case kTokenDivide: return b == 0.0 ? 0.0 : a / b;
    default: return 0.0;
  }
}

double EvaluateFormula(const int16_t* tokens, int16_t lastToken, double y, double z) {
  const int count = tokenCount(lastToken);
  if (count == 0) return 0.0;

  enum class State { Start, Inside, Closed };
  double groups[kMaxGroups];
  int used = 0;
  int16_t op = kTokenPlus;

  // First pass: each group left to right.
  State state = State::Start;
  for (int i = 0; i < count; ++i) {
    const int16_t code = tokens[i];
    switch (classOf(code)) {
      case TokenClass::OpeningBracket: state = State::Start; break;
      case TokenClass::ClosingBracket: state = State::Closed; break;
      case TokenClass::Operand: {
        const double v = OperandValue(code, y, z);
        // A stored formula that opens with ")" has no group yet to extend;
        // one with more groups than the stack holds folds into the last.
        if (used == 0 || (state == State::Start && used < kMaxGroups)) {
          groups[used++] = v;
          state = State::Inside;
        } else {
          groups[used - 1] = ApplyOperator(groups[used - 1], op, v);
        }
        break;
      }
      case TokenClass::Operator:
        op = code;
        if (state == State::Closed) state = State::Start;
        break;
    }
  }
  // Brackets and operators alone (only a file can hold them) make no group:
  // nothing to evaluate, as with an empty formula.
  if (used == 0) return 0.0;
  if (used == 1) return groups[0];

  // Second pass: the groups, each with the operator in front of it.
  double result = groups[0];
  int next = 1;
  state = State::Inside;
  for (int i = classOf(tokens[0]) == TokenClass::OpeningBracket ? 1 : 0; i < count; ++i) {
    const int16_t code = tokens[i];
    switch (classOf(code)) {
      case TokenClass::OpeningBracket: state = State::Start; break;
      case TokenClass::ClosingBracket: state = State::Closed; break;
      case TokenClass::Operand:
        if (state == State::Start) {
          if (next < used) result = ApplyOperator(result, op, groups[next++]);
          state = State::Inside;
        }
        break;
      case TokenClass::Operator:
        op = code;
        if (state == State::Closed) state = State::Start;
        break;
    }
  }
  return result;
}

void ComputeValueTable(LoopRecord& loop, Shell& shell) {
  WaitCursor busy(shell);

  // A damaged record may bring any units; the table has room for 0..999.
  const int n = std::clamp<int>(loop.units, 0, kMaxValues - 1);
  loop.units = static_cast<int16_t>(n);
  const double dY = n > 0 ? (loop.yTo - loop.yFrom) / n : 0.0;
  const double dZ = n > 0 ? (loop.zTo - loop.zFrom) / n : 0.0;
  auto valueAt = [&loop](double y, double z) {
    return finiteOrZero(EvaluateFormula(loop.tokens, loop.lastToken, y, z));
  };

  // Measuring pass. The points come by repeated addition, as the player's
  // user has always heard them.
  double largest = 0.0;
  double smallest = 1.7e308;
  double y = loop.yFrom, z = loop.zFrom;
  for (int i = 0; i <= n; ++i) {
    const double v = valueAt(y, z);
    if (v > largest) largest = v;
    if (v < smallest) smallest = v;
    y = y + dY;
    z = z + dZ;
  }

  // Mapping.
  double scale = 1.0;
  double offset = 0.0;
  const double range = largest - smallest;
  const double span = loop.highValue - loop.lowValue;
  if (range > span && span != 0) scale = range / span;
  const double t = smallest / scale;
  if (loop.lowValue > t) offset = loop.lowValue - t;

  // Final pass.
  y = loop.yFrom;
  z = loop.zFrom;
  for (int i = 0; i <= n; ++i) {
    const double v = valueAt(y, z);
    const long double m = static_cast<long double>(v) / static_cast<long double>(scale) +
                          static_cast<long double>(offset);
    loop.values[i] = toValue(m, loop.lowValue, loop.highValue);
    y = y + dY;
    z = z + dZ;
  }

  StretchValues(loop);
}

void StretchValues(LoopRecord& loop) {
  const int n = std::clamp<int>(loop.units, 0, kMaxValues - 1);
  const int16_t low = loop.lowValue;
  const int16_t high = loop.highValue;
  const int16_t* first = loop.values;
  const int16_t lo = *std::min_element(first, first + n + 1);
  const int16_t hi = *std::max_element(first, first + n + 1);

  if (!(hi == high && lo == low)) {
    const double f = hi == lo ? 1.0 : static_cast<double>(high - low) / static_cast<double>(hi - lo);
    const long double loPart = std::trunc(static_cast<long double>(lo) * static_cast<long double>(f));
    for (int i = 0; i <= n; ++i) {
      const long double vPart =
          std::trunc(static_cast<long double>(loop.values[i]) * static_cast<long double>(f));
      // The clamp only matters for a damaged range; a sound one stays inside.
      loop.values[i] = toValue(static_cast<long double>(low) + vPart - loPart, low, high);
    }
  }

  if (n > 0 && loop.values[n] == loop.values[0]) loop.units = static_cast<int16_t>(n - 1);
}

}  // namespace sonavine
