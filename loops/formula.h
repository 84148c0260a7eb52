#pragma once
// The loop formula language: the token set, entering a formula into a loop
// record, checking and evaluating it, and computing the loop's value table.
// Everything works on a LoopRecord handed in by reference; nothing here owns
// state beyond the small entry flags the loop editor keeps.

#include <array>
#include <cstdint>

#include "engine/loop_record.h"

namespace sonavine {

class Shell;

enum TokenCode : int16_t {
  kOpenBracket = 0,
  kCloseBracket = 1,
  kTokenY = 2,
  kTokenZ = 3,
  kTokenSinY = 4,
  kTokenCosY = 5,
  kTokenSinZ = 6,
  kTokenCosZ = 7,
  kTokenPlus = 8,
  kTokenMinus = 9,
  kTokenTimes = 10,
  kTokenDivide = 11,
};

enum class TokenClass { OpeningBracket, ClosingBracket, Operand, Operator };

struct TokenInfo {
  int16_t code;
  int buttonId;             // the editor's button: 105 + code
  const char* caption;      // the button's caption, with its mnemonic
  const char* displayText;  // what the formula line shows
  TokenClass tokenClass;
};

inline constexpr int kTokenCodes = 12;
inline constexpr int kFirstTokenButton = 105;
// formulaText holds this many characters before its terminating zero.
inline constexpr int kFormulaTextChars = 76;

extern const std::array<TokenInfo, kTokenCodes> kTokens;

// How the evaluator reads a stored code: 0 and 1 are brackets, 8 and above
// operators, everything else an operand (unknown operands count as 0).
TokenClass classOf(int16_t code);

// --- Formula entry on a record. Each keeps formulaText = "V =" + the
// display texts of the tokens.

// Refused with a beep (false) when 32 tokens are there, when the display
// text would no longer fit formulaText, or for a code outside 0..11.
bool appendToken(LoopRecord& loop, int16_t code, Shell& shell);
// Refused with a beep (false) when the formula is empty.
bool removeLastToken(LoopRecord& loop, Shell& shell);
void clearFormula(LoopRecord& loop);
// "V =" followed by the display texts of tokens 0..lastToken, cut to fit.
void rebuildFormulaText(LoopRecord& loop);

// The editor's entry flags and the rule that enables its token buttons.
struct FormulaEntryFlags {
  int16_t operandLast = 0;
  int16_t bracketClosed = 1;

  // As the editor sets them when it fills its form from a record: worked
  // out from the stored tokens.
  static FormulaEntryFlags forLoop(const LoopRecord& loop);
  bool buttonEnabled(int16_t code) const;

  // The editor's token commands: the record changes and the flags follow.
  bool append(LoopRecord& loop, int16_t code, Shell& shell);
  bool removeLast(LoopRecord& loop, Shell& shell);
  void clear(LoopRecord& loop);

 private:
  void toggleFor(int16_t code);
};

// --- Evaluation

// True when the formula may be used; otherwise one warning has been shown
// ("Formula is empty ...", "A bracket is missing in the formula ...",
// "The formula is not complete ...").
bool CheckFormula(const LoopRecord& loop, Shell& shell);

double OperandValue(int16_t code, double y, double z);
double ApplyOperator(double a, int16_t code, double b);
// Left to right, brackets forming one-level groups. lastToken beyond the
// token array is read as 31; below 0 as an empty formula (value 0).
double EvaluateFormula(const int16_t* tokens, int16_t lastToken, double y, double z);

// Fills values 0..units from the formula, mapped onto lowValue..highValue,
// and may lower units by one. Shows the wait cursor meanwhile.
void ComputeValueTable(LoopRecord& loop, Shell& shell);
// The stretch step of ComputeValueTable, on entries 0..units.
void StretchValues(LoopRecord& loop);

}  // namespace sonavine
