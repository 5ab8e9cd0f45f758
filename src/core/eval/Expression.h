// The expression evaluator: walks the compiled tokens from a start token with
// an explicit stack of values and pending operators, calling itself for each
// right operand. There is no expression tree. With the execute flag clear the
// same walk only finds the end of the expression (skip mode): nothing is
// looked up, called, created or computed, and placeholders stand for values.
#pragma once

#include <cstdint>

struct InterpContext;
struct TokenNode;
struct Value;
class EvalStack;

// Evaluates one expression from `*position`, which comes back on the first
// token after it (after the semicolon when `eatSemicolon` and one follows).
// `stop` (a bracket's partner, or null) ends the expression. When
// `*produced` comes back set, the value is on top of `stack`. Succeeds when
// the run state is still Normal and an operand, a comma or a semicolon was
// consumed. Raises the expression errors (1203, 1502, 1504 to 1508, 1601 to
// 1612, 1701 to 1705, 1106, 1509, 1611) and whatever a called function
// raises.
[[nodiscard]] bool Evaluate(InterpContext* cx, EvalStack& stack, TokenNode** position,
                            TokenNode* stop, bool* produced, bool execute, bool eatSemicolon,
                            bool allowComma);

// Evaluates an expression as a condition and gives its truth: false when not
// executing, and false after raising 1503 (or a value's own error) when it
// cannot be evaluated; the run state tells the two apart.
bool EvaluateCondition(InterpContext* cx, TokenNode** position, bool execute);

// The condition of if, while, do and switch: the parenthesised group at
// `*position` and nothing after it, so that a statement starting with ++,
// -- or a sign is not taken into the condition. Without a group it is
// EvaluateCondition.
bool EvaluateGroupCondition(InterpContext* cx, TokenNode** position, bool execute);

// Applies the operator at position 2 to the value at position 1 (a prefix
// operator) or to the values at positions 3 and 1 (a binary operator), with
// the operand checks of its rules; the result replaces them on top. Raises
// 1604, 1605, 1607, 1608, 1612, 1701 to 1705 and the assignment errors.
[[nodiscard]] bool ApplyOperator(InterpContext* cx, EvalStack& stack);

// Adds `delta` to an Lvalue exactly as `target += delta` would (an array
// moves its position); used by ++ and --.
[[nodiscard]] bool AddToLvalue(InterpContext* cx, Value* target, int32_t delta);
