// ExecuteStatements and the compound statements.
#include "eval/Statement.h"

#include "eval/Call.h"
#include "eval/Errors.h"
#include "driver/HostRequests.h"
#include "driver/HostScreen.h"
#include "eval/EvalStack.h"
#include "eval/Expression.h"
#include "eval/InterpContext.h"
#include "eval/Result.h"
#include "eval/Stepping.h"
#include "eval/TokenShapes.h"
#include "eval/LocalSlots.h"
#include "eval/Value.h"
#include "eval/WholeSlots.h"
#include "frontend/Text.h"
#include "frontend/TokenNode.h"
#include "platform/StackBounds.h"

#include <cstdint>

namespace {

constexpr uint16_t LoopBodyExtra = OutStatementDone | OutContinue | OutBreak;

// A statement is refused when less than this much machine stack is left.
constexpr size_t StackNeededPerStatement = 2500;
// What the evaluator itself may use between two statement checks (a deeply
// nested expression, the frames of a call on its way to the callee's first
// statement, a sanitizer's larger frames) comes on top.
constexpr size_t StackReserve = 256 * 1024;

TokenNode* Step(TokenNode* token, InterpContext* cx) { return StepToken(token, cx); }

uint16_t RunStateOutcome(InterpContext* cx) { return static_cast<uint16_t>(cx->runState); }

uint16_t Finished(uint16_t mask) { return (mask & OutStatementDone) ? OutStatementDone : 0; }

bool Executing(const BodyRun& run, bool walk) { return walk && !run.pendingLabel; }

uint16_t WalkBlock(BodyRun& run, TokenNode** position, uint16_t mask);
uint16_t WalkStatement(BodyRun& run, TokenNode** position, uint16_t mask);

// ExecuteStatements(run, position, mask, walk) for a branch of an if,
// `mask` holding OutStatementDone.
uint16_t WalkBranch(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    TokenNode* at = *position;
    return walk && at && at->code == TOK_BLOCK_OPEN ? WalkBlock(run, position, mask)
                                                    : ExecuteStatements(run, position, mask, walk);
}

bool StatementNotEvaluated(InterpContext* cx, const TokenNode* token) {
    return RaiseIfNormal(cx, ErrorNumber::CannotEvaluateCode,
                         static_cast<unsigned>(static_cast<uint16_t>(token->code)),
                         TokenText(token));
}

// --- if ------------------------------------------------------------------------

uint16_t IfStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    bool executing = Executing(run, walk);
    TokenNode* at = *position;
    bool truth = EvaluateGroupCondition(cx, &at, executing);
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    uint16_t branchMask = mask | OutStatementDone;
    bool thenWalk = walk && (run.pendingLabel || truth);
    uint16_t outcome = OutStatementDone;
    if (!thenWalk && at && at->code == TOK_BLOCK_OPEN) {
        // A braced branch that is not walked ends at its partner, as the
        // statement loop would find without a pass of its own.
        cx->errorToken = at;
        at = Step(at->partner, cx);
    } else {
        outcome = WalkBranch(run, &at, branchMask, thenWalk);
    }
    if (outcome != OutStatementDone && outcome != 0)
        return outcome & mask;
    if (at && at->code == TOK_ELSE) {
        at = Step(at, cx);
        // After a goto into the then-branch the condition was never computed.
        // That jump does not also run the else-branch: only a search still
        // pending enters it, as does a false condition that was evaluated.
        bool elseWalk = walk && (run.pendingLabel || (executing && !truth));
        outcome = WalkBranch(run, &at, branchMask, elseWalk);
    }
    *position = at;
    return outcome & mask;
}

// --- while -------------------------------------------------------------------------

uint16_t WhileStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* condition = *position;
    bool pendingAtEntry = run.pendingLabel != nullptr;
    uint16_t bodyMask = mask | LoopBodyExtra;
    TokenNode* at = condition;
    uint16_t outcome = 0;
    for (;;) {
        at = condition;
        bool executeCondition = walk && !pendingAtEntry && !run.pendingLabel;
        bool truth = EvaluateGroupCondition(cx, &at, executeCondition);
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        TokenNode* body = at;
        bool walkBody = walk && (pendingAtEntry || (executeCondition && truth));
        outcome = !walkBody                          ? ExecuteStatements(run, &at, bodyMask, false)
                  : at && at->code == TOK_BLOCK_OPEN ? WalkBlock(run, &at, bodyMask)
                                                     : WalkStatement(run, &at, bodyMask);
        if (pendingAtEntry && !run.pendingLabel) {
            pendingAtEntry = false; // the label was in the body: go on looping
            truth = true;
        }
        if (outcome == OutBreak) {
            at = body;
            ExecuteStatements(run, &at, bodyMask, false);
            outcome = OutStatementDone;
            break;
        }
        if (outcome == OutContinue)
            outcome = OutStatementDone;
        if (!truth || (outcome != OutStatementDone && outcome != 0))
            break;
    }
    *position = at;
    return outcome & mask;
}

// --- do ------------------------------------------------------------------------------

uint16_t DoStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* body = *position;
    uint16_t bodyMask = mask | LoopBodyExtra;
    TokenNode* whileToken = nullptr;
    TokenNode* at = body;
    bool broken = false;
    uint16_t outcome = 0;
    for (;;) {
        at = body;
        outcome = ExecuteStatements(run, &at, bodyMask, walk);
        if (!whileToken && (outcome == OutBreak || outcome == OutContinue)) {
            at = body;
            ExecuteStatements(run, &at, bodyMask, false); // only to find its end
        }
        if (outcome == OutContinue)
            outcome = OutStatementDone;
        if (outcome == OutBreak) {
            outcome = OutStatementDone;
            broken = true;
        }
        if (outcome != OutStatementDone && outcome != 0)
            return outcome & mask;
        if (!whileToken) {
            if (!at || at->code != TOK_WHILE) {
                RaiseIfNormal(cx, ErrorNumber::WhileNotFoundAfterDo);
                return RunStateOutcome(cx);
            }
            whileToken = at;
        }
        at = Step(whileToken, cx);
        bool truth =
            EvaluateGroupCondition(cx, &at, walk && !broken && !run.pendingLabel);
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        if (!truth)
            break;
    }
    if (at && at->code == TOK_SEMICOLON)
        at = Step(at, cx);
    *position = at;
    return outcome & mask;
}

// --- for -------------------------------------------------------------------------------

uint16_t ForStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* group = *position;
    if (!group || group->code != TOK_GROUP_OPEN) {
        RaiseIfNormal(cx, ErrorNumber::BadForStatement);
        return OutError;
    }
    TokenNode* close = group->partner;
    TokenNode* body = Step(close, cx);
    uint16_t bodyMask = mask | LoopBodyExtra;
    uint16_t outcome = OutStatementDone;
    if (walk) {
        TokenNode* at = Step(group, cx);
        outcome = ExecuteStatements(run, &at, mask | OutStatementDone, true);
        if (outcome == OutStatementDone) {
            TokenNode* before = PrevToken(at, cx);
            if (!before || before->code != TOK_SEMICOLON) {
                RaiseIfNormal(cx, ErrorNumber::BadForStatement);
                return OutError;
            }
        } else {
            return outcome & mask;
        }
        TokenNode* test = at;
        for (;;) {
            at = test;
            bool truth = true;
            if (at->code != TOK_SEMICOLON) {
                truth = EvaluateCondition(cx, &at, !run.pendingLabel) || run.pendingLabel;
                if (cx->runState != RunState::Normal)
                    return RunStateOutcome(cx);
            }
            if (!truth)
                break;
            if (!at || at->code != TOK_SEMICOLON) {
                RaiseIfNormal(cx, ErrorNumber::BadForStatement);
                return OutError;
            }
            TokenNode* increment = Step(at, cx);
            at = body;
            outcome = at && at->code == TOK_BLOCK_OPEN ? WalkBlock(run, &at, bodyMask)
                                                       : WalkStatement(run, &at, bodyMask);
            if (outcome == OutBreak) {
                outcome = 0;
                break;
            }
            if (outcome == OutContinue)
                outcome = OutStatementDone;
            if (outcome != OutStatementDone && outcome != 0)
                break;
            if (increment != close) {
                at = increment;
                outcome = WalkStatement(run, &at, ForIncrementMask);
                if (outcome != OutStatementDone)
                    break;
            }
            if (run.pendingLabel)
                break; // not in this loop: the search goes on after it
        }
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        outcome &= mask;
        if (!outcome)
            outcome = OutStatementDone;
    }
    if (!(outcome & (OutReturn | OutGoto | OutError | OutExit))) {
        TokenNode* at = body;
        ExecuteStatements(run, &at, bodyMask, false);
        *position = at;
    }
    return outcome & mask;
}

// --- switch ------------------------------------------------------------------------------

uint16_t SwitchStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    bool executing = Executing(run, walk);
    TokenNode* at = *position;
    EvalStack stack;
    bool produced = false;
    bool ok = false;
    if (at && at->code == TOK_GROUP_OPEN) {
        // As for the other conditions, the group alone is the expression.
        TokenNode* close = at->partner;
        TokenNode* inside = Step(at, cx);
        ok = Evaluate(cx, stack, &inside, close, &produced, executing, false, true) &&
             inside == close;
        at = Step(close, cx);
    } else {
        ok = Evaluate(cx, stack, &at, nullptr, &produced, executing, false, true);
    }
    if (!ok || !produced) {
        RaiseIfNormal(cx, ErrorNumber::SwitchNeedsExpression);
        return RunStateOutcome(cx);
    }
    if (!at || at->code != TOK_BLOCK_OPEN) {
        RaiseIfNormal(cx, ErrorNumber::SwitchNeedsBrace);
        return OutError;
    }
    TokenNode* open = at;
    TokenNode* close = open->partner;
    uint16_t outcome = OutStatementDone;
    if (walk) {
        Value* selector = stack.TopValue();
        if (!run.pendingLabel && !IsDefined(selector, cx))
            return OutError;
        uint16_t statementMask = mask | OutStatementDone | OutBreak;
        bool matched = false;
        TokenNode* afterDefault = nullptr;
        at = Step(open, cx);
        for (;;) {
            if (at == close) {
                if (!matched && afterDefault) {
                    matched = true;
                    at = afterDefault;
                    continue;
                }
                outcome = OutStatementDone;
                break;
            }
            if (at->code == TOK_CASE) {
                at = Step(at, cx);
                bool compare = !matched && !run.pendingLabel;
                EvalStack caseStack;
                bool caseProduced = false;
                if (!Evaluate(cx, caseStack, &at, close, &caseProduced, compare, false, true) ||
                    !caseProduced) {
                    RaiseIfNormal(cx, ErrorNumber::CaseNotEvaluated);
                    return RunStateOutcome(cx);
                }
                if (at && at->code == TOK_CASE_COLON)
                    at = Step(at, cx);
                if (compare) {
                    Value* label = caseStack.TopValue();
                    if (!IsDefined(label, cx))
                        return OutError;
                    matched = Compare(selector, label) == 0;
                }
                continue;
            }
            if (at->code == TOK_DEFAULT) {
                at = Step(at, cx);
                if (at && at->code == TOK_CASE_COLON)
                    at = Step(at, cx);
                afterDefault = at;
                continue;
            }
            bool searching = run.pendingLabel != nullptr;
            outcome = ExecuteStatements(run, &at, statementMask, matched || searching);
            if (searching && !run.pendingLabel)
                matched = true;
            if (outcome == OutBreak) {
                outcome = OutStatementDone;
                break;
            }
            if (outcome != OutStatementDone)
                break;
        }
    }
    *position = Step(close, cx);
    return outcome & mask;
}

// --- Simple statements ------------------------------------------------------------------

uint16_t BreakOrContinue(BodyRun& run, TokenNode** position, uint16_t mask, bool walk,
                         uint16_t kind) {
    InterpContext* cx = run.cx;
    TokenNode* token = *position;
    if (!(mask & kind)) {
        StatementNotEvaluated(cx, token);
        return RunStateOutcome(cx);
    }
    TokenNode* at = Step(token, cx);
    if (at && at->code == TOK_SEMICOLON)
        at = Step(at, cx);
    *position = at;
    return Executing(run, walk) ? kind : Finished(mask);
}

uint16_t GotoStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* token = *position;
    if (!Executing(run, walk)) {
        TokenNode* at = Step(token, cx);
        if (at && at->code == TOK_SEMICOLON)
            at = Step(at, cx);
        *position = at;
        return Finished(mask);
    }
    if (!token->operand.text) {
        RaiseIfNormal(cx, ErrorNumber::GotoNeedsLabel);
        return OutError;
    }
    run.pendingLabel = token->operand.text;
    return OutGoto;
}

// `return x;` with x a single literal, global or existing local directly
// before the semicolon, or `return a op b;` of two such integers: x is read
// in place (or, when walking without executing, passed over) and a op b
// computed as Evaluate would, without a stack entry. False (nothing done)
// for anything else, a string literal included.
bool PlainReturn(InterpContext* cx, TokenNode* at, bool executing, TokenNode** position,
                 bool* failed) {
    if (!at || (at->code != TOK_LOCAL && at->code != TOK_VALUE))
        return false;
    TokenNode* after = at->next;
    if (!after)
        return false;
    if (after->code != TOK_SEMICOLON) {
        Value* pair = executing ? PlainPairValue(cx, &at, nullptr, TOK_SEMICOLON) : nullptr;
        if (!pair)
            return false;
        *position = Step(at, cx);
        SetResult(cx, pair, ResultKind::New);
        return true;
    }
    Value* value = nullptr;
    if (executing) {
        value = at->code == TOK_VALUE ? at->operand.value
                                      : ExistingLocal(cx->locals, at->operand.slot);
        if (!value || value->isLiteralText)
            return false;
    }
    cx->errorToken = after;
    *position = Step(after, cx);
    if (executing && at->code == TOK_LOCAL && ReturnOwnArgument(cx, at->operand.slot, value))
        return true;
    *failed = executing && !SetResult(cx, value, ResultKind::Copy);
    return true;
}

// One operand of a `return x op y;` that CallPairReturn takes: a call, or a
// literal, global or local.
bool IsPairOperand(const TokenNode* token) {
    return token->code == TOK_CALL_RESOLVED || token->code == TOK_CALL_OPEN ||
           token->code == TOK_VALUE || token->code == TOK_LOCAL;
}

// The token right after an operand that IsPairOperand took.
TokenNode* AfterPairOperand(TokenNode* token) {
    bool call = token->code == TOK_CALL_RESOLVED || token->code == TOK_CALL_OPEN;
    return call ? token->partner->next : token->next;
}

// Pushes operand `at` as Evaluate pushes it; false when it fails (the error
// is raised).
bool PushPairOperand(InterpContext* cx, EvalStack& stack, TokenNode* at) {
    if (at->code == TOK_CALL_RESOLVED || at->code == TOK_CALL_OPEN)
        return PushCallOperand(cx, stack, at);
    if (at->code == TOK_VALUE) {
        stack.PushToken(at);
        return true;
    }
    Value* local = ExistingLocal(cx->locals, at->operand.slot);
    if (!local && !(local = LocalSlot(cx, at->operand.slot)))
        return false;
    stack.PushValue(local, Ownership::Borrowed);
    return true;
}

// `return x op y;` with a call on at least one side of a binary operator
// from | to % (the other side a call, literal, global or local), written
// without markers: the operands go on the stack and the operator is applied
// exactly as the operator loop would do it, without the loop. False, with
// nothing done, when the tokens have any other shape; else `*stack` holds
// the value and `*position` and the current token are where Evaluate would
// leave them.
bool CallPairReturn(InterpContext* cx, EvalStack& stack, TokenNode* at, TokenNode** position,
                    bool* ok) {
    if (!IsPairOperand(at))
        return false;
    TokenNode* op = AfterPairOperand(at);
    if (!op || op->code == TOK_PLUS || op->code == TOK_MINUS)
        return false;
    int level = PrecedenceClass(op->code);
    if (level < PrecedenceClass(TOK_BIT_OR) || level > PrecedenceClass(TOK_MUL))
        return false;
    TokenNode* second = op->next;
    if (!second || !IsPairOperand(second))
        return false;
    TokenNode* semicolon = AfterPairOperand(second);
    if (!semicolon || semicolon->code != TOK_SEMICOLON)
        return false;
    if ((at->code == TOK_VALUE || at->code == TOK_LOCAL) &&
        (second->code == TOK_VALUE || second->code == TOK_LOCAL))
        return false; // PlainReturn's case, or the general path's
    *ok = false;
    if (!PushPairOperand(cx, stack, at))
        return true;
    cx->errorToken = op;
    stack.PushToken(op);
    cx->errorToken = second;
    if (!PushPairOperand(cx, stack, second))
        return true;
    cx->errorToken = semicolon;
    // Two integers with a temporary on the left, mostly two calls that
    // returned numbers: what the operator's integer path does, taken here.
    Value* left = stack.At(3).value;
    int32_t* a = IntegerSlot(left);
    int32_t* b = a ? IntegerSlot(stack.TopValue()) : nullptr;
    int32_t number;
    if (b && stack.At(3).ownership == Ownership::Owned && IsPrivateInteger(left) &&
        WholeResult(op->code, *a, *b, &number)) {
        *a = number;
        stack.Pop();
        stack.Pop();
    } else if (!ApplyOperator(cx, stack)) {
        RaiseError(cx, ErrorNumber::None);
        return true;
    }
    *position = Step(semicolon, cx);
    *ok = true;
    return true;
}

// The value that a return statement's expression left on `stack` becomes
// the call's result. False when the copy cannot be made.
bool ReturnValue(InterpContext* cx, EvalStack& stack) {
    Value* value = stack.TopValue();
    if (!value->IsLvalue() && !value->isLiteralText &&
        stack.At(1).ownership == Ownership::Owned) {
        // A temporary that nobody else holds is already the copy.
        SetResult(cx, stack.Take().value, ResultKind::New);
    } else if (value->isLiteralText) {
        // The caller gets a string of its own, never the literal.
        Value* text = NewValue(TypeUndefined, 0);
        if (!AssignText(text, cx, value)) {
            ReleaseValue(text);
            return false;
        }
        SetResult(cx, text, ResultKind::New);
    } else if (!SetResult(cx, value, ResultKind::Copy)) {
        return false;
    }
    return true;
}

uint16_t ReturnStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    bool executing = Executing(run, walk);
    TokenNode* token = *position;
    TokenNode* at = Step(token, cx);
    bool failed = false;
    if (PlainReturn(cx, at, executing, position, &failed)) {
        if (failed)
            return RunStateOutcome(cx);
        return executing ? uint16_t(OutReturn) : Finished(mask);
    }
    EvalStack stack;
    bool ok = false;
    if (executing && at && CallPairReturn(cx, stack, at, position, &ok)) {
        if (!ok || !ReturnValue(cx, stack))
            return RunStateOutcome(cx);
        return OutReturn;
    }
    bool produced = false;
    ok = Evaluate(cx, stack, &at, nullptr, &produced, executing, true, true);
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    if (!ok) {
        StatementNotEvaluated(cx, token);
        return RunStateOutcome(cx);
    }
    *position = at;
    if (!executing)
        return Finished(mask);
    if (produced && !ReturnValue(cx, stack))
        return RunStateOutcome(cx);
    return OutReturn;
}

// The integer in place of a plain variable token, a global or an existing
// local holding a whole number; null for anything else.
int32_t* PlainIntegerVariable(InterpContext* cx, TokenNode* token) {
    Value* value = nullptr;
    if (token->code == TOK_VALUE)
        value = token->operand.value;
    else if (token->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, token->operand.slot);
    return value && value->IsLvalue() ? IntegerSlot(value) : nullptr;
}

// The block of a plain variable token that is undefined and no element.
DataBlock* PlainFreshVariable(InterpContext* cx, TokenNode* token) {
    Value* value = nullptr;
    if (token->code == TOK_VALUE)
        value = token->operand.value;
    else if (token->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, token->operand.slot);
    if (!value || !value->IsLvalue() || value->IsElement())
        return nullptr;
    DataBlock* block = value->block;
    return block->type == TypeUndefined && block->dimensions == 0 ? block : nullptr;
}

// Where a statement whose value nobody uses ends after `last`: past a
// semicolon, or at the parenthesis that closes a for's increment. Null when
// something else follows (an operator that would go on with the expression).
bool PlainStatementEnd(InterpContext* cx, TokenNode* last, TokenNode** position) {
    TokenNode* next = last->next;
    if (!next)
        return false;
    if (next->code == TOK_SEMICOLON) {
        cx->errorToken = next;
        *position = Step(next, cx);
        return true;
    }
    if (next->code == TOK_GROUP_CLOSE) {
        cx->errorToken = next;
        *position = next;
        return true;
    }
    return false;
}

// The integer in place of a plain operand token: a literal, a global or an
// existing local holding a whole number; null for anything else.
[[gnu::always_inline]] inline int32_t* PlainOperandInteger(InterpContext* cx, TokenNode* token) {
    Value* value = nullptr;
    if (token->code == TOK_VALUE)
        value = token->operand.value;
    else if (token->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, token->operand.slot);
    return value ? IntegerSlot(value) : nullptr;
}

// The index between the brackets at `open` when it is one plain integer
// operand, or two joined by a binary operator, alone between them and
// written without markers: computed as the operator loop would compute it.
// False for anything else, a division that the general path must refuse
// included.
[[gnu::always_inline]] inline bool PlainIndexNumber(InterpContext* cx, TokenNode* open,
                                                  int32_t* index) {
    TokenNode* close = open->partner;
    TokenNode* first = open->next;
    if (!first || first == close)
        return false;
    TokenNode* op = first->next;
    if (op == close) {
        int32_t* slot = PlainOperandInteger(cx, first);
        if (!slot)
            return false;
        *index = *slot;
        return true;
    }
    TokenNode* second = op ? op->next : nullptr;
    if (!second || second->next != close)
        return false;
    int32_t* a = PlainOperandInteger(cx, first);
    int32_t* b = a ? PlainOperandInteger(cx, second) : nullptr;
    return b && WholeResult(op->code, *a, *b, index);
}

// The stored integer at `array`[`index`] for an array variable of one
// dimension and a plain integer index; null for anything else, an element
// that is not stored yet included (the general path grows the array).
[[gnu::always_inline]] inline int32_t* StoredElementAt(InterpContext* cx, TokenNode* array,
                                                       TokenNode* index) {
    Value* value = nullptr;
    if (array->code == TOK_VALUE)
        value = array->operand.value;
    else if (array->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, array->operand.slot);
    if (!value || !value->IsLvalue() || value->IsElement())
        return nullptr;
    DataBlock* block = value->block;
    if (block->dimensions != 1 || block->type != TypeInteger)
        return nullptr;
    Value* number = nullptr;
    if (index->code == TOK_VALUE)
        number = index->operand.value;
    else if (index->code == TOK_LOCAL)
        number = ExistingLocal(cx->locals, index->operand.slot);
    int32_t* slot = number ? IntegerSlot(number) : nullptr;
    if (!slot)
        return nullptr;
    int32_t at = static_cast<int32_t>(static_cast<uint32_t>(value->position) +
                                      static_cast<uint32_t>(*slot));
    int64_t offset = int64_t(at) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        return nullptr;
    return static_cast<int32_t*>(block->storage.elements) + offset;
}

// The stored integer at element position + index of a one-dimensional
// integer array; null when it is not stored yet (the general path grows the
// array) or the array is anything else.
int32_t* StoredIntegerElement(Value* array, int32_t index) {
    DataBlock* block = array->block;
    if (block->dimensions != 1 || block->type != TypeInteger)
        return nullptr;
    int32_t at =
        static_cast<int32_t>(static_cast<uint32_t>(array->position) + static_cast<uint32_t>(index));
    int64_t offset = int64_t(at) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        return nullptr;
    return static_cast<int32_t*>(block->storage.elements) + offset;
}

// The integer that the operand at `start` stands for, with `*last` set to
// its last token: a plain operand (an Lvalue when `lvalue` is set), or, on a
// variable v, v[i], v.m or v[i].m with i as PlainIndexNumber takes it,
// written without markers. The element must be stored and the member must
// exist and hold a whole number: anything else gives null, with nothing
// changed, and the general path then grows the array, makes the member,
// converts or raises.
int32_t* PlainChainAccess(InterpContext* cx, TokenNode* start, TokenNode** last);

// Inline for the plain operand; the chains are PlainChainAccess.
[[gnu::always_inline]] inline int32_t* PlainAccess(InterpContext* cx, TokenNode* start,
                                                   TokenNode** last, bool lvalue) {
    TokenNode* next = start->next;
    if (next && (next->code == TOK_INDEX_OPEN || next->code == TOK_MEMBER))
        return PlainChainAccess(cx, start, last);
    Value* value = nullptr;
    if (start->code == TOK_VALUE)
        value = start->operand.value;
    else if (start->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, start->operand.slot);
    if (!value || (lvalue && !value->IsLvalue()))
        return nullptr;
    *last = start;
    return IntegerSlot(value);
}

int32_t* PlainChainAccess(InterpContext* cx, TokenNode* start, TokenNode** last) {
    Value* value = nullptr;
    if (start->code == TOK_VALUE)
        value = start->operand.value;
    else if (start->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, start->operand.slot);
    if (!value || !value->IsLvalue())
        return nullptr;
    TokenNode* next = start->next;
    Value* member = nullptr;
    if (next->code == TOK_MEMBER) {
        const char* name = next->operand.text;
        if (!name || !*name || !IsStructureScalar(value))
            return nullptr;
        member = FindMember(value, name, false, TypeUndefined, 0);
        *last = next;
    } else {
        int32_t index;
        if (value->IsElement() || !PlainIndexNumber(cx, next, &index))
            return nullptr;
        TokenNode* close = next->partner;
        TokenNode* dot = close->next;
        if (!dot || dot->code != TOK_MEMBER) {
            *last = close;
            return StoredIntegerElement(value, index);
        }
        const char* name = dot->operand.text;
        if (!name || !*name)
            return nullptr;
        member = StoredElementMember(value, index, name, false);
        *last = dot;
    }
    return member ? IntegerSlot(member) : nullptr;
}

// The byte at v[i] as a whole number, for a variable v holding a
// one-dimensional byte array (a string, mostly) and i as PlainIndexNumber
// takes it, with `*last` the closing bracket; false, with nothing changed,
// for anything else, an element that is not stored yet included.
[[gnu::noinline]] bool PlainByteElement(InterpContext* cx, TokenNode* start, TokenNode** last,
                                        int32_t* number) {
    TokenNode* open = start->next;
    if (!open || open->code != TOK_INDEX_OPEN)
        return false;
    Value* value = nullptr;
    if (start->code == TOK_VALUE)
        value = start->operand.value;
    else if (start->code == TOK_LOCAL)
        value = ExistingLocal(cx->locals, start->operand.slot);
    if (!value || !value->IsLvalue() || value->IsElement())
        return false;
    DataBlock* block = value->block;
    int32_t index;
    if (block->dimensions != 1 || block->type != TypeByte || !PlainIndexNumber(cx, open, &index))
        return false;
    int32_t at =
        static_cast<int32_t>(static_cast<uint32_t>(value->position) + static_cast<uint32_t>(index));
    int64_t offset = int64_t(at) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        return false;
    *number = static_cast<const uint8_t*>(block->storage.elements)[offset];
    *last = open->partner;
    return true;
}

// The right side of a plain assignment statement: one plain integer operand
// or two joined by a binary operator from | to %, with `*last` its last
// token. False when it is anything else, or a division that the general
// path must refuse.
bool PlainSource(InterpContext* cx, TokenNode* source, TokenNode** last, int32_t* number) {
    TokenNode* firstLast = source;
    int32_t* a = PlainAccess(cx, source, &firstLast, false);
    if (!a)
        return false;
    TokenNode* op = firstLast->next;
    int level = op ? PrecedenceClass(op->code) : 0;
    if (level < PrecedenceClass(TOK_BIT_OR) || level > PrecedenceClass(TOK_MUL)) {
        *number = *a;
        *last = firstLast;
        return true;
    }
    TokenNode* second = op->next;
    int32_t* b = second ? PlainAccess(cx, second, last, false) : nullptr;
    return b && WholeResult(op->code, *a, *b, number);
}

// `v++;`, `v--;`, `v = w;`, `v += w;` and `v -= w;` on integer variables
// and elements v[i], with i a literal, global or local and w one or two of
// them joined by a binary operator, written without markers between the
// tokens: done in place, as the operator loop would do them, with nothing
// made for the value that the statement drops. False (nothing done) for
// anything else.
bool PlainStatement(InterpContext* cx, TokenNode* start, TokenNode** position) {
    TokenNode* op = start->next;
    if (!op || (start->code != TOK_LOCAL && start->code != TOK_VALUE))
        return false;
    TokenCode code = op->code;
    if (code == TOK_INC || code == TOK_DEC) {
        TokenNode* end = op;
        if (!end->next || (end->next->code != TOK_SEMICOLON && end->next->code != TOK_GROUP_CLOSE))
            return false;
        int32_t* slot = PlainIntegerVariable(cx, start);
        if (!slot)
            return false;
        uint32_t delta = code == TOK_INC ? 1u : 0xFFFFFFFFu;
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + delta);
        return PlainStatementEnd(cx, end, position);
    }
    int32_t* to = nullptr;
    TokenNode* index = code == TOK_INDEX_OPEN ? op->next : nullptr;
    if (index && index->next == op->partner && op->partner->next &&
        (to = StoredElementAt(cx, start, index))) {
        // v[i] op= w on a stored element of a one-dimensional integer array,
        // with i a single plain operand: the loops' common case, kept inline.
        op = op->partner->next;
        code = op->code;
        if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN)
            return false;
    } else if (code == TOK_INDEX_OPEN || code == TOK_MEMBER) {
        // The same on a stored element, a member or a member of an element.
        TokenNode* last = start;
        to = PlainAccess(cx, start, &last, true);
        if (!to || !(op = last->next))
            return false;
        code = op->code;
        if (code == TOK_INC || code == TOK_DEC) {
            if (!op->next ||
                (op->next->code != TOK_SEMICOLON && op->next->code != TOK_GROUP_CLOSE))
                return false;
            uint32_t delta = code == TOK_INC ? 1u : 0xFFFFFFFFu;
            *to = static_cast<int32_t>(static_cast<uint32_t>(*to) + delta);
            return PlainStatementEnd(cx, op, position);
        }
        if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN)
            return false;
    } else if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN) {
        return false;
    }
    TokenNode* source = op->next;
    if (!source)
        return false;
    // A fresh variable takes the number as Assign would give it; it is
    // changed only once the right side is known to be plain.
    DataBlock* fresh = nullptr;
    if (!to && !(to = PlainIntegerVariable(cx, start))) {
        if (code != TOK_ASSIGN || !(fresh = PlainFreshVariable(cx, start)))
            return false;
    }
    TokenNode* last = source;
    int32_t number;
    // A stored byte element alone (a string's, mostly) is taken too by a
    // whole-number target, which keeps its type as the general path keeps it.
    if (!PlainSource(cx, source, &last, &number) &&
        (fresh || !PlainByteElement(cx, source, &last, &number)))
        return false;
    if (!last->next ||
        (last->next->code != TOK_SEMICOLON && last->next->code != TOK_GROUP_CLOSE))
        return false;
    if (fresh) {
        fresh->type = TypeInteger;
        fresh->elementSize = ElementSizeOf(TypeInteger);
        fresh->storage.floatValue = 0;
        to = &fresh->storage.intValue;
    }
    uint32_t a = static_cast<uint32_t>(*to);
    uint32_t b = static_cast<uint32_t>(number);
    *to = static_cast<int32_t>(code == TOK_ASSIGN ? b : code == TOK_ADD_ASSIGN ? a + b : a - b);
    return PlainStatementEnd(cx, last, position);
}

// --- Statement shapes ---------------------------------------------------------------

bool IsPlainToken(const TokenNode* token) {
    return token && (token->code == TOK_VALUE || token->code == TOK_LOCAL);
}

bool IsPlainEnd(const TokenNode* token) {
    return token && (token->code == TOK_SEMICOLON || token->code == TOK_GROUP_CLOSE);
}

bool IsCallToken(const TokenNode* token) {
    return token && (token->code == TOK_CALL_OPEN || token->code == TOK_CALL_RESOLVED);
}

bool IsSetCode(TokenCode code) {
    return code == TOK_ASSIGN || code == TOK_ADD_ASSIGN || code == TOK_SUB_ASSIGN;
}

// What PlainStatement would find in the tokens at `start`, as far as the
// tokens alone decide it.
[[gnu::noinline]] uint8_t StatementShapeAt(const TokenNode* start) {
    if (IsCallToken(start))
        return IsPlainEnd(start->partner->next) ? ShapeStatementCall : ShapeStatementGeneral;
    const TokenNode* op = start->next;
    if (!op || !IsPlainToken(start))
        return ShapeStatementGeneral;
    TokenCode code = op->code;
    if (PrecedenceClass(code) == PrecedenceClass(TOK_ASSIGN) && IsCallToken(op->next) &&
        IsPlainEnd(op->next->partner->next))
        return ShapeStatementSetCall;
    if (code == TOK_INC || code == TOK_DEC)
        return IsPlainEnd(op->next) ? ShapeStatementStep : ShapeStatementGeneral;
    if (IsSetCode(code)) {
        const TokenNode* source = op->next;
        if (!IsPlainToken(source))
            return ShapeStatementGeneral;
        const TokenNode* after = source->next;
        if (IsPlainEnd(after))
            return ShapeStatementSet;
        if (after && after->code == TOK_INDEX_OPEN && IsPlainToken(after->next) &&
            after->next->next == after->partner && IsPlainEnd(after->partner->next))
            return ShapeStatementSetElement;
        int level = after ? PrecedenceClass(after->code) : 0;
        if (level >= PrecedenceClass(TOK_BIT_OR) && level <= PrecedenceClass(TOK_MUL) &&
            IsPlainToken(after->next) && IsPlainEnd(after->next->next))
            return ShapeStatementSetPair;
        return ShapeStatementOther;
    }
    if (code == TOK_INDEX_OPEN) {
        const TokenNode* index = op->next;
        const TokenNode* close = op->partner;
        const TokenNode* set = close ? close->next : nullptr;
        if (IsPlainToken(index) && index->next == close && set && IsSetCode(set->code) &&
            IsPlainToken(set->next) && IsPlainEnd(set->next->next))
            return ShapeStatementElementSet;
        return ShapeStatementOther;
    }
    return code == TOK_MEMBER ? ShapeStatementOther : ShapeStatementGeneral;
}

// The variable of a token that a shape has found to be a literal, a global
// or a local; null for a local not made yet.
[[gnu::always_inline]] inline Value* ShapeValue(InterpContext* cx, const TokenNode* token) {
    return token->code == TOK_VALUE ? token->operand.value
                                    : ExistingLocal(cx->locals, token->operand.slot);
}

[[gnu::always_inline]] inline int32_t* ShapeInteger(InterpContext* cx, const TokenNode* token) {
    Value* value = ShapeValue(cx, token);
    return value ? IntegerSlot(value) : nullptr;
}

[[gnu::always_inline]] inline int32_t* ShapeTarget(InterpContext* cx, const TokenNode* token) {
    Value* value = ShapeValue(cx, token);
    return value && value->IsLvalue() ? IntegerSlot(value) : nullptr;
}

// The whole-number slot that `v = ...` writes: v's own, or, for a variable
// that is undefined and no element, its block made an integer as Assign would
// make it. Called once the right side is known to be plain; null, with
// nothing changed, for anything else.
[[gnu::always_inline]] inline int32_t* ShapeAssigned(InterpContext* cx, const TokenNode* token,
                                                     TokenCode code) {
    Value* value = ShapeValue(cx, token);
    if (!value || !value->IsLvalue())
        return nullptr;
    if (int32_t* slot = IntegerSlot(value))
        return slot;
    DataBlock* block = value->block;
    if (code != TOK_ASSIGN || value->IsElement() || block->type != TypeUndefined ||
        block->dimensions != 0)
        return nullptr;
    block->type = TypeInteger;
    block->elementSize = ElementSizeOf(TypeInteger);
    block->storage.floatValue = 0;
    return &block->storage.intValue;
}

// PlainStatementEnd for an end that the shape has found: ; or ).
[[gnu::always_inline]] inline bool ShapeEnd(InterpContext* cx, TokenNode* end,
                                            TokenNode** position) {
    cx->errorToken = end;
    *position = end->code == TOK_SEMICOLON ? Step(end, cx) : end;
    return true;
}

[[gnu::always_inline]] inline void SetNumber(int32_t* to, TokenCode code, int32_t number) {
    uint32_t a = static_cast<uint32_t>(*to);
    uint32_t b = static_cast<uint32_t>(number);
    *to = static_cast<int32_t>(code == TOK_ASSIGN ? b : code == TOK_ADD_ASSIGN ? a + b : a - b);
}

// PlainStatement for a statement of a known shape, with only the values left
// to check. False, with nothing done, when they are not all whole numbers
// already there (PlainStatement then looks again and the general path runs).
[[gnu::always_inline]] inline bool ShapedStatement(InterpContext* cx, uint8_t shape,
                                                   TokenNode* start, TokenNode** position) {
    TokenNode* op = start->next;
    switch (shape) {
    case ShapeStatementStep: {
        int32_t* slot = ShapeTarget(cx, start);
        if (!slot)
            return false;
        uint32_t delta = op->code == TOK_INC ? 1u : 0xFFFFFFFFu;
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + delta);
        return ShapeEnd(cx, op->next, position);
    }
    case ShapeStatementSet: {
        TokenNode* source = op->next;
        int32_t* from = ShapeInteger(cx, source);
        int32_t* to = from ? ShapeAssigned(cx, start, op->code) : nullptr;
        if (!to)
            return false;
        SetNumber(to, op->code, *from);
        return ShapeEnd(cx, source->next, position);
    }
    case ShapeStatementSetPair: {
        TokenNode* first = op->next;
        TokenNode* pair = first->next;
        TokenNode* second = pair->next;
        int32_t* a = ShapeInteger(cx, first);
        int32_t* b = a ? ShapeInteger(cx, second) : nullptr;
        int32_t number;
        int32_t* to = nullptr;
        if (!b || !WholeResult(pair->code, *a, *b, &number) ||
            !(to = ShapeAssigned(cx, start, op->code)))
            return false;
        SetNumber(to, op->code, number);
        return ShapeEnd(cx, second->next, position);
    }
    case ShapeStatementSetElement: {
        TokenNode* array = op->next;
        TokenNode* open = array->next;
        int32_t* to = ShapeTarget(cx, start);
        Value* value = to ? ShapeValue(cx, array) : nullptr;
        if (!value || !value->IsLvalue() || value->IsElement())
            return false;
        DataBlock* block = value->block;
        int32_t* index = block->dimensions == 1 ? ShapeInteger(cx, open->next) : nullptr;
        if (!index)
            return false;
        int32_t at = static_cast<int32_t>(static_cast<uint32_t>(value->position) +
                                          static_cast<uint32_t>(*index));
        int64_t offset = int64_t(at) - block->firstIndex;
        if (offset < 0 || offset >= int64_t(block->length))
            return false;
        // A byte is read unsigned; the whole-number target keeps its type.
        int32_t number;
        if (block->type == TypeInteger)
            number = static_cast<const int32_t*>(block->storage.elements)[offset];
        else if (block->type == TypeByte)
            number = static_cast<const uint8_t*>(block->storage.elements)[offset];
        else
            return false;
        SetNumber(to, op->code, number);
        return ShapeEnd(cx, open->partner->next, position);
    }
    case ShapeStatementElementSet: {
        TokenNode* set = op->partner->next;
        TokenNode* source = set->next;
        int32_t* to = StoredElementAt(cx, start, op->next);
        int32_t* from = to ? ShapeInteger(cx, source) : nullptr;
        if (!from)
            return false;
        SetNumber(to, set->code, *from);
        return ShapeEnd(cx, source->next, position);
    }
    default: return false;
    }
}

bool LoneStatement(InterpContext* cx, TokenNode* start, TokenNode** position);

// The short cuts of a statement that is executed: by its shape, then by
// PlainStatement. False when the general path must run it. Flattened, with
// the other paths out of line, so that the statement loop only calls it.
[[gnu::noinline, gnu::flatten]] bool QuickStatement(InterpContext* cx, TokenNode* start,
                                                    TokenNode** position) {
    uint8_t shape = start->shape;
    if (shape == 0 || shape > LastStatementShape)
        start->shape = shape = StatementShapeAt(start);
    if (shape <= LastEvaluatedShape)
        return false;
    return ShapedStatement(cx, shape, start, position) || LoneStatement(cx, start, position);
}

// ApplyOperator for `v op= value` with the variable, the operator and the
// value on `stack`: an integer variable given, increased or decreased by a
// returned integer (a call's value, mostly) is done here exactly as the
// operator's integer path does it.
[[gnu::always_inline]] inline bool AssignCallValue(InterpContext* cx, EvalStack& stack,
                                                   TokenCode code) {
    Value* left = stack.At(3).value;
    int32_t* to = IntegerSlot(left);
    int32_t* from = to && left->IsLvalue() ? IntegerSlot(stack.TopValue()) : nullptr;
    if (!from || !IsSetCode(code))
        return ApplyOperator(cx, stack);
    SetNumber(to, code, *from);
    stack.Pop();
    stack.Pop();
    return true;
}

// `v op= f(...);` and `f(...);` (or with the ) of a for's increment for the
// semicolon), executed: the variable, the operator and the call's value go
// on the stack and the operator is applied exactly as Evaluate would do it,
// without its operand and operator loops, and the current token is moved
// where Evaluate moves it. The tokens hold no markers (the shape has seen
// them), so each step lands on the next token.
uint16_t CallStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool assign) {
    InterpContext* cx = run.cx;
    TokenNode* start = *position;
    TokenNode* call = start;
    EvalStack stack;
    bool ok = true;
    if (assign) {
        TokenNode* op = start->next;
        call = op->next;
        // The variable as Evaluate pushes it: a local is made when it is new.
        if (start->code == TOK_VALUE) {
            stack.PushToken(start);
        } else {
            Value* local = ExistingLocal(cx->locals, start->operand.slot);
            if (!local && !(local = LocalSlot(cx, start->operand.slot)))
                ok = false;
            else
                stack.PushValue(local, Ownership::Borrowed);
        }
        if (ok) {
            cx->errorToken = op;
            stack.PushToken(op);
            cx->errorToken = call;
        }
    }
    ok = ok && PushCallOperand(cx, stack, call);
    TokenNode* end = call->partner->next;
    if (ok) {
        cx->errorToken = end;
        if (assign && !AssignCallValue(cx, stack, start->next->code)) {
            RaiseError(cx, ErrorNumber::None);
            ok = false;
        }
    }
    if (!ok || cx->runState != RunState::Normal) {
        StatementNotEvaluated(cx, start);
        return RunStateOutcome(cx);
    }
    *position = end->code == TOK_SEMICOLON ? Step(end, cx) : end;
    return Finished(mask);
}

// The statement through Evaluate; out of line, so that the statement loop
// carries no evaluation stack of its own.
[[gnu::noinline]] uint16_t GeneralExpressionStatement(BodyRun& run, TokenNode** position,
                                                      uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* start = *position;
    uint8_t shape = start->shape;
    if ((shape == ShapeStatementSetCall || shape == ShapeStatementCall) && Executing(run, walk))
        return CallStatement(run, position, mask, shape == ShapeStatementSetCall);
    TokenNode* at = start;
    EvalStack stack;
    bool produced = false;
    if (!Evaluate(cx, stack, &at, nullptr, &produced, Executing(run, walk), true, true)) {
        StatementNotEvaluated(cx, start);
        return RunStateOutcome(cx);
    }
    *position = at;
    return Finished(mask);
}

uint16_t ExpressionStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    if (Executing(run, walk) && QuickStatement(run.cx, *position, position))
        return Finished(mask);
    return GeneralExpressionStatement(run, position, mask, walk);
}

// The lowest address at which this thread may still start a statement,
// learnt from the first measurement: the stack does not move, so later
// checks are one comparison. (The measurement is taken a frame deeper than
// here, which only makes the limit a few bytes stricter.)
thread_local uintptr_t statementFloor = 0;

bool StackTooLow() {
    char marker;
    uintptr_t here = reinterpret_cast<uintptr_t>(&marker);
    if (!statementFloor) {
        size_t remaining = RemainingStack();
        uintptr_t lowest = here > remaining ? here - remaining : 0;
        statementFloor = lowest + StackNeededPerStatement + StackReserve;
    }
    return here < statementFloor;
}

// The checks made before every statement that is walked.
[[gnu::always_inline]] inline bool StatementChecks(InterpContext* cx) {
    if (StackTooLow()) {
        RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
        return false;
    }
    // A window host dispatches one waiting message here; then a pending break
    // request ends the run as exit(0) would.
    if (cx->screen->PollsEachStatement())
        PollHost(cx);
    if (TakeBreakRequest()) {
        RequestExit(cx, 0);
        return false;
    }
    return true;
}

[[gnu::noinline]] uint16_t WalkRest(BodyRun& run, TokenNode** position, uint16_t mask) {
    return ExecuteStatements(run, position, mask, true);
}

// ExecuteStatements(run, position, mask, true) for a braced body or branch,
// `*position` being its brace and `mask` holding OutStatementDone: the
// statement loop's pass for the brace is made here (the checks, then the
// statements inside), which saves a statement loop per round of a loop.
// Statements that start with a variable and the closing brace are run here,
// each after the checks that the statement loop makes; from the first other
// statement on the statement loop runs the rest. Flattened: the value checks
// of the shapes are inline, every other path is a call.
[[gnu::noinline, gnu::flatten]] uint16_t WalkBlock(BodyRun& run, TokenNode** position,
                                                   uint16_t mask) {
    InterpContext* cx = run.cx;
    if (!StatementChecks(cx))
        return RunStateOutcome(cx);
    TokenNode* at = *position;
    cx->errorToken = at;
    TokenNode* inside = Step(at, cx);
    uint16_t inner;
    for (;;) {
        TokenNode* start = inside;
        if (!start || run.pendingLabel ||
            (start->code != TOK_LOCAL && start->code != TOK_VALUE &&
             start->code != TOK_BLOCK_CLOSE)) {
            inner = WalkRest(run, &inside, mask & ~OutStatementDone);
            break;
        }
        if (!StatementChecks(cx))
            return RunStateOutcome(cx);
        cx->errorToken = start;
        if (start->code == TOK_BLOCK_CLOSE) {
            inner = OutBlockEnd;
            break;
        }
        uint8_t shape = start->shape;
        if (shape == 0 || shape > LastStatementShape)
            start->shape = shape = StatementShapeAt(start);
        if (shape > LastEvaluatedShape && (ShapedStatement(cx, shape, start, &inside) ||
                                               LoneStatement(cx, start, &inside)))
            continue;
        inner = GeneralExpressionStatement(run, &inside, mask, true);
        if (inner != OutStatementDone)
            break;
    }
    *position = Step(at->partner, cx);
    return inner == OutBlockEnd ? uint16_t(OutStatementDone) : inner;
}

// PlainStatement, with every step inline, for the statements whose shape
// leaves the decision to it.
[[gnu::noinline, gnu::flatten]] bool LoneStatement(InterpContext* cx, TokenNode* start,
                                                   TokenNode** position) {
    return PlainStatement(cx, start, position);
}

// ExecuteStatements(run, position, mask, true) for the one statement of a
// loop body or a for's increment, `mask` holding OutStatementDone: a plain
// statement is run here without a statement loop of its own.
[[gnu::noinline]] uint16_t WalkAnyStatement(BodyRun& run, TokenNode** position, uint16_t mask) {
    return ExecuteStatements(run, position, mask, true);
}

// Flattened: the value checks of the shapes are all inline here; every path
// out of the short cuts is a call of its own.
[[gnu::noinline, gnu::flatten]] uint16_t WalkStatement(BodyRun& run, TokenNode** position,
                                                       uint16_t mask) {
    InterpContext* cx = run.cx;
    TokenNode* at = *position;
    if (!at || run.pendingLabel || (at->code != TOK_LOCAL && at->code != TOK_VALUE))
        return WalkAnyStatement(run, position, mask);
    if (!StatementChecks(cx))
        return RunStateOutcome(cx);
    cx->errorToken = at;
    uint8_t shape = at->shape;
    if (shape == 0 || shape > LastStatementShape)
        at->shape = shape = StatementShapeAt(at);
    if (shape > LastEvaluatedShape &&
        (ShapedStatement(cx, shape, at, position) || LoneStatement(cx, at, position)))
        return Finished(mask);
    return GeneralExpressionStatement(run, position, mask, true);
}

} // namespace

uint16_t ExecuteStatements(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    uint16_t outcome = 0;
    while (outcome == 0) {
        if (walk && !StatementChecks(cx))
            return RunStateOutcome(cx);
        TokenNode* at = *position;
        if (!at)
            return OutBlockEnd & mask; // a list always ends with its brace
        cx->errorToken = at;
        switch (at->code) {
        case TOK_BLOCK_OPEN:
            if (walk) {
                TokenNode* inside = Step(at, cx);
                uint16_t inner = ExecuteStatements(run, &inside, mask & ~OutStatementDone, true);
                outcome = inner == OutBlockEnd ? Finished(mask) : inner;
            } else {
                outcome = Finished(mask);
            }
            *position = Step(at->partner, cx);
            break;
        case TOK_BLOCK_CLOSE: outcome = OutBlockEnd; break;
        case TOK_LABEL:
            // A label belongs to the statement after it; it ends nothing.
            if (walk && run.pendingLabel && EqualFolded(run.pendingLabel, at->operand.text))
                run.pendingLabel = nullptr;
            *position = Step(at, cx);
            break;
        case TOK_BREAK: outcome = BreakOrContinue(run, position, mask, walk, OutBreak); break;
        case TOK_CONTINUE:
            outcome = BreakOrContinue(run, position, mask, walk, OutContinue);
            break;
        case TOK_GOTO: outcome = GotoStatement(run, position, mask, walk); break;
        case TOK_RETURN: outcome = ReturnStatement(run, position, mask, walk); break;
        case TOK_IF:
        case TOK_WHILE:
        case TOK_DO:
        case TOK_FOR:
        case TOK_SWITCH: {
            TokenNode* after = Step(at, cx);
            uint16_t (*statement)(BodyRun&, TokenNode**, uint16_t, bool) =
                at->code == TOK_IF      ? IfStatement
                : at->code == TOK_WHILE ? WhileStatement
                : at->code == TOK_DO    ? DoStatement
                : at->code == TOK_FOR   ? ForStatement
                                        : SwitchStatement;
            *position = after;
            outcome = statement(run, position, mask, walk);
            break;
        }
        default: outcome = ExpressionStatement(run, position, mask, walk); break;
        }
    }
    return outcome;
}
