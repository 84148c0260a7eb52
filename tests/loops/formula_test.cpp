/*
 * Exercises loop formulas from token entry through checking and evaluation to the value table
 * computed from them. Most tests build a LoopRecord through formula(), so its tokens, lastToken
 * and formulaText come from appendToken; a few write tokens by hand to reach states that entry
 * would refuse. ComputeValueTable then works from the Y and Z ranges, units, lowValue and
 * highValue set on that record, and may lower units. A RecordingShell collects beeps, messages and
 * a log, so refusals and warnings can be checked without a dialog.
 */
#include "loops/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using Codes = std::vector<int16_t>;

constexpr int16_t O = kOpenBracket, C = kCloseBracket, Y = kTokenY, Z = kTokenZ, SINY = kTokenSinY,
                  SINZ = kTokenSinZ, PLUS = kTokenPlus, MINUS = kTokenMinus, TIMES = kTokenTimes,
                  DIV = kTokenDivide;

// clearFormula has to come first, because each append builds on lastToken and on the text so far.
// A refused token fails the calling test but does not stop the build. The shell is local, so beeps
// here never count in the shell a test checks.
LoopRecord formula(const Codes& codes) {
  testing::RecordingShell shell;
  LoopRecord loop;
  clearFormula(loop);
  for (int16_t c : codes) EXPECT_TRUE(appendToken(loop, c, shell));
  return loop;
}

// units is the index of the last value, not the number of values: units 50 gives 51 entries, and
// units 0 still gives one.
std::vector<int> table(const LoopRecord& loop) {
  return std::vector<int>(loop.values, loop.values + loop.units + 1);
}

// --- evaluation at one point

TEST(EvaluateFormula, LeftToRightWithOneLevelGroups) {
  struct Case {
    const char* text;
    Codes codes;
    double expected;
  };
  // With Y = 2 and Z = 3, Y + Z x Y is (2 + 3) x 2 = 10, as no operator binds tighter than
  // another. The tokens behind a closing bracket form a group of their own, worked out before it
  // is joined on: ( Y + Z ) x Y - Z is 5 x (2 - 3) = -5, not 7.
  const Case cases[] = {
      {"Y + Z x Y", {Y, PLUS, Z, TIMES, Y}, 10},
      {"Y + ( Z x Y )", {Y, PLUS, O, Z, TIMES, Y, C}, 8},
      {"( Y + Z ) x Y - Z", {O, Y, PLUS, Z, C, TIMES, Y, MINUS, Z}, -5},
      {"( Y ) / ( Z - Y - Y )", {O, Y, C, DIV, O, Z, MINUS, Y, MINUS, Y, C}, -2},
      {"Y / ( Z - Z )", {Y, DIV, O, Z, MINUS, Z, C}, 0},
      {"( Y ) - ( Z ) x ( Y )", {O, Y, C, MINUS, O, Z, C, TIMES, O, Y, C}, -2},
      {"sinY", {SINY}, std::sin(2.0)},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    LoopRecord loop = formula(c.codes);
    // lastToken is an index, so the empty case passes -1 and reads no token. Exact comparison of
    // doubles works here because the other results are small whole numbers and the sine is taken
    // of the same argument.
    EXPECT_EQ(EvaluateFormula(loop.tokens, loop.lastToken, 2, 3), c.expected) << c.text;
  }
}

TEST(EvaluateFormula, PrimitivesAndDivisionByZero) {
  EXPECT_EQ(ApplyOperator(6, DIV, 0), 0.0);
  // On 6 and 2 the four operators give 8, 4, 12 and 3, so a result of 0 shows that code 12 is
  // taken as none of them.
  EXPECT_EQ(ApplyOperator(6, 12, 2), 0.0);
  EXPECT_EQ(OperandValue(kTokenCosZ, 0, 0), 1.0);
  EXPECT_EQ(OperandValue(PLUS, 2, 3), 0.0);
  LoopRecord loop = formula({Y, DIV, Z});
  EXPECT_EQ(EvaluateFormula(loop.tokens, loop.lastToken, 5, 0), 0.0);
}

TEST(EvaluateFormula, CodesLeftBehindTheLastTokenDoNotMatter) {
  testing::RecordingShell shell;
  LoopRecord loop = formula({Y, PLUS, Z, TIMES, Y});
  const double clean = EvaluateFormula(loop.tokens, loop.lastToken, 2, 3);

  // Same formula, reached after entering and correcting away other tokens.
  LoopRecord edited = formula({Y, PLUS, Z, TIMES, Y, PLUS, O, SINZ, DIV, Z});
  // Five removals bring lastToken from 9 back to 4. They move the index without wiping the codes,
  // which is why the evaluation and the check must both stop at lastToken.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(removeLastToken(edited, shell));
  EXPECT_EQ(edited.tokens[7], SINZ);  // still there, behind lastToken
  EXPECT_STREQ(edited.formulaText, "V = Y + Z x Y");
  EXPECT_EQ(EvaluateFormula(edited.tokens, edited.lastToken, 2, 3), clean);
  // The abandoned tokens included an opening bracket; if the check counted past lastToken it would
  // report a missing bracket here.
  EXPECT_TRUE(CheckFormula(edited, shell));
  EXPECT_TRUE(shell.messages.empty());
}

TEST(EvaluateFormula, DamagedTokenListsStayInBounds) {
  int16_t tokens[kMaxTokens];
  // Thirty-two tokens of "( Y" pairs: sixteen groups, the most the stack holds.
  for (int i = 0; i < kMaxTokens; ++i) tokens[i] = i % 2 ? Y : O;
  // Each of the sixteen groups is worth Y = 2, and groups with no operator between them add up: 16
  // x 2 = 32.
  EXPECT_EQ(EvaluateFormula(tokens, 31, 2, 3), 32.0);
  EXPECT_EQ(EvaluateFormula(tokens, 500, 2, 3), 32.0);  // lastToken past the array
  // A negative lastToken other than -1 also counts as an empty formula.
  EXPECT_EQ(EvaluateFormula(tokens, -7, 2, 3), 0.0);

  // The leading bracket closes a group that was never opened; it is passed over and Y + Z still
  // gives 2 + 3 = 5.
  const int16_t closedFirst[] = {C, Y, PLUS, Z};
  EXPECT_EQ(EvaluateFormula(closedFirst, 3, 2, 3), 5.0);

  // No operand at all: no group to take the value from, so 0 as for an empty formula.
  for (const Codes& noOperand : {Codes{O}, Codes{C}, Codes{PLUS}, Codes{O, C, TIMES, O, C}}) {
    SCOPED_TRACE(noOperand.size());
    EXPECT_EQ(EvaluateFormula(noOperand.data(), int16_t(noOperand.size() - 1), 2, 3), 0.0);
  }
}

// --- value table

struct TableCase {
  const char* text;
  Codes codes;
  double yFrom, yTo, zFrom, zTo;
  int units;
  std::vector<int> head;  // the table starts with these
  std::vector<int> tail;  // and ends with these
  // A table whose last value only repeats gives up that unit, so the flat cases below go from 50
  // to 49 and from 10 to 9.
  int unitsAfter;
};

TEST(ComputeValueTable, KnownTables) {
  // A result of 0 lands on 20 in the Y case but on 50 in the sinZ x Y case, so an expected value
  // cannot be worked out from the result at one point alone.
  const TableCase cases[] = {
      {"Y", {Y}, 0, 100, 0, 6.28, 50,
       // 25 at Y = 10: truncated from 25.999... in extended precision.
       {20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 33}, {76, 77, 78, 79, 80}, 50},
      {"sinZ x Y", {SINZ, TIMES, Y}, 100, 100, 0, 6.28, 50,
       {50, 53, 57, 61, 64, 67, 70, 73, 75, 77, 78, 79, 79, 80, 79}, {46, 49}, 50},
      {"empty", {}, 0, 100, 0, 6.28, 50, {20, 20, 20}, {20, 20}, 49},
      {"Y far above the range", {Y}, 10000, 10010, 0, 6.28, 10, {20, 20, 20}, {20, 20}, 9},
  };
  for (const TableCase& c : cases) {
    testing::RecordingShell shell;
    LoopRecord loop = formula(c.codes);
    loop.yFrom = c.yFrom;
    loop.yTo = c.yTo;
    loop.zFrom = c.zFrom;
    loop.zTo = c.zTo;
    loop.units = int16_t(c.units);
    loop.lowValue = 20;
    loop.highValue = 80;
    ComputeValueTable(loop, shell);

    EXPECT_EQ(loop.units, c.unitsAfter) << c.text;
    // The length comes from the units asked for, not from loop.units, which may be one lower by
    // now. The entry behind a dropped unit is therefore compared too.
    std::vector<int> all(loop.values, loop.values + c.units + 1);
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + c.head.size()), c.head) << c.text;
    EXPECT_EQ(std::vector<int>(all.end() - c.tail.size(), all.end()), c.tail) << c.text;
    // The pair must appear once and in this order for the empty formula as well, so no path may
    // leave without the closing "arrow".
    EXPECT_EQ(shell.log, (std::vector<std::string>{"wait", "arrow"})) << c.text;
  }
}

TEST(ComputeValueTable, SineAloneGivesTwoLevelsAndDropsTheRepeatedLastUnit) {
  testing::RecordingShell shell;
  LoopRecord loop = formula({SINZ});
  loop.yFrom = 0;
  loop.yTo = 100;
  loop.zFrom = 0;
  loop.zTo = 6.28;
  loop.units = 50;
  loop.lowValue = 20;
  loop.highValue = 80;
  ComputeValueTable(loop, shell);
  EXPECT_EQ(loop.units, 49);
  // Runs to 50 although units is now 49: the dropped entry keeps its value in the array.
  for (int i = 0; i <= 50; ++i) EXPECT_TRUE(loop.values[i] == 20 || loop.values[i] == 80) << i;
  EXPECT_EQ(loop.values[0], 20);
  // Z moves 6.28 / 50 = 0.1256 per unit. The sine is 0 at unit 0, about 0.125 at unit 1 and about
  // -0.003 at unit 50, since 6.28 falls just short of a full turn; zero and below give the low
  // value, above zero the high one.
  EXPECT_EQ(loop.values[1], 80);
  EXPECT_EQ(loop.values[50], 20);
}

TEST(ComputeValueTable, SingleUnitTableAndStoredZeroUnits) {
  testing::RecordingShell shell;
  LoopRecord loop = formula({Y});
  loop.yFrom = 0;
  loop.yTo = 1;
  loop.units = 1;
  loop.lowValue = 20;
  loop.highValue = 80;
  ComputeValueTable(loop, shell);
  EXPECT_EQ(table(loop), (std::vector<int>{20, 80}));

  // A flat one-unit loop drops to units 0; computing it again keeps one value.
  loop.yTo = 0;
  ComputeValueTable(loop, shell);
  EXPECT_EQ(loop.units, 0);
  // With units 0 there is no interval to divide the Y range by, so this call must manage without
  // that division.
  ComputeValueTable(loop, shell);
  EXPECT_EQ(table(loop), (std::vector<int>{20}));
}

// Records a damaged file or an odd typed number can bring. Nothing may leave
// the value range or the table, and nothing may convert NaN or infinity.
TEST(ComputeValueTable, OutsideInputStaysSafe) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* text;
    Codes codes;
    double yFrom, yTo;
    int units, low, high;
    int unitsAfter;  // -1: not checked
  };
  // The product case reaches 1e200 x 1e200, beyond the largest double, and the widest range
  // overflows in its own width: 1.7e308 - (-1.7e308). Units outside the table are brought to its
  // ends, -5 to 0 and 2000 to 999.
  const Case cases[] = {
      {"infinite Y", {Y}, inf, inf, 10, 20, 80, 9},
      {"NaN Y", {Y}, nan, 1, 10, 20, 80, 9},
      {"overflowing product", {Y, TIMES, Y, TIMES, Y}, -1e200, 1e200, 20, 20, 80, -1},
      {"widest range", {Y}, -1.7e308, 1.7e308, 4, 20, 80, -1},
      {"sine of huge Y", {SINY}, 1e300, 1e301, 30, 0, 127, -1},
      {"units zero", {Y}, 0, 100, 0, 20, 80, 0},
      {"negative units", {Y}, 0, 100, -5, 20, 80, 0},
      {"units beyond the table", {Y}, 0, 100, 2000, 20, 80, 999},
      {"range upside down", {Y}, 0, 100, 50, 80, 20, -1},
      {"range upside down, flat", {Z}, 0, 100, 50, 80, -100, -1},
      {"full control range", {Y}, 0, 1, 3, 0, 32767, 3},
  };
  for (const Case& c : cases) {
    testing::RecordingShell shell;
    LoopRecord loop = formula(c.codes);
    loop.yFrom = c.yFrom;
    loop.yTo = c.yTo;
    loop.units = int16_t(c.units);
    loop.lowValue = int16_t(c.low);
    loop.highValue = int16_t(c.high);
    ComputeValueTable(loop, shell);
    // These two are assertions because table() below reads units + 1 entries; a wrong count would
    // send the test itself outside the array.
    ASSERT_GE(loop.units, 0) << c.text;
    ASSERT_LE(loop.units, 999) << c.text;
    if (c.unitsAfter >= 0) {
      EXPECT_EQ(loop.units, c.unitsAfter) << c.text;
    }
    for (int v : table(loop)) {
      // Two cases have lowValue above highValue, so the bounds are sorted first: 80 and -100 allow
      // -100 to 80.
      EXPECT_GE(v, std::min(c.low, c.high)) << c.text;
      EXPECT_LE(v, std::max(c.low, c.high)) << c.text;
    }
  }
}

// --- entry

TEST(FormulaEntry, TheThirtyThirdTokenBeeps) {
  testing::RecordingShell shell;
  LoopRecord loop;
  clearFormula(loop);
  // Thirty-two one-character tokens make 3 + 32 x 2 = 67 characters, which still fits the text, so
  // it is the token count that refuses the next one.
  for (int i = 0; i < kMaxTokens; ++i) ASSERT_TRUE(appendToken(loop, i % 2 ? PLUS : Y, shell)) << i;
  EXPECT_EQ(loop.lastToken, 31);
  EXPECT_EQ(shell.beeps, 0);
  const LoopRecord full = loop;
  EXPECT_FALSE(appendToken(loop, Y, shell));
  EXPECT_EQ(shell.beeps, 1);
  // Compares the whole record: a refused token may change neither tokens, lastToken nor text.
  EXPECT_EQ(loop, full);
}

TEST(FormulaEntry, ATokenThatNoLongerFitsTheTextBeeps) {
  testing::RecordingShell shell;
  LoopRecord loop;
  clearFormula(loop);
  // "V =" and nine " sinY x" pairs: 66 characters.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(appendToken(loop, SINY, shell));
    ASSERT_TRUE(appendToken(loop, TIMES, shell));
  }
  ASSERT_TRUE(appendToken(loop, SINY, shell));  // 71
  ASSERT_TRUE(appendToken(loop, TIMES, shell));  // 73
  const LoopRecord before = loop;
  EXPECT_FALSE(appendToken(loop, SINY, shell));  // would make 78
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_EQ(loop, before);
  // A refusal for length is not final: a shorter token can still go in, 73 + 2 = 75.
  EXPECT_TRUE(appendToken(loop, Y, shell));  // 75 still fits
  EXPECT_FALSE(appendToken(loop, PLUS, shell));  // 77 does not
  EXPECT_EQ(std::strlen(loop.formulaText), 75u);
  // Nine pairs and three more tokens make 21, so the text ran out long before the limit of 32
  // tokens.
  EXPECT_EQ(loop.lastToken, 20);
}

TEST(FormulaEntry, RemovalAndClearRebuildTheText) {
  testing::RecordingShell shell;
  LoopRecord loop = formula({O, Y, PLUS, SINZ, C, TIMES, Y});
  EXPECT_STREQ(loop.formulaText, "V = ( Y + sinZ ) x Y");

  ASSERT_TRUE(removeLastToken(loop, shell));
  EXPECT_STREQ(loop.formulaText, "V = ( Y + sinZ ) x");
  EXPECT_EQ(loop.lastToken, 5);

  clearFormula(loop);
  EXPECT_STREQ(loop.formulaText, "V =");
  EXPECT_EQ(loop.lastToken, -1);
  EXPECT_FALSE(removeLastToken(loop, shell));
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_STREQ(loop.formulaText, "V =");
}

TEST(FormulaEntry, RebuildingAnOverlongStoredFormulaStaysInsideTheField) {
  testing::RecordingShell shell;
  LoopRecord loop;
  std::memset(loop.formulaText, 'x', sizeof loop.formulaText);  // no terminator at all
  for (int16_t& t : loop.tokens) t = SINY;
  loop.lastToken = 31;
  EXPECT_FALSE(appendToken(loop, Y, shell));  // full anyway
  // The text is rebuilt from the remaining 31 tokens, which would need 3 + 31 x 5 = 158
  // characters, so it has to be cut at the field's length and terminated there.
  ASSERT_TRUE(removeLastToken(loop, shell));
  EXPECT_EQ(std::strlen(loop.formulaText), size_t(kFormulaTextChars));
  // The start shows that the text came from the tokens and not from the old fill of x characters.
  EXPECT_EQ(std::string(loop.formulaText, 9), "V = sinY ");
}

// Lists the enabled buttons in the order of kTokens, so the expected strings must follow that
// order. The + 1 skips the blank that displayText starts with.
std::string enabledButtons(const FormulaEntryFlags& flags) {
  std::string out;
  for (const TokenInfo& t : kTokens)
    if (flags.buttonEnabled(t.code)) out += std::string(t.displayText + 1) + " ";
  return out;
}

TEST(FormulaEntry, FlagsEnableTheButtonsTheGrammarAllows) {
  const std::string operands = "Y Z sinY cosY sinZ cosZ ";
  const std::string operators = "+ - x / ";
  testing::RecordingShell shell;
  LoopRecord loop;
  clearFormula(loop);
  FormulaEntryFlags flags = FormulaEntryFlags::forLoop(loop);
  EXPECT_EQ(enabledButtons(flags), "( " + operands);

  struct Step {
    int16_t code;  // -1: remove the last token
    std::string enabled;
  };
  // The steps share one record and build "( Y + Z ) x", then take back the last two tokens. An
  // open bracket disables a second "(", since groups have one level, and ")" is offered only after
  // an operand inside a group.
  const Step steps[] = {
      {O, operands},       {Y, ") " + operators}, {PLUS, operands},
      {Z, ") " + operators}, {C, operators},        {TIMES, "( " + operands},
      {-1, operators},     {-1, ") " + operators},
  };
  for (const Step& s : steps) {
    if (s.code < 0)
      ASSERT_TRUE(flags.removeLast(loop, shell));
    else
      ASSERT_TRUE(flags.append(loop, s.code, shell));
    EXPECT_EQ(enabledButtons(flags), s.enabled) << loop.formulaText;
  }

  // Correcting the formula away returns to the empty state.
  while (loop.lastToken >= 0) ASSERT_TRUE(flags.removeLast(loop, shell));
  // These are the flags of an empty formula: no operand last, no bracket open.
  EXPECT_EQ(flags.operandLast, 0);
  EXPECT_EQ(flags.bracketClosed, 1);

  // A refused token changes no flag.
  FormulaEntryFlags full{1, 1};
  LoopRecord fullLoop = formula(Codes(32, Y));
  // The record is full, so the token is refused; had the flags been updated before the append,
  // PLUS would have cleared operandLast. The 32 operands in a row also show that appendToken
  // itself does not enforce the grammar, which is left to the flags.
  EXPECT_FALSE(full.append(fullLoop, PLUS, shell));
  EXPECT_EQ(full.operandLast, 1);

  // A stored formula opens with the flags its tokens give: complete ones
  // with both set, a kept unfinished one where it was left.
  const struct {
    Codes codes;
    std::string enabled;
  } reopened[] = {
      {{Y, PLUS, Z}, operators},
      {{O, Y, C, TIMES, Z}, operators},
      {{Y, PLUS}, "( " + operands},
      {{O, Y}, ") " + operators},
      {{Y, TIMES, O}, operands},
  };
  for (const auto& r : reopened)
    EXPECT_EQ(enabledButtons(FormulaEntryFlags::forLoop(formula(r.codes))), r.enabled) << formula(r.codes).formulaText;
  LoopRecord stored = formula({Y, PLUS, Z});
  flags = FormulaEntryFlags::forLoop(stored);
  // Clearing through the flags resets the record and the flags together, so the two cannot drift
  // apart.
  flags.clear(stored);
  EXPECT_EQ(enabledButtons(flags), "( " + operands);
  EXPECT_STREQ(stored.formulaText, "V =");
}

TEST(FormulaEntry, TokenTableMatchesTheEditorButtons) {
  for (const TokenInfo& t : kTokens) EXPECT_EQ(t.buttonId, kFirstTokenButton + t.code);
  // Tokens are looked up here by code, so kTokens must stay in code order. displayText carries the
  // blank that separates tokens in formulaText; caption does not.
  EXPECT_STREQ(kTokens[kTokenMinus].caption, "&---");
  EXPECT_STREQ(kTokens[kTokenMinus].displayText, " -");
  EXPECT_STREQ(kTokens[kTokenSinY].caption, "s&inY");
}

// --- check

TEST(CheckFormula, WarnsInOrderWithTheProgramsTexts) {
  struct Case {
    const char* text;
    Codes codes;
    const char* warning;  // nullptr: accepted
  };
  // The order of the checks shows in "( Y +", which breaks two rules but reports only the bracket.
  // ") Y (" passes because it has one bracket of each kind and does not end in an operator.
  const Case cases[] = {
      {"empty", {}, "Formula is empty ..."},
      {"open bracket", {O, Y}, "A bracket is missing in the formula ..."},
      {"open bracket, ending in an operator", {O, Y, PLUS}, "A bracket is missing in the formula ..."},
      {"operator last", {Y, PLUS}, "The formula is not complete ..."},
      {"only the counts are compared", {C, Y, O}, nullptr},
      {"complete", {O, Y, PLUS, SINZ, C, TIMES, Y}, nullptr},
  };
  for (const Case& c : cases) {
    testing::RecordingShell shell;
    const LoopRecord loop = formula(c.codes);
    const LoopRecord before = loop;
    EXPECT_EQ(CheckFormula(loop, shell), c.warning == nullptr) << c.text;
    EXPECT_EQ(loop, before);
    if (!c.warning) {
      EXPECT_TRUE(shell.messages.empty()) << c.text;
      continue;
    }
    // Exactly one message is required, and an assertion guards the access to messages[0] below.
    ASSERT_EQ(shell.messages.size(), 1u) << c.text;
    const Message& m = shell.messages[0];
    EXPECT_EQ(m.text, c.warning);
    EXPECT_EQ(m.caption, kAppTitle);
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    EXPECT_EQ(m.owner, MessageOwner::Dialog);
  }
}

}  // namespace
}  // namespace sonavine
