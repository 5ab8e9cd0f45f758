// Evaluate and its operand forms: groups, calls, prefix operators, and the
// operator loop with the conditional, the logical operators, indexing,
// member access, postfix increments and array initializers.
#include "core/eval/Expression.h"

#include "base/Memory.h"
#include "core/eval/Call.h"
#include "core/eval/Compiled.h"
#include "core/eval/Errors.h"
#include "core/eval/EvalStack.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/StackCheck.h"
#include "core/eval/Stepping.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

namespace {

constexpr int UnaryClass = PrecedenceClass(TOK_NOT);

TokenNode* Step(TokenNode* token, InterpContext* cx) { return StepToken(token, cx); }

bool OperandLoop(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
                 bool execute);

bool AssignElement(InterpContext* cx, Value* target, Value* source) {
    if (source->isLiteralText)
        return AssignText(target, cx, source);
    return Assign(target, cx, source);
}

// Truth with the integer case first: conditions are mostly comparisons.
bool TruthOf(InterpContext* cx, Value* value, bool* truth) {
    if (int32_t* slot = IntegerSlot(value)) {
        *truth = *slot != 0;
        return true;
    }
    return Truth(value, cx, truth);
}

// --- Operands ---------------------------------------------------------------

// A parenthesised expression, evaluated on a stack of its own that must end
// exactly at the closing parenthesis.
bool Group(InterpContext* cx, EvalStack& stack, TokenNode** position, bool execute) {
    TokenNode* open = *position;
    TokenNode* close = open->partner;
    TokenNode* at = Step(open, cx);
    bool produced = false;
    {
        EvalStack inner;
        bool ok = Evaluate(cx, inner, &at, close, &produced, execute, false, true);
        if (!ok || at != close || !produced)
            return RaiseIfNormal(cx, ErrorNumber::ParenthesesNotEvaluated);
        inner.GiveTopTo(stack);
    }
    *position = Step(close, cx);
    return true;
}

bool CallOperand(InterpContext* cx, EvalStack& stack, TokenNode** position, bool execute) {
    TokenNode* open = *position;
    if (execute) {
        if (!PushCallOperand(cx, stack, open))
            return false;
    } else {
        stack.PushPlaceholder();
    }
    *position = Step(open->partner, cx);
    return true;
}

// A prefix operator waits on the stack with the unary class, so its operand
// takes only [ and . with it.
bool PrefixOperand(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
                   bool execute) {
    TokenNode* op = *position;
    stack.PushToken(op);
    TokenNode* at = Step(op, cx);
    bool produced = false;
    if (!Evaluate(cx, stack, &at, stop, &produced, execute, false, true) || !produced)
        return RaiseIfNormal(cx, ErrorNumber::UnaryOperandNotEvaluated, TokenText(op));
    if (execute) {
        if (!ApplyOperator(cx, stack))
            return RaiseError(cx, ErrorNumber::None);
    } else {
        stack.DropBelowTop(1);
    }
    *position = at;
    return true;
}

// --- Postfix forms ------------------------------------------------------------

// The number between the brackets at `open`, which must be a numeric scalar.
bool IndexNumber(InterpContext* cx, TokenNode* open, int32_t* index) {
    if (RunCompiledIndex(cx, open, index))
        return true;
    TokenNode* close = open->partner;
    TokenNode* at = Step(open, cx);
    EvalStack inner;
    bool produced = false;
    bool ok = Evaluate(cx, inner, &at, close, &produced, true, false, true);
    if (!ok || !produced || at != close)
        return RaiseIfNormal(cx, ErrorNumber::IndexNotEvaluated);
    // A structure passes as a defined scalar but holds no number.
    Value* number = inner.TopValue();
    if (!IsNumericScalar(number))
        return RaiseIfNormal(cx, ErrorNumber::IndexNotEvaluated);
    int32_t* slot = IntegerSlot(number);
    *index = slot ? *slot : ScalarAsInteger(number);
    return true;
}

// Indexes the operand on top of the stack. `*position` is the opening
// bracket and is left after the closing one, or, when a member access
// follows on a stored structure element of an array variable, after the
// member's name with the member on the stack: the element handle that
// MemberAccess would only look through is never made.
// Kept out of the operand loop, whose frame every operand pays for.
[[gnu::noinline]] bool Index(InterpContext* cx, EvalStack& stack, TokenNode** position) {
    TokenNode* open = *position;
    int32_t index = 0;
    if (!IndexNumber(cx, open, &index))
        return false;
    Value* operand = stack.TopValue();
    if (IsScalar(operand) && TypeOf(operand) != TypeUndefined)
        return RaiseError(cx, ErrorNumber::NotAnArray);
    TokenNode* close = open->partner;
    TokenNode* dot = NextSignificant(close);
    if (ShortCutsOn && dot && dot->code == TOK_MEMBER && operand->IsLvalue() && dot->operand.text &&
        *dot->operand.text) {
        if (Value* member = StoredElementMember(operand, index, dot->operand.text, true)) {
            if (!RoomForBinding(member)) [[unlikely]]
                return RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
            stack.ReplaceTop(member, Ownership::Borrowed);
            *position = Step(Step(close, cx), cx);
            return true;
        }
    }
    *position = nullptr; // set once the element is made, so that errors point at the bracket
    Value* element = ElementOf(operand, index, true);
    if (!operand->IsLvalue()) {
        // An element of a temporary (a call result, a literal) is a copy.
        Value* copy = NewValue(TypeUndefined, 0);
        bool ok = TypeOf(element) == TypeUndefined || Assign(copy, cx, element);
        ReleaseValue(element);
        if (!ok) {
            ReleaseValue(copy);
            return false;
        }
        element = copy;
    }
    stack.ReplaceTop(element, Ownership::Owned);
    *position = Step(close, cx);
    return true;
}

bool MemberAccess(InterpContext* cx, EvalStack& stack, TokenNode* dot) {
    const char* name = dot->operand.text;
    if (!name || !*name)
        return RaiseIfNormal(cx, ErrorNumber::MemberNameMissing);
    Value* operand = stack.TopValue();
    if (IsScalar(operand) && TypeOf(operand) == TypeUndefined) {
        if (!Retype(operand, cx, TypeStructure, 0))
            return false;
    } else if (!IsStructureScalar(operand)) {
        return RaiseIfNormal(cx, ErrorNumber::NotAStructure);
    }
    Value* member = FindMember(operand, name, true, TypeUndefined, 0);
    if (operand->IsLvalue()) {
        if (!RoomForBinding(member)) [[unlikely]]
            return RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
        stack.ReplaceTop(member, Ownership::Borrowed);
        return true;
    }
    Value* copy = NewValue(TypeUndefined, 0);
    if (TypeOf(member) != TypeUndefined && !Assign(copy, cx, member)) {
        ReleaseValue(copy);
        return false;
    }
    stack.ReplaceTop(copy, Ownership::Owned);
    return true;
}

bool PostIncrement(InterpContext* cx, EvalStack& stack, int32_t delta) {
    Value* operand = stack.TopValue();
    if (int32_t* slot = IntegerSlot(operand); slot && operand->IsLvalue()) {
        int32_t old = *slot;
        *slot = static_cast<int32_t>(static_cast<uint32_t>(old) + static_cast<uint32_t>(delta));
        stack.ReplaceTop(NewIntValue(old), Ownership::Owned);
        return true;
    }
    if (!operand->IsLvalue())
        return RaiseError(cx, ErrorNumber::NotAnLvalue);
    if (!IsDefined(operand, cx))
        return false;
    Value* before = NewValue(TypeUndefined, 0);
    if (!Assign(before, cx, operand) || !AddToLvalue(cx, operand, delta)) {
        ReleaseValue(before);
        return false;
    }
    stack.ReplaceTop(before, Ownership::Owned);
    return true;
}

// --- Conditional and logical operators ------------------------------------------

// One branch of ?: on a stack of its own; its value goes to `stack` when
// `keep`.
bool Branch(InterpContext* cx, EvalStack& stack, TokenNode** at, bool execute, bool keep) {
    EvalStack inner;
    bool produced = false;
    if (!Evaluate(cx, inner, at, nullptr, &produced, execute, false, true) || !produced)
        return RaiseIfNormal(cx, ErrorNumber::ConditionalNotEvaluated);
    if (keep)
        inner.GiveTopTo(stack);
    return true;
}

bool Conditional(InterpContext* cx, EvalStack& stack, TokenNode** position, bool execute) {
    bool condition = false;
    if (execute && !TruthOf(cx, stack.TopValue(), &condition))
        return false;
    stack.Pop();
    TokenNode* at = Step(*position, cx);
    if (!Branch(cx, stack, &at, execute && condition, condition))
        return false;
    if (!at || at->code != TOK_COND_COLON)
        return RaiseIfNormal(cx, ErrorNumber::ConditionalMissingColon);
    at = Step(at, cx);
    // In skip mode the condition counts as false, so the second branch's
    // placeholder is the result.
    if (!Branch(cx, stack, &at, execute && !condition, !condition))
        return false;
    *position = at;
    return true;
}

bool Logical(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
             bool execute) {
    TokenNode* op = *position;
    bool truth = false;
    if (execute && !TruthOf(cx, stack.TopValue(), &truth))
        return false;
    bool isAnd = op->code == TOK_LOGICAL_AND;
    bool evaluateRight = execute && (isAnd ? truth : !truth);
    stack.PushToken(op);
    TokenNode* at = Step(op, cx);
    bool produced = false;
    if (!Evaluate(cx, stack, &at, stop, &produced, evaluateRight, false, true) || !produced)
        return RaiseIfNormal(cx, ErrorNumber::LogicalNotEvaluated);
    if (evaluateRight && !TruthOf(cx, stack.TopValue(), &truth))
        return false;
    stack.PushValue(NewIntValue(truth ? 1 : 0), Ownership::Owned);
    stack.DropBelowTop(3);
    *position = at;
    return true;
}

// --- Array initializers ------------------------------------------------------------

// Builds the array written between `open` and its partner, of the given type
// and dimension count, or decided by the first element when both are 0.
// Returns a new temporary, or null after raising.
Value* Initializer(InterpContext* cx, TokenNode* open, uint8_t type, int dimensions) {
    TokenNode* close = open->partner;
    HeldValue result(NewValue(type, dimensions));
    TokenNode* at = Step(open, cx);
    for (int32_t index = 0; at != close; ++index) {
        EvalStack inner;
        Value* element = nullptr;
        Value* nested = nullptr; // a nested initializer's array, released below
        struct Releaser {
            Value*& value;
            ~Releaser() {
                if (value)
                    ReleaseValue(value);
            }
        } releaser{nested};
        if (at && at->code == TOK_BLOCK_OPEN) {
            bool decided = type != TypeUndefined && dimensions >= 2;
            TokenNode* nestedOpen = at;
            nested = Initializer(cx, nestedOpen, decided ? type : uint8_t(TypeUndefined),
                                 decided ? dimensions - 1 : 0);
            if (!nested)
                return nullptr;
            element = nested;
            at = Step(nestedOpen->partner, cx);
        } else {
            bool produced = false;
            if (!Evaluate(cx, inner, &at, close, &produced, true, false, false) || !produced) {
                RaiseIfNormal(cx, ErrorNumber::InitializerElementFailed);
                return nullptr;
            }
            element = inner.TopValue();
        }
        if (!IsDefined(element, cx))
            return nullptr;
        if (type == TypeUndefined) {
            type = TypeOf(element);
            dimensions = DimensionsLeft(element) + 1;
            if (!Retype(result.get(), cx, type, dimensions))
                return nullptr;
        }
        if (DimensionsLeft(element) + 1 != dimensions && !IsNull(element)) {
            RaiseIfNormal(cx, ErrorNumber::ElementDimensionDiffers);
            return nullptr;
        }
        HeldValue slot(ElementOf(result.get(), index, true));
        if (!AssignElement(cx, slot.get(), element))
            return nullptr;
        if (at != close) {
            if (!at || at->code != TOK_COMMA) {
                RaiseIfNormal(cx, ErrorNumber::InitializerCommaExpected);
                return nullptr;
            }
            at = Step(at, cx); // a closing brace may follow: a trailing comma is fine
        }
    }
    return result.Release();
}

// --- The operator loop -----------------------------------------------------------

int PendingClass(EvalStack& stack) {
    TokenCode pending = stack.OperatorAt(2);
    return pending ? PrecedenceClass(pending) : 0;
}

bool BinaryOperator(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
                    bool execute) {
    TokenNode* op = *position;
    stack.PushToken(op);
    TokenNode* at = Step(op, cx);
    if (op->code == TOK_ASSIGN && at && at->code == TOK_BLOCK_OPEN) {
        if (execute) {
            Value* array = Initializer(cx, at, TypeUndefined, 0);
            if (!array)
                return false;
            stack.PushValue(array, Ownership::Owned);
        } else {
            stack.PushPlaceholder();
        }
        at = Step(at->partner, cx);
    } else {
        bool produced = false;
        if (!Evaluate(cx, stack, &at, stop, &produced, execute, false, true) || !produced)
            return RaiseIfNormal(cx, ErrorNumber::ExpressionNotEvaluated);
    }
    if (execute) {
        if (!ApplyOperator(cx, stack))
            return RaiseError(cx, ErrorNumber::None);
    } else {
        stack.DropBelowTop(2);
    }
    *position = at;
    return true;
}

// Applies every operator that binds more tightly than the one waiting on the
// stack, after an operand.
bool OperandLoop(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
                 bool execute) {
    TokenNode* at = *position;
    while (at) {
        TokenCode code = at->code;
        // The tokenizer makes a sign of + and - that follow a postfix ++ or
        // --; after an operand they can only be the binary operators.
        if (code == TOK_PLUS || code == TOK_MINUS) {
            code = code == TOK_PLUS ? TOK_ADD : TOK_SUB;
            at->code = code;
        }
        if (!IsOperator(code))
            break;
        int pending = PendingClass(stack);
        bool rightGrouping = code == TOK_ASSIGN && stack.OperatorAt(2) == TOK_ASSIGN;
        if (PrecedenceClass(code) <= pending && !rightGrouping)
            break;
        bool ok = true;
        switch (code) {
        case TOK_QUESTION: ok = Conditional(cx, stack, &at, execute); break;
        case TOK_LOGICAL_OR:
        case TOK_LOGICAL_AND: ok = Logical(cx, stack, &at, stop, execute); break;
        case TOK_INDEX_OPEN:
            if (execute)
                ok = Index(cx, stack, &at);
            else
                at = Step(at->partner, cx);
            break;
        case TOK_MEMBER:
            ok = !execute || MemberAccess(cx, stack, at);
            at = Step(at, cx);
            break;
        case TOK_INC:
        case TOK_DEC:
            if (execute && !PostIncrement(cx, stack, code == TOK_INC ? 1 : -1))
                return RaiseError(cx, ErrorNumber::None);
            at = Step(at, cx);
            break;
        default:
            if (PrecedenceClass(code) == UnaryClass) {
                *position = at;
                return true;
            }
            ok = BinaryOperator(cx, stack, &at, stop, execute);
            break;
        }
        if (!ok)
            return false;
    }
    *position = at;
    return true;
}

} // namespace

bool Evaluate(InterpContext* cx, EvalStack& stack, TokenNode** position, TokenNode* stop,
              bool* produced, bool execute, bool eatSemicolon, bool allowComma) {
    TokenNode* at = *position;
    *produced = false;
    // Groups, operands, branches and calls inside one statement come back
    // here a level deeper each.
    if (StackTooLow()) [[unlikely]]
        return RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
    if (at == stop)
        return RaiseIfNormal(cx, ErrorNumber::ExpressionNotEvaluated);
    bool operand = true;
    bool ok = true;
    switch (at ? at->code : TokenCode(TOK_EMPTY)) {
    case TOK_VALUE:
        if (execute)
            stack.PushToken(at);
        else
            stack.PushPlaceholder();
        at = Step(at, cx);
        break;
    case TOK_LOCAL:
        if (execute) {
            Value* local = ExistingLocal(cx->locals, at->operand.slot);
            if (!local && !(local = LocalSlot(cx, at->operand.slot)))
                return false;
            if (!RoomForBinding(local)) [[unlikely]]
                return RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
            stack.PushValue(local, Ownership::Borrowed);
        } else {
            stack.PushPlaceholder();
        }
        at = Step(at, cx);
        break;
    case TOK_GROUP_OPEN: ok = Group(cx, stack, &at, execute); break;
    case TOK_CALL_OPEN:
    case TOK_CALL_RESOLVED: ok = CallOperand(cx, stack, &at, execute); break;
    default:
        if (at && IsOperator(at->code) && PrecedenceClass(at->code) == UnaryClass)
            ok = PrefixOperand(cx, stack, &at, stop, execute);
        else
            operand = false;
        break;
    }
    if (!ok)
        return false;
    bool consumed = operand;
    if (operand) {
        *produced = true;
        if (!OperandLoop(cx, stack, &at, stop, execute))
            return false;
        // The comma operator: only when no operator waits for this value.
        if (allowComma && at && at->code == TOK_COMMA && !stack.OperatorAt(2)) {
            stack.Pop();
            at = Step(at, cx);
            bool rest = Evaluate(cx, stack, &at, stop, produced, execute, eatSemicolon, allowComma);
            *position = at;
            // The comma itself was consumed, so only an error or an exit
            // inside the rest makes the whole fail.
            (void)rest;
            return cx->runState == RunState::Normal;
        }
    }
    if (eatSemicolon && at && at->code == TOK_SEMICOLON) {
        at = Step(at, cx);
        consumed = true;
    }
    *position = at;
    return cx->runState == RunState::Normal && consumed;
}

namespace {

// The general paths of the two condition forms, out of line so that the
// short cuts before them need no stack frame of their own.
[[gnu::noinline]] bool GeneralCondition(InterpContext* cx, TokenNode** position, bool execute) {
    EvalStack stack;
    bool produced = false;
    if (!Evaluate(cx, stack, position, nullptr, &produced, execute, false, true) || !produced) {
        RaiseIfNormal(cx, ErrorNumber::ConditionNotEvaluated);
        return false;
    }
    bool truth = false;
    return execute && TruthOf(cx, stack.TopValue(), &truth) && truth;
}

[[gnu::noinline]] bool GeneralGroupCondition(InterpContext* cx, TokenNode** position, TokenNode* at,
                                             bool execute) {
    TokenNode* close = (*position)->partner;
    EvalStack stack;
    bool produced = false;
    if (!Evaluate(cx, stack, &at, close, &produced, execute, false, true) || !produced ||
        at != close) {
        RaiseIfNormal(cx, ErrorNumber::ConditionNotEvaluated);
        return false;
    }
    *position = Step(close, cx);
    bool truth = false;
    return execute && TruthOf(cx, stack.TopValue(), &truth) && truth;
}

} // namespace

bool EvaluateCondition(InterpContext* cx, TokenNode** position, bool execute) {
    bool plainTruth = false;
    if (execute && *position && RunCompiledCondition(cx, position, &plainTruth))
        return plainTruth;
    return GeneralCondition(cx, position, execute);
}

bool EvaluateGroupCondition(InterpContext* cx, TokenNode** position, bool execute) {
    TokenNode* open = *position;
    if (!open || open->code != TOK_GROUP_OPEN)
        return EvaluateCondition(cx, position, execute);
    bool plainTruth = false;
    if (execute && RunCompiledGroupCondition(cx, position, &plainTruth))
        return plainTruth;
    TokenNode* at = Step(open, cx);
    return GeneralGroupCondition(cx, position, at, execute);
}
