// The compiled form of whole-number code: each statement, condition, index,
// argument and return value made only of variables, literals, stored
// elements of one-dimensional arrays and the operators on them is compiled,
// the first time it runs, into a small tree of nodes kept in its first
// token (TokenNode::compiled). Operand kinds, precedence, signs and where
// the code ends are decided then; a later run only checks that each value
// is a whole number. Such code has no effect until its last step, so when a
// value is anything else (a float, a string, an undefined or fresh
// variable, an element not stored yet, a zero divisor, ...) nothing has
// happened yet and the general token walk runs the same tokens instead,
// with all its conversions and errors. Code with calls (a statement, a
// condition, a return value or an argument) compiles too, each call a node
// that calls as the walk does; once a call has run the code is finished
// node by node with the walk's own operators, never by the walk again.
// Code of any other form is refused once, and the walk runs it every time.
#pragma once

#include <cstdint>

struct EvalEntry;
struct InterpContext;
struct TokenNode;
struct Value;

// Whether the compiled forms are used at all (off in the oracle build,
// which runs the general walk alone).
bool CompiledFormsOn();

// The expression statement at `*position`, executed: true when it ran
// (`*position` and the current token moved as the walk moves them), false
// with nothing done.
bool RunCompiledStatement(InterpContext* cx, TokenNode** position);

// RunCompiledStatement, RunCompiledGroupCondition and
// RunCompiledCondition without their integer path, for a caller that has
// just tried it: compiled the first time, else by the general nodes.
bool GeneralStatement(InterpContext* cx, TokenNode** position);
bool GeneralGroupCondition(InterpContext* cx, TokenNode** position, bool* truth);
bool GeneralCondition(InterpContext* cx, TokenNode** position, bool* truth);

// The expression statement at `*position` when its code calls (`f(...);`,
// `v op= E` with calls in E), executed: 1 when it ran (`*position` and the
// current token moved as the walk moves them), 0 with nothing done, -1
// when it failed with the error raised (the walk never runs it again once
// a call ran). RunCompiledStatement leaves such statements to this.
int RunCompiledCallStatement(InterpContext* cx, TokenNode** position);

namespace compiled {
struct Unit;
}

// The unit of the expression statement at `first` (compiled the first time)
// when RunCompiledStatement gives it to RunCompiledCallStatement, null
// otherwise: a caller that keeps it can go to RunCallStatementUnit at once.
const compiled::Unit* CallStatementUnit(TokenNode* first);

// The expression statement at `*position`, whose unit CallStatementUnit
// gave, run as RunCompiledStatement and then RunCompiledCallStatement run
// it: the same 1, 0 or -1.
int RunCallStatementUnit(const compiled::Unit* unit, InterpContext* cx, TokenNode** position);

// The condition of if, while, do and switch: the group at `*position`.
// True with `*truth` set when it ran, `*position` after the group.
bool RunCompiledGroupCondition(InterpContext* cx, TokenNode** position, bool* truth);

// The test of a for statement at `*position`, which ends at a semicolon.
bool RunCompiledCondition(InterpContext* cx, TokenNode** position, bool* truth);

// The number between the brackets at `open`: true with `*index` set.
bool RunCompiledIndex(InterpContext* cx, TokenNode* open, int32_t* index);

// `return E;` at the return token `token`: true with the call's result set
// and `*position` after the semicolon.
bool RunCompiledReturn(InterpContext* cx, TokenNode* token, TokenNode** position);

// `return E;` at `token` passed over without executing it: true with
// `*position` after the semicolon when E has a compiled form (its end is
// known), false with nothing done.
bool SkipCompiledReturn(InterpContext* cx, TokenNode* token, TokenNode** position);

struct ArgList;

// The arguments of the call at `open` (a TOK_CALL_RESOLVED), evaluated left
// to right up to its closing parenthesis and pushed on `list` as the walk
// passes them (PassArgument): a whole number or another temporary bound for
// the call, an existing variable by reference pinned (`*shared` marked then, see
// CallWritten).
// False when one fails, with the error raised (1501 for an argument that is
// missing or does not evaluate) and the temporaries pushed so far bound.
bool RunCompiledArguments(InterpContext* cx, TokenNode* open, ArgList* list, uint8_t* shared);
