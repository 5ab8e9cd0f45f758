// The operators: their operand checks and their handlers.
#include "core/eval/Errors.h"
#include "core/eval/EvalStack.h"
#include "core/eval/Expression.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"

#include <cstdint>

namespace {

// Operand checks of the operator rules.
enum Check : uint16_t {
    RemoveOperands = 1,
    LeftMayBeUndefined = 2,
    LeftLvalue = 4,
    RightLvalue = 8,
    LeftMayBeArray = 16,
    RightMayBeArray = 32,
    LeftMayBeStructure = 64,
    RightMayBeStructure = 128,
    RefuseFloat = 256,
};

uint16_t ChecksOf(TokenCode code) {
    switch (code) {
    case TOK_ASSIGN:
        return LeftMayBeUndefined | LeftLvalue | LeftMayBeArray | RightMayBeArray |
               LeftMayBeStructure | RightMayBeStructure;
    case TOK_MUL_ASSIGN:
    case TOK_DIV_ASSIGN: return LeftLvalue;
    case TOK_MOD_ASSIGN:
    case TOK_AND_ASSIGN:
    case TOK_XOR_ASSIGN:
    case TOK_OR_ASSIGN:
    case TOK_SHL_ASSIGN:
    case TOK_SHR_ASSIGN: return LeftLvalue | RefuseFloat;
    case TOK_ADD_ASSIGN:
    case TOK_SUB_ASSIGN: return LeftLvalue | LeftMayBeArray;
    case TOK_BIT_OR:
    case TOK_BIT_XOR:
    case TOK_BIT_AND:
    case TOK_SHL:
    case TOK_SHR:
    case TOK_MOD: return RemoveOperands | RefuseFloat;
    case TOK_EQ:
    case TOK_NE:
        return RemoveOperands | LeftMayBeArray | RightMayBeArray | LeftMayBeStructure |
               RightMayBeStructure;
    case TOK_LT:
    case TOK_LE:
    case TOK_GT:
    case TOK_GE:
    case TOK_ADD:
    case TOK_SUB: return RemoveOperands | LeftMayBeArray | RightMayBeArray;
    case TOK_NOT: return RemoveOperands | RightMayBeArray;
    case TOK_INC:
    case TOK_DEC: return RemoveOperands | RightLvalue | RightMayBeArray;
    default: return RemoveOperands; // * / ~ unary + and -
    }
}

// The checks that apply to one operand, in the order they are made.
bool CheckOperand(InterpContext* cx, Value* operand, uint16_t checks, bool left) {
    bool mayBeUndefined = left && (checks & LeftMayBeUndefined);
    if (!mayBeUndefined && !IsDefined(operand, cx))
        return false;
    if ((checks & (left ? LeftLvalue : RightLvalue)) && !operand->IsLvalue())
        return RaiseError(cx, ErrorNumber::NotAnLvalue);
    if (!(checks & (left ? LeftMayBeArray : RightMayBeArray)) && IsArray(operand))
        return RaiseError(cx, ErrorNumber::InvalidOnArray);
    if (!(checks & (left ? LeftMayBeStructure : RightMayBeStructure)) && IsStructureScalar(operand))
        return RaiseError(cx, ErrorNumber::InvalidOnStructure);
    if ((checks & RefuseFloat) && IsScalar(operand) && TypeOf(operand) == TypeFloat)
        return RaiseError(cx, ErrorNumber::InvalidOnFloat);
    return true;
}

Value* NewNumber(uint8_t type, uint32_t whole, double real) {
    if (type == TypeFloat)
        return NewFloatValue(real);
    if (type == TypeInteger)
        return NewIntValue(static_cast<int32_t>(whole));
    Value* value = NewValue(TypeByte, 0);
    uint8_t byte = static_cast<uint8_t>(whole);
    WriteScalar(value, &byte, TypeByte);
    return value;
}

uint8_t WiderType(Value* a, Value* b) {
    uint8_t ta = TypeOf(a);
    uint8_t tb = TypeOf(b);
    return ta > tb ? ta : tb;
}

// + and - with an array on one side move the position; with arrays on both
// sides - is their distance.
bool PointerArithmetic(InterpContext* cx, TokenCode code, Value* left, Value* right,
                       Value** result) {
    bool leftArray = IsArray(left);
    bool rightArray = IsArray(right);
    if (leftArray && rightArray) {
        if (code == TOK_ADD)
            return RaiseError(cx, ErrorNumber::CannotAddArrays);
        int32_t difference = 0;
        if (!PointerDifference(cx, left, right, &difference))
            return false;
        *result = NewIntValue(difference);
        return true;
    }
    Value* array = leftArray ? left : right;
    int32_t offset = ScalarAsInteger(leftArray ? right : left);
    if (code == TOK_SUB)
        offset = static_cast<int32_t>(0u - static_cast<uint32_t>(offset));
    *result = ElementOf(array, offset, false);
    return true;
}

bool Divide(InterpContext* cx, TokenCode code, uint8_t type, Value* left, Value* right,
            Value** result) {
    if (type == TypeFloat) {
        double divisor = ScalarAsFloat(right);
        if (divisor == 0.0)
            return RaiseError(cx, ErrorNumber::DivideByZero);
        *result = NewFloatValue(ScalarAsFloat(left) / divisor);
        return true;
    }
    int32_t a = ScalarAsInteger(left);
    int32_t b = ScalarAsInteger(right);
    if (b == 0)
        return RaiseError(cx, ErrorNumber::DivideByZero);
    uint32_t answer;
    if (type == TypeByte) {
        uint32_t ua = static_cast<uint8_t>(a);
        uint32_t ub = static_cast<uint8_t>(b);
        answer = code == TOK_DIV ? ua / ub : ua % ub;
    } else if (a == INT32_MIN && b == -1) {
        // The one quotient that does not fit: it wraps to itself, as the
        // other integer operations wrap, and leaves no remainder.
        answer = code == TOK_DIV ? static_cast<uint32_t>(INT32_MIN) : 0;
    } else {
        answer = static_cast<uint32_t>(code == TOK_DIV ? a / b : a % b);
    }
    *result = NewNumber(type, answer, 0);
    return true;
}

// The value of a binary operator that is not an assignment, as a new
// temporary in *result.
bool Compute(InterpContext* cx, TokenCode code, Value* left, Value* right, Value** result) {
    if ((code == TOK_ADD || code == TOK_SUB) && (IsArray(left) || IsArray(right)))
        return PointerArithmetic(cx, code, left, right, result);
    switch (code) {
    case TOK_EQ:
    case TOK_NE:
    case TOK_LT:
    case TOK_LE:
    case TOK_GT:
    case TOK_GE: {
        int32_t order = Compare(left, right);
        bool holds = code == TOK_EQ   ? order == 0
                     : code == TOK_NE ? order != 0
                     : code == TOK_LT ? order < 0
                     : code == TOK_LE ? order <= 0
                     : code == TOK_GT ? order > 0
                                      : order >= 0;
        *result = NewIntValue(holds ? 1 : 0);
        return true;
    }
    case TOK_BIT_AND:
    case TOK_BIT_OR:
    case TOK_BIT_XOR:
    case TOK_SHL:
    case TOK_SHR: {
        uint32_t a = static_cast<uint32_t>(ScalarAsInteger(left));
        uint32_t b = static_cast<uint32_t>(ScalarAsInteger(right));
        uint32_t answer = code == TOK_BIT_AND   ? a & b
                          : code == TOK_BIT_OR  ? a | b
                          : code == TOK_BIT_XOR ? a ^ b
                          : code == TOK_SHL     ? a << (b & 31)
                                                : a >> (b & 31);
        bool bytes = TypeOf(left) == TypeByte && TypeOf(right) == TypeByte;
        *result = NewNumber(bytes ? TypeByte : TypeInteger, answer, 0);
        return true;
    }
    case TOK_DIV:
    case TOK_MOD: return Divide(cx, code, WiderType(left, right), left, right, result);
    default: break;
    }
    uint8_t type = WiderType(left, right);
    if (type == TypeFloat) {
        double a = ScalarAsFloat(left);
        double b = ScalarAsFloat(right);
        *result = NewFloatValue(code == TOK_ADD ? a + b : code == TOK_SUB ? a - b : a * b);
        return true;
    }
    uint32_t a = static_cast<uint32_t>(ScalarAsInteger(left));
    uint32_t b = static_cast<uint32_t>(ScalarAsInteger(right));
    *result = NewNumber(type, code == TOK_ADD ? a + b : code == TOK_SUB ? a - b : a * b, 0);
    return true;
}

// A binary operator on two integer scalars, without temporaries where the
// operands allow: every check of the rules holds for two defined integers,
// except that an assignment needs an Lvalue on the left. False when the
// general path must run (it then repeats nothing: the stack is untouched).
bool WholeOperator(EvalStack& stack, TokenCode code, Value* left, Value* right) {
    int32_t* to = IntegerSlot(left);
    int32_t* from = IntegerSlot(right);
    if (!from)
        return false;
    if (!to) {
        // A fresh variable given a whole number, as Assign would give it.
        DataBlock* block = left->block;
        if (code != TOK_ASSIGN || block->type != TypeUndefined || block->dimensions != 0 ||
            left->IsElement() || !left->IsLvalue())
            return false;
        block->type = TypeInteger;
        block->elementSize = ElementSizeOf(TypeInteger);
        block->storage.floatValue = 0;
        block->storage.intValue = *from;
        stack.Pop();
        stack.Pop();
        return true;
    }
    if (code == TOK_ASSIGN || PrecedenceClass(code) == PrecedenceClass(TOK_ASSIGN)) {
        if (!left->IsLvalue())
            return false;
        int32_t number = *from;
        if (code != TOK_ASSIGN && !WholeResult(PlainOperator(code), *to, *from, &number))
            return false;
        *to = number;
        stack.Pop();
        stack.Pop();
        return true;
    }
    int32_t number;
    if (!WholeResult(code, *to, *from, &number))
        return false;
    // The result goes into a temporary operand's own storage when there is
    // one; only two borrowed operands need a new value.
    if (stack.At(3).ownership == Ownership::Owned && IsPrivateInteger(left)) {
        *to = number;
        stack.Pop();
        stack.Pop();
    } else if (stack.At(1).ownership == Ownership::Owned && IsPrivateInteger(right)) {
        *from = number;
        stack.DropBelowTop(2);
    } else {
        stack.PushValue(NewIntValue(number), Ownership::Owned);
        stack.DropBelowTop(3);
    }
    return true;
}

// An array moved by an integer (`text + length`, `length + text`, `p - 1`):
// every check of the rules holds for a defined array and an integer, and
// the value is the moved handle, as PointerArithmetic makes it. False for
// anything else (the general path then runs; the stack is untouched).
bool PointerStep(EvalStack& stack, TokenCode code, Value* left, Value* right) {
    if (code != TOK_ADD && code != TOK_SUB)
        return false;
    Value* array;
    int32_t* offset;
    if (IsArray(left) && (offset = IntegerSlot(right)))
        array = left;
    else if (code == TOK_ADD && IsArray(right) && (offset = IntegerSlot(left)))
        array = right;
    else
        return false;
    if (TypeOf(array) == TypeUndefined)
        return false;
    int32_t delta =
        code == TOK_SUB ? static_cast<int32_t>(0u - static_cast<uint32_t>(*offset)) : *offset;
    stack.PushValue(ElementOf(array, delta, false), Ownership::Owned);
    stack.DropBelowTop(3);
    return true;
}

bool AssignValue(InterpContext* cx, Value* target, Value* source) {
    if (source->isLiteralText)
        return AssignText(target, cx, source);
    return Assign(target, cx, source);
}

// A copy of the operand's current value, as a new temporary.
bool CopyOf(InterpContext* cx, Value* operand, Value** copy) {
    *copy = NewValue(TypeUndefined, 0);
    if (TypeOf(operand) != TypeUndefined && !Assign(*copy, cx, operand)) {
        ReleaseValue(*copy);
        *copy = nullptr;
        return false;
    }
    return true;
}

// !, ~ and unary - on an integer scalar, whose checks all hold: the result
// goes into the operand's own storage when it is a temporary nobody else
// sees. False for any other operator or operand.
bool WholePrefix(EvalStack& stack, TokenCode code, Value* operand) {
    int32_t* slot = IntegerSlot(operand);
    if (!slot || (code != TOK_NOT && code != TOK_BIT_NOT && code != TOK_MINUS))
        return false;
    uint32_t number = static_cast<uint32_t>(*slot);
    int32_t result = static_cast<int32_t>(code == TOK_NOT       ? uint32_t(number == 0)
                                          : code == TOK_BIT_NOT ? ~number
                                                                : 0u - number);
    if (stack.At(1).ownership == Ownership::Owned && IsPrivateInteger(operand)) {
        *slot = result;
        stack.DropBelowTop(1);
    } else {
        stack.PushValue(NewIntValue(result), Ownership::Owned);
        stack.DropBelowTop(2);
    }
    return true;
}

bool Prefix(InterpContext* cx, EvalStack& stack, TokenCode code, Value* operand) {
    Value* result = nullptr;
    switch (code) {
    case TOK_NOT: {
        bool truth = false;
        if (!Truth(operand, cx, &truth))
            return false;
        result = NewIntValue(truth ? 0 : 1);
        break;
    }
    case TOK_BIT_NOT:
        result = NewNumber(TypeOf(operand), ~static_cast<uint32_t>(ScalarAsInteger(operand)),
                           static_cast<double>(~ScalarAsInteger(operand)));
        break;
    case TOK_MINUS:
        result = NewNumber(TypeOf(operand), 0u - static_cast<uint32_t>(ScalarAsInteger(operand)),
                           -ScalarAsFloat(operand));
        break;
    case TOK_PLUS:
        if (!CopyOf(cx, operand, &result))
            return false;
        break;
    case TOK_INC:
    case TOK_DEC:
        if (!AddToLvalue(cx, operand, code == TOK_INC ? 1 : -1) || !CopyOf(cx, operand, &result))
            return false;
        break;
    default: return RaiseError(cx, ErrorNumber::None);
    }
    stack.PushValue(result, Ownership::Owned);
    stack.DropBelowTop(2);
    return true;
}

} // namespace

bool AddToLvalue(InterpContext* cx, Value* target, int32_t delta) {
    if (int32_t* slot = IntegerSlot(target); slot && target->IsLvalue()) {
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + static_cast<uint32_t>(delta));
        return true;
    }
    if (!CheckOperand(cx, target, ChecksOf(TOK_ADD_ASSIGN), true))
        return false;
    // A whole number or float counts up in place; this is the loop counter's
    // path and makes no temporaries.
    if (IsScalar(target)) {
        uint8_t type = TypeOf(target);
        if (type == TypeFloat) {
            double number = ScalarAsFloat(target) + delta;
            return WriteScalar(target, &number, TypeFloat);
        }
        int32_t number = static_cast<int32_t>(static_cast<uint32_t>(ScalarAsInteger(target)) +
                                              static_cast<uint32_t>(delta));
        return WriteScalar(target, &number, TypeInteger);
    }
    HeldValue step(NewIntValue(delta));
    Value* sum = nullptr;
    if (!Compute(cx, TOK_ADD, target, step.get(), &sum))
        return false;
    HeldValue held(sum);
    return Assign(target, cx, sum);
}

bool ApplyOperator(InterpContext* cx, EvalStack& stack) {
    TokenCode code = stack.OperatorAt(2);
    if (!code)
        return RaiseError(cx, ErrorNumber::BinaryNeedsFirstOperand);
    Value* right = stack.TopValue();
    if (PrecedenceClass(code) == PrecedenceClass(TOK_NOT)) {
        if (WholePrefix(stack, code, right))
            return true;
        if (!CheckOperand(cx, right, ChecksOf(code), false))
            return false;
        return Prefix(cx, stack, code, right);
    }
    if (stack.Size() < 3 || !stack.At(3).IsValue())
        return RaiseError(cx, ErrorNumber::BinaryNeedsFirstOperand);
    Value* left = stack.At(3).value;
    if (WholeOperator(stack, code, left, right) || PointerStep(stack, code, left, right))
        return true;
    uint16_t checks = ChecksOf(code);
    if (!CheckOperand(cx, left, checks, true) || !CheckOperand(cx, right, checks, false))
        return false;

    if (code == TOK_ASSIGN) {
        if (!AssignValue(cx, left, right))
            return false;
        stack.Pop();
        stack.Pop();
        return true;
    }
    TokenCode plain = PlainOperator(code);
    Value* result = nullptr;
    if (!Compute(cx, plain ? plain : code, left, right, &result))
        return false;
    if (plain) {
        // The left operand takes the result in its own type and stays on
        // the stack as the value of the assignment.
        HeldValue held(result);
        if (!Assign(left, cx, result))
            return false;
        stack.Pop();
        stack.Pop();
        return true;
    }
    stack.PushValue(result, Ownership::Owned);
    stack.DropBelowTop(3);
    return true;
}
