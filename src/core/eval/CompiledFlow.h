// The flow form of statement lists and control flow. A braced block and an
// if, while, do or for statement is compiled, the first time it runs with no
// label pending, into a list of entries kept in its first token
// (TokenNode::compiled): an expression statement becomes an entry that runs
// its compiled unit (Compiled.h) or, when that is refused or meets another
// value, the walk's expression statement; if, while, do and for become their
// conditions and the entry lists of their branches and bodies; break,
// continue and labels become markers; any other statement (return, goto,
// switch, a statement the compiler cannot delimit) is an entry that the
// general walk runs alone. So a body runs without a statement loop, each of
// its statements still after the checks the walk makes, and with the same
// positions.
//
// Where each statement ends is decided by the walk as it runs it: the form
// knows where a well-formed statement ends and checks, after each statement,
// that the walk left it there; when it did not (code such as `x = 1 2;`,
// where the walk ends the statement early), the walk runs the rest of the
// list from where it stands. Where a statement ends when it is passed over
// without running (a loop that ends, a branch not taken) is asked of the walk
// the first time and then kept.
#pragma once

#include <cstdint>

struct BodyRun;
struct TokenNode;

// The statement at `*position` (a brace, if, while, do or for), executed
// with no label pending, its statement checks made and the current token on
// it. True with `*outcome` what the walk's statement would give for it
// under `mask` and `*position` where the walk would leave; false, with
// nothing done, when it has no flow form: the walk runs it.
bool RunFlowStatement(BodyRun& run, TokenNode** position, uint16_t mask, uint16_t* outcome);

// What RunFlowBody gives for a body without a flow form: no outcome of a
// statement list has every bit set.
constexpr uint16_t NoFlowForm = 0xFFFF;

// The statement list of a body (a function's, the global code's, an
// Interpret source's) whose opening brace is `open`, run from its first
// statement with no label pending: what ExecuteStatements gives for that
// list under FunctionBodyMask, except that a run that reaches the closing
// brace gives 0 and leaves the checks the walk makes before the brace to
// the caller; NoFlowForm, with nothing done, when the body has no flow form
// and the walk runs it. The form is kept in `open`, which is no statement
// of its own, and goes with the body's tokens.
uint16_t RunFlowBody(BodyRun& run, TokenNode* open);
