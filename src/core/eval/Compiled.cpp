#include "core/eval/Compiled.h"

#include "base/Memory.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Result.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/Stepping.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstring>
#include <vector>

#ifndef ORVAN_COMPILED
#define ORVAN_COMPILED ORVAN_SHORTCUTS
#endif

namespace {

constexpr bool CompiledOn = ORVAN_COMPILED != 0;

enum NodeKind : uint8_t {
    NodeConstant,      // a whole-number literal: `slot` (literals never change)
    NodeGlobal,        // a global or another literal: `value`
    NodeLocal,         // the local or parameter `slot`
    NodeElement,       // the stored element `b` of the variable `a`
    NodeMember,        // the existing member `name` of the structure variable `a`
    NodeElementMember, // the existing member `name` of the stored element `b` of `a`
    NodeBinary,        // `op` on `a` and `b`, | to %
    NodeAnd,           // && and ||: `b` only when `a` does not decide
    NodeOr,
    NodePrefix, // `op` (! ~ + -) on `a`
};

struct Node {
    NodeKind kind;
    TokenCode op;
    uint16_t a;
    uint16_t b;
    int32_t slot;
    Value* value;
    const char* name;
    // A member node: where its member was found last (see MemberCache).
    mutable MemberCache memberCache = {};
#if UINTPTR_MAX > 0xFFFFFFFFu
    // Up to a power of two, so that finding a node by its number is a shift.
    uint64_t spare = 0;
#endif
};
static_assert(sizeof(void*) != 8 || sizeof(Node) == 64, "a node is 64 bytes on 64 bits");

// What a compiled form is compiled for; the token that keeps it is the
// first of the code, except for a return (its return token) and a group
// condition or an index (the opening bracket).
enum UnitKind : uint8_t {
    UnitRefused,
    UnitStatement,
    UnitGroupCondition,
    UnitCondition,
    UnitIndex,
    UnitReturn,
    UnitArgument,
    UnitCall,    // `f(...);`: a statement that is one call
    UnitSetCall, // `v op= f(...);`: a call's value given to a variable
};

struct Unit {
    UnitKind kind;
    TokenCode op;    // of a statement: the assignment, TOK_INC or TOK_DEC
    TokenCode plain; // the operator of a compound assignment
    uint16_t target; // of a statement: a variable or element node
    uint16_t root;   // the expression (a statement's source; none for ++ and --)
    TokenNode* end;  // the token the code ends at
    // Where stepping past `end` lands (StepToken): the position, and the
    // current token it leaves (null when it leaves it alone). Tokens do not
    // move once a body has run, so this is found once.
    TokenNode* after;
    TokenNode* afterMark;
    uint16_t count;
    Node nodes[1];
};

constexpr uint16_t NoNode = 0xFFFF;
constexpr size_t MostNodes = 4096;
// Groups and prefix operators nested deeper than this are left to the walk,
// whose stack check makes very deep nesting an error instead of a crash.
constexpr int DeepestNesting = 256;

// --- Running ---------------------------------------------------------------------

[[gnu::always_inline]] inline Value* VariableOf(const Node& node, InterpContext* cx) {
    return node.kind == NodeLocal ? ExistingLocal(cx->locals, node.slot) : node.value;
}

// A value is a whole number, with `*byte` telling an element of a byte
// array (a string, mostly) from an integer: bytes compute as bytes, as the
// operators compute them, and become integers only beside one.
bool Whole(const Node* nodes, uint16_t at, InterpContext* cx, int32_t* out, bool* byte);

// Whole, with the operands that need no node of their own read in place.
[[gnu::always_inline]] inline bool Operand(const Node* nodes, uint16_t at, InterpContext* cx,
                                           int32_t* out, bool* byte) {
    const Node& node = nodes[at];
    if (node.kind == NodeConstant) {
        *out = node.slot;
        *byte = false;
        return true;
    }
    if (node.kind == NodeLocal || node.kind == NodeGlobal) {
        Value* value = VariableOf(node, cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        if (!slot)
            return false;
        *out = *slot;
        *byte = false;
        return true;
    }
    return Whole(nodes, at, cx, out, byte);
}

// An operand that must be an integer (not a byte): the root of a return
// or an argument, whose value keeps its type.
[[gnu::always_inline]] inline bool IntegerOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                                  int32_t* out) {
    bool byte;
    return Operand(nodes, at, cx, out, &byte) && !byte;
}

// An operand whose use makes no difference between a byte and an integer
// of the same number (an index, a truth, a source given to an integer).
[[gnu::always_inline]] inline bool NumberOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                                 int32_t* out) {
    bool byte;
    return Operand(nodes, at, cx, out, &byte);
}

// The stored integer element that an element node names, as Index would
// reach it for a variable: null when the variable is no one-dimensional
// integer array or the element is not stored (Index then grows or raises).
int32_t* ElementSlot(const Node* nodes, const Node& node, InterpContext* cx) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return nullptr;
    int32_t index;
    if (!NumberOperand(nodes, node.b, cx, &index))
        return nullptr;
    return StoredIntegerElement(array, index);
}

// A stored byte of a one-dimensional byte array variable; false for
// anything else.
[[gnu::noinline]] bool ByteElement(const Node* nodes, const Node& node, InterpContext* cx,
                                   int32_t* out) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return false;
    DataBlock* block = array->block;
    int32_t index;
    if (block->dimensions != 1 || block->type != TypeByte ||
        !NumberOperand(nodes, node.b, cx, &index))
        return false;
    int64_t offset = StoredSlotOffset(block, array->position, index);
    if (offset < 0)
        return false;
    *out = static_cast<const uint8_t*>(block->storage.elements)[offset];
    return true;
}

// The existing member that a member node names, as MemberAccess would find
// it on a structure variable (or on a stored structure element of an array
// variable); null when it is not there yet or the operand is anything else
// (MemberAccess then makes it or raises).
[[gnu::noinline]] Value* MemberOf(const Node* nodes, const Node& node, InterpContext* cx) {
    Value* value = VariableOf(nodes[node.a], cx);
    if (!value || !value->IsLvalue())
        return nullptr;
    if (node.kind == NodeElementMember) {
        int32_t index;
        if (value->IsElement() || !NumberOperand(nodes, node.b, cx, &index))
            return nullptr;
        MemberList* members = StoredElementMembers(value, index);
        return members ? CachedMember(members, node.name, &node.memberCache) : nullptr;
    }
    if (!IsStructureScalar(value))
        return nullptr;
    DataBlock* block = value->block;
    MemberList* members =
        !value->IsElement() && block->dimensions == 0 ? block->storage.members : MembersOf(value);
    return members ? CachedMember(members, node.name, &node.memberCache) : nullptr;
}

// A binary operator on two bytes, as Compute does it: arithmetic and the
// bitwise operators wrap to a byte, division is unsigned, a comparison
// gives an integer.
[[gnu::noinline]] bool ByteResult(TokenCode code, int32_t a, int32_t b, int32_t* out, bool* byte) {
    int32_t number;
    if (!WholeResult(code, a, b, &number))
        return false;
    bool comparison = PrecedenceClass(code) == PrecedenceClass(TOK_EQ) ||
                      PrecedenceClass(code) == PrecedenceClass(TOK_LT);
    *byte = !comparison;
    *out = comparison ? number : number & 0xFF;
    return true;
}

// The whole number that node `at` computes, exactly as the walk computes it
// for whole-number operands; false, with nothing changed, for any other
// value.
bool Whole(const Node* nodes, uint16_t at, InterpContext* cx, int32_t* out, bool* byte) {
    const Node& node = nodes[at];
    *byte = false;
    switch (node.kind) {
    case NodeConstant: *out = node.slot; return true;
    case NodeGlobal:
    case NodeLocal: {
        Value* value = VariableOf(node, cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        if (!slot)
            return false;
        *out = *slot;
        return true;
    }
    case NodeElement: {
        int32_t* slot = ElementSlot(nodes, node, cx);
        if (!slot)
            return *byte = ByteElement(nodes, node, cx, out);
        *out = *slot;
        return true;
    }
    case NodeMember:
    case NodeElementMember: {
        Value* member = MemberOf(nodes, node, cx);
        int32_t* slot = member ? IntegerSlot(member) : nullptr;
        if (!slot)
            return false;
        *out = *slot;
        return true;
    }
    case NodeBinary: {
        int32_t a;
        int32_t b;
        bool byteA;
        bool byteB;
        if (!Operand(nodes, node.a, cx, &a, &byteA) || !Operand(nodes, node.b, cx, &b, &byteB))
            return false;
        if (byteA && byteB)
            return ByteResult(node.op, a, b, out, byte);
        // A byte beside an integer is read as the integer it holds.
        return WholeResult(node.op, a, b, out);
    }
    case NodeAnd:
    case NodeOr: {
        int32_t a;
        if (!NumberOperand(nodes, node.a, cx, &a))
            return false;
        if ((a != 0) == (node.kind == NodeOr)) {
            *out = a != 0;
            return true;
        }
        int32_t b;
        if (!NumberOperand(nodes, node.b, cx, &b))
            return false;
        *out = b != 0;
        return true;
    }
    case NodePrefix: {
        int32_t a;
        bool byteA;
        if (!Operand(nodes, node.a, cx, &a, &byteA))
            return false;
        uint32_t number = static_cast<uint32_t>(a);
        uint32_t result = node.op == TOK_NOT       ? uint32_t(number == 0)
                          : node.op == TOK_BIT_NOT ? ~number
                          : node.op == TOK_MINUS   ? 0u - number
                                                   : number;
        // ! gives an integer; the others keep a byte a byte.
        *byte = byteA && node.op != TOK_NOT;
        *out = static_cast<int32_t>(*byte ? result & 0xFF : result);
        return true;
    }
    }
    return false;
}

// `v = E` for a fresh variable v, which becomes a whole number as Assign
// makes it one.
[[gnu::noinline]] bool GiveFresh(const Unit* unit, Value* variable, InterpContext* cx) {
    DataBlock* block = variable->block;
    if (block->type != TypeUndefined || block->dimensions != 0 || variable->IsElement())
        return false;
    int32_t number;
    if (!IntegerOperand(unit->nodes, unit->root, cx, &number))
        return false;
    block->type = TypeInteger;
    block->elementSize = ElementSizeOf(TypeInteger);
    block->storage.floatValue = 0;
    block->storage.intValue = number;
    return true;
}

// The new number of a statement's target that holds `*to`; false when the
// source is no whole number or the operator refuses it.
[[gnu::always_inline]] inline bool NewNumber(const Unit* unit, InterpContext* cx, int32_t* to,
                                             int32_t* number) {
    switch (unit->op) {
    case TOK_INC: *number = static_cast<int32_t>(static_cast<uint32_t>(*to) + 1u); return true;
    case TOK_DEC: *number = static_cast<int32_t>(static_cast<uint32_t>(*to) - 1u); return true;
    case TOK_ASSIGN: return NumberOperand(unit->nodes, unit->root, cx, number);
    default: {
        int32_t source;
        return NumberOperand(unit->nodes, unit->root, cx, &source) &&
               WholeResult(unit->plain, *to, source, number);
    }
    }
}

// The statement, as the operator's whole-number path does it
// (ApplyOperator, PostIncrement): the target a variable holding a whole
// number (or, for `=`, a fresh one that becomes one), a stored element or
// an existing member.
bool RunStatement(const Unit* unit, InterpContext* cx) {
    const Node* nodes = unit->nodes;
    const Node& target = nodes[unit->target];
    int32_t* to;
    if (target.kind == NodeElement) {
        to = ElementSlot(nodes, target, cx);
    } else if (target.kind == NodeMember || target.kind == NodeElementMember) {
        Value* member = MemberOf(nodes, target, cx);
        to = member && member->IsLvalue() ? IntegerSlot(member) : nullptr;
    } else {
        Value* variable = VariableOf(target, cx);
        if (!variable || !variable->IsLvalue())
            return false;
        to = IntegerSlot(variable);
        if (!to)
            return unit->op == TOK_ASSIGN && GiveFresh(unit, variable, cx);
    }
    int32_t number;
    if (!to || !NewNumber(unit, cx, to, &number))
        return false;
    *to = number;
    return true;
}

// --- Compiling ---------------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(TokenNode* first) : at_(first) {}

    TokenNode* At() const { return at_; }
    bool Unbound() const { return unbound_; }
    std::vector<Node>& Nodes() { return nodes_; }

    // An expression up to the first operator of class `floor` or lower:
    // the walk's operator loop with an operator of that class waiting.
    uint16_t Expression(int floor) {
        uint16_t left = Operand();
        while (left != NoNode && at_) {
            TokenCode code = at_->code;
            // After an operand a sign is the binary operator, as the
            // operator loop makes it.
            if (code == TOK_PLUS || code == TOK_MINUS) {
                code = code == TOK_PLUS ? TOK_ADD : TOK_SUB;
                at_->code = code;
            }
            if (!IsOperator(code) || PrecedenceClass(code) <= floor)
                break;
            int level = PrecedenceClass(code);
            NodeKind kind;
            if (level >= PrecedenceClass(TOK_BIT_OR) && level <= PrecedenceClass(TOK_MUL))
                kind = NodeBinary;
            else if (code == TOK_LOGICAL_AND)
                kind = NodeAnd;
            else if (code == TOK_LOGICAL_OR)
                kind = NodeOr;
            else
                return NoNode; // ?:, member access, postfix steps: not compiled
            Step();
            uint16_t right = Expression(level);
            if (right == NoNode)
                return NoNode;
            left = Add({kind, code, left, right, 0, nullptr, nullptr});
        }
        return left;
    }

    // An operand with the [ ] after it: a variable, a literal, a group or
    // a prefix operator on an operand.
    uint16_t Operand() {
        if (!at_ || depth_ >= DeepestNesting)
            return NoNode;
        ++depth_;
        uint16_t operand = NestedOperand();
        --depth_;
        return operand;
    }

    uint16_t NestedOperand() {
        uint16_t operand = NoNode;
        TokenNode* token = at_;
        switch (token->code) {
        case TOK_NAME: unbound_ = true; return NoNode;
        case TOK_VALUE: {
            Value* value = token->operand.value;
            int32_t* number = value && !value->IsLvalue() ? IntegerSlot(value) : nullptr;
            operand = number ? Add({NodeConstant, 0, NoNode, NoNode, *number, nullptr, nullptr})
                             : Add({NodeGlobal, 0, NoNode, NoNode, 0, value, nullptr});
            Step();
            break;
        }
        case TOK_LOCAL:
            operand = Add({NodeLocal, 0, NoNode, NoNode, token->operand.slot, nullptr, nullptr});
            Step();
            break;
        case TOK_GROUP_OPEN: {
            TokenNode* close = token->partner;
            Step();
            operand = Expression(0);
            if (operand == NoNode || at_ != close)
                return NoNode;
            Step();
            break;
        }
        case TOK_NOT:
        case TOK_BIT_NOT:
        case TOK_PLUS:
        case TOK_MINUS: {
            // The operator waits with the unary class: its operand takes
            // only [ and . with it.
            Step();
            uint16_t inner = Operand();
            if (inner == NoNode)
                return NoNode;
            return Add({NodePrefix, token->code, inner, NoNode, 0, nullptr, nullptr});
        }
        default: return NoNode;
        }
        while (at_ && (at_->code == TOK_INDEX_OPEN || at_->code == TOK_MEMBER)) {
            // One index, one member, or an index and then a member, on a
            // variable; deeper chains and parts of results are the walk's.
            NodeKind kind = nodes_[operand].kind;
            bool variable = kind == NodeGlobal || kind == NodeLocal;
            if (at_->code == TOK_MEMBER) {
                const char* name = at_->operand.text;
                if (!name || !*name || !(variable || kind == NodeElement))
                    return NoNode;
                Step();
                if (variable) {
                    operand = Add({NodeMember, 0, operand, NoNode, 0, nullptr, name});
                } else {
                    nodes_[operand].kind = NodeElementMember;
                    nodes_[operand].name = name;
                }
                continue;
            }
            if (!variable)
                return NoNode;
            TokenNode* close = at_->partner;
            Step();
            uint16_t index = Expression(0);
            if (index == NoNode || at_ != close)
                return NoNode;
            Step();
            operand = Add({NodeElement, 0, operand, index, 0, nullptr, nullptr});
        }
        return operand;
    }

    bool IsTarget(uint16_t node) const {
        if (node == NoNode)
            return false;
        NodeKind kind = nodes_[node].kind;
        return kind == NodeConstant || kind == NodeGlobal || kind == NodeLocal ||
               kind == NodeElement || kind == NodeMember || kind == NodeElementMember;
    }

    void Step() { at_ = NextSignificant(at_); }

private:
    uint16_t Add(const Node& node) {
        if (nodes_.size() >= MostNodes)
            return NoNode;
        nodes_.push_back(node);
        return static_cast<uint16_t>(nodes_.size() - 1);
    }

    TokenNode* at_;
    int depth_ = 0;
    bool unbound_ = false;
    std::vector<Node> nodes_;
};

// Where StepToken(end) lands, found without moving the current token.
void FindAfter(Unit* unit, TokenNode* end) {
    TokenNode* node = end->next;
    TokenNode* mark = nullptr;
    while (node && node->code <= LastMarkerCode) {
        if (!node->next) {
            mark = node;
            node = nullptr;
            break;
        }
        node = node->next;
    }
    unit->after = node;
    unit->afterMark = node ? node : mark;
}

// Steps past the end of `unit`, as StepToken(unit->end) would.
[[gnu::always_inline]] inline TokenNode* StepPast(const Unit* unit, InterpContext* cx) {
    if (unit->afterMark)
        cx->errorToken = unit->afterMark;
    return unit->after;
}

Unit* MakeUnit(UnitKind kind, const std::vector<Node>& nodes) {
    size_t count = nodes.empty() ? 1 : nodes.size();
    size_t size = sizeof(Unit) + (count - 1) * sizeof(Node);
    Unit* unit = static_cast<Unit*>(AllocateOrDie(size));
    std::memset(static_cast<void*>(unit), 0, size);
    unit->kind = kind;
    unit->target = NoNode;
    unit->root = NoNode;
    unit->count = static_cast<uint16_t>(nodes.size());
    if (!nodes.empty())
        std::memcpy(static_cast<void*>(unit->nodes), nodes.data(), nodes.size() * sizeof(Node));
    return unit;
}

// Keeps `unit` in `key`; a refused form is kept too, so that the code is
// looked at once, unless the names are not bound yet.
const Unit* Keep(TokenNode* key, Unit* unit, bool unbound) {
    if (unbound && unit->kind == UnitRefused) {
        FreeMemory(unit);
        return nullptr;
    }
    key->compiled = unit;
    return unit->kind == UnitRefused ? nullptr : unit;
}

const Unit* Refuse(TokenNode* key, bool unbound) {
    return Keep(key, MakeUnit(UnitRefused, {}), unbound);
}

// An expression from `first` that ends at `end` (or, when `end` is null,
// at a token of `endCode`), compiled for `key`.
const Unit* CompileExpression(TokenNode* key, UnitKind kind, TokenNode* first, TokenNode* end,
                              TokenCode endCode) {
    Compiler compiler(first);
    uint16_t root = compiler.Expression(0);
    TokenNode* stop = compiler.At();
    bool ends = stop && (end ? stop == end : stop->code == endCode);
    if (root == NoNode || !ends)
        return Refuse(key, compiler.Unbound());
    Unit* unit = MakeUnit(kind, compiler.Nodes());
    unit->root = root;
    unit->end = stop;
    FindAfter(unit, stop);
    return Keep(key, unit, false);
}

bool IsCallToken(const TokenNode* token) {
    return token && (token->code == TOK_CALL_OPEN || token->code == TOK_CALL_RESOLVED);
}

bool IsStatementEnd(const TokenNode* token) {
    return token && (token->code == TOK_SEMICOLON || token->code == TOK_GROUP_CLOSE);
}

// `f(...);` and `v op= f(...);` with v a variable, written without markers
// between the tokens (CallStatement steps from token to token): the kind of
// unit, or UnitRefused.
UnitKind CallForm(const TokenNode* first) {
    if (IsCallToken(first))
        return IsStatementEnd(first->partner->next) ? UnitCall : UnitRefused;
    const TokenNode* op = first->next;
    if ((first->code != TOK_VALUE && first->code != TOK_LOCAL) || !op)
        return UnitRefused;
    bool set = PrecedenceClass(op->code) == PrecedenceClass(TOK_ASSIGN) && IsCallToken(op->next) &&
               IsStatementEnd(op->next->partner->next);
    return set ? UnitSetCall : UnitRefused;
}

// `v op= E`, `v++`, `++v` and the like, v a variable or `a[E]`, up to a
// semicolon or (a for's increment) a closing parenthesis.
const Unit* CompileStatement(TokenNode* first) {
    if (UnitKind call = CallForm(first))
        return Keep(first, MakeUnit(call, {}), false);
    Compiler compiler(first);
    TokenCode op = 0;
    uint16_t target = NoNode;
    uint16_t root = NoNode;
    if (first->code == TOK_INC || first->code == TOK_DEC) {
        op = first->code;
        compiler.Step();
        target = compiler.Operand();
    } else {
        target = compiler.Operand();
        TokenNode* after = compiler.At();
        if (compiler.IsTarget(target) && after) {
            TokenCode code = after->code;
            if (code == TOK_INC || code == TOK_DEC) {
                op = code;
                compiler.Step();
            } else if (PrecedenceClass(code) == PrecedenceClass(TOK_ASSIGN)) {
                op = code;
                compiler.Step();
                root = compiler.Expression(PrecedenceClass(TOK_ASSIGN));
                if (root == NoNode)
                    op = 0;
            }
        }
    }
    TokenNode* stop = compiler.At();
    bool ends = stop && (stop->code == TOK_SEMICOLON || stop->code == TOK_GROUP_CLOSE);
    if (!op || !compiler.IsTarget(target) || !ends)
        return Refuse(first, compiler.Unbound());
    Unit* unit = MakeUnit(UnitStatement, compiler.Nodes());
    unit->plain = PlainOperator(op);
    unit->op = op;
    unit->target = target;
    unit->root = root;
    unit->end = stop;
    FindAfter(unit, stop);
    return Keep(first, unit, false);
}

// The form kept in `key` when it is of `kind`; `compiled` is then true, and
// false when the key has none yet.
[[gnu::always_inline]] inline const Unit* KeptUnit(TokenNode* key, UnitKind kind, bool* compiled) {
    const Unit* unit = static_cast<const Unit*>(key->compiled);
    *compiled = unit != nullptr;
    return unit && unit->kind == kind ? unit : nullptr;
}

} // namespace

bool CompiledFormsOn() { return CompiledOn; }

int CompiledCallForm(TokenNode* first) {
    if (!CompiledOn)
        return 0;
    const Unit* unit = static_cast<const Unit*>(first->compiled);
    if (!unit)
        unit = CompileStatement(first);
    return !unit ? 0 : unit->kind == UnitCall ? 1 : unit->kind == UnitSetCall ? 2 : 0;
}

bool RunCompiledStatement(InterpContext* cx, TokenNode** position) {
    if (!CompiledOn)
        return false;
    TokenNode* first = *position;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitStatement, &compiled);
    if (!compiled)
        unit = CompileStatement(first);
    if (!unit || unit->kind != UnitStatement || !RunStatement(unit, cx))
        return false;
    TokenNode* end = unit->end;
    if (end->code == TOK_SEMICOLON) {
        *position = StepPast(unit, cx);
    } else {
        cx->errorToken = end;
        *position = end;
    }
    return true;
}

bool RunCompiledGroupCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    if (!CompiledOn)
        return false;
    TokenNode* open = *position;
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitGroupCondition, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitGroupCondition, NextSignificant(open), open->partner, 0);
    int32_t number;
    if (!unit || !NumberOperand(unit->nodes, unit->root, cx, &number))
        return false;
    *truth = number != 0;
    *position = StepPast(unit, cx);
    return true;
}

bool RunCompiledCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    if (!CompiledOn)
        return false;
    TokenNode* first = *position;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitCondition, &compiled);
    if (!compiled)
        unit = CompileExpression(first, UnitCondition, first, nullptr, TOK_SEMICOLON);
    int32_t number;
    if (!unit || !NumberOperand(unit->nodes, unit->root, cx, &number))
        return false;
    *truth = number != 0;
    cx->errorToken = unit->end;
    *position = unit->end;
    return true;
}

bool RunCompiledIndex(InterpContext* cx, TokenNode* open, int32_t* index) {
    if (!CompiledOn)
        return false;
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitIndex, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitIndex, NextSignificant(open), open->partner, 0);
    if (!unit || !NumberOperand(unit->nodes, unit->root, cx, index))
        return false;
    cx->errorToken = unit->end;
    return true;
}

bool RunCompiledReturn(InterpContext* cx, TokenNode* token, TokenNode** position) {
    if (!CompiledOn)
        return false;
    bool compiled;
    const Unit* unit = KeptUnit(token, UnitReturn, &compiled);
    if (!compiled) {
        TokenNode* first = NextSignificant(token);
        if (!first)
            return false;
        unit = CompileExpression(token, UnitReturn, first, nullptr, TOK_SEMICOLON);
    }
    int32_t number;
    if (!unit || !IntegerOperand(unit->nodes, unit->root, cx, &number))
        return false;
    *position = StepPast(unit, cx);
    SetResult(cx, NewIntValue(number), ResultKind::New);
    return true;
}

Value* RunCompiledArgument(InterpContext* cx, TokenNode** at, TokenNode* close) {
    if (!CompiledOn)
        return nullptr;
    TokenNode* first = *at;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitArgument, &compiled);
    if (!compiled) {
        Compiler compiler(first);
        uint16_t root = compiler.Expression(0);
        TokenNode* stop = compiler.At();
        // A variable, element or literal alone goes the walk's way: a
        // variable is passed by reference, whatever it holds.
        bool ends = stop && (stop == close || stop->code == TOK_ARG_COMMA);
        if (root == NoNode || !ends || compiler.IsTarget(root)) {
            Refuse(first, compiler.Unbound());
            return nullptr;
        }
        Unit* made = MakeUnit(UnitArgument, compiler.Nodes());
        made->root = root;
        made->end = stop;
        unit = Keep(first, made, false);
    }
    int32_t number;
    if (!unit || !IntegerOperand(unit->nodes, unit->root, cx, &number))
        return nullptr;
    cx->errorToken = unit->end;
    *at = unit->end;
    return NewIntValue(number);
}
