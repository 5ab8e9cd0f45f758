// The statement executor: runs (or walks without running) the statements of
// a function body straight from the token stream, and reports how they
// ended.
#pragma once

#include <cstdint>

struct InterpContext;
struct TokenNode;

// Outcomes of a statement run, and the accept masks built from them. Error
// and Exit are the run states of the same number.
enum Outcome : uint16_t {
    OutKeepGoing = 0,
    OutError = 1,
    OutExit = 2,
    OutReturn = 0x0100,
    OutGoto = 0x0200,
    OutBlockEnd = 0x0400,
    OutStatementDone = 0x0800,
    OutContinue = 0x1000,
    OutBreak = 0x2000,
};

constexpr uint16_t FunctionBodyMask = OutError | OutExit | OutReturn | OutGoto | OutBlockEnd;
constexpr uint16_t ForIncrementMask = FunctionBodyMask | OutStatementDone;

// What the levels of the executor of one function body share: the context
// and the label that a goto is looking for (none, or the goto's text).
struct BodyRun {
    InterpContext* cx;
    const char* pendingLabel;
};

// Runs statements from `*position` until one ends with an outcome other
// than "keep going"; with OutStatementDone in `mask`, one statement.
// `mask` also says whether break and continue are allowed. With `walk`
// clear the statement is stepped over without running anything; with it
// set, statements run except while a label is pending, when they are walked
// in search of it. `*position` comes back after the last statement handled.
// Before each statement it checks the stack (8000). Raises 0002, 1204 to
// 1209 and whatever the expressions raise.
uint16_t ExecuteStatements(BodyRun& run, TokenNode** position, uint16_t mask, bool walk);

// The expression statement at `*position`, executed by the walk (after its
// statement checks): OutStatementDone when `mask` holds it and the
// statement ran, else the outcome that ended it.
uint16_t WalkExpressionStatement(BodyRun& run, TokenNode** position, uint16_t mask);

// The return statement at `*position`, executed by the walk (after its
// statement checks and once its compiled form did not run it): the outcome
// that ends the body.
uint16_t WalkReturnStatement(BodyRun& run, TokenNode** position);
