#include "core/eval/CompiledInteger.h"

#include "core/eval/Stepping.h"

#include <cstring>

namespace compiled {

bool FastLeaves(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out) {
    int32_t a;
    int32_t b;
    return Leaf(nodes[node.fastA], cx, &a) && Leaf(nodes[node.fastB], cx, &b) &&
           Arith(node.fast, a, b, out);
}

bool Fast(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out) {
    int32_t a;
    int32_t b;
    switch (node.fast) {
    case FastConstant: *out = node.slot; return true;
    case FastSlot: return Read(SlotInteger(cx, node.slot), out);
    case FastVariable: {
        Value* value = VariableOf(node, cx);
        return value && Read(IntegerSlot(value), out);
    }
    case FastElement: return Read(FastElementSlot(nodes, node, cx), out);
    case FastElementNumber: return FastElementNumberOf(nodes, node, cx, out);
    case FastMember: {
        Value* member = FastMemberOf(nodes, node, cx);
        return member && Read(IntegerSlot(member), out);
    }
    case FastAnd:
    case FastOr:
        if (!OperandNumber(nodes, node.fastA, cx, &a))
            return false;
        if ((a != 0) == (node.fast == FastOr)) {
            *out = a != 0;
            return true;
        }
        if (!OperandNumber(nodes, node.fastB, cx, &b))
            return false;
        *out = b != 0;
        return true;
    case FastNot:
    case FastBitNot:
    case FastNegate: {
        if (!OperandNumber(nodes, node.fastA, cx, &a))
            return false;
        uint32_t number = static_cast<uint32_t>(a);
        uint32_t answer = node.fast == FastNot      ? uint32_t(number == 0)
                          : node.fast == FastBitNot ? ~number
                                                    : 0u - number;
        *out = static_cast<int32_t>(answer);
        return true;
    }
    default:
        return node.fast >= FastAdd && node.fast <= FastGe &&
               OperandNumber(nodes, node.fastA, cx, &a) &&
               OperandNumber(nodes, node.fastB, cx, &b) && Arith(node.fast, a, b, out);
    }
}

// --- The integer path as a program ------------------------------------------------
//
// Deeper code on the integer path runs as a list of steps over a small
// stack of numbers, the nodes in the order they compute, instead of by
// recursion: a step per operator, the constant or local slot on its right
// read by the operator's own step.

enum StepCode : uint8_t {
    StepEnd,
    StepConstant,       // pushes `operand`
    StepSlot,           // pushes the integer of local slot `operand`
    StepNode,           // pushes node `node` (a variable, element or member), by Fast
    StepBinary,         // the binary shape `shape` on the two top numbers
    StepBinaryConstant, // the shape on the top number and `operand`
    StepBinarySlot,     // the shape on the top number and local slot `operand`
    StepPrefix,         // the prefix shape `shape` on the top number
    StepShortCut,       // && (shape FastAnd) or ||: decided by the top number, on to `operand`
    StepTruth,          // the top number as 0 or 1
};

struct Step {
    uint8_t code;
    uint8_t shape;
    uint16_t node;
    int32_t operand;
};
static_assert(sizeof(Step) == sizeof(uint64_t)); // the room MakeUnit leaves

// Numbers a program may hold at once; deeper code keeps the recursion.
constexpr int ProgramDepth = 16;
// Steps of the shortest code worth a program.
constexpr size_t ShortestProgram = 4;

class ProgramWriter {
public:
    ProgramWriter(const Node* nodes, Step* steps) : nodes_(nodes), steps_(steps) {}

    // The steps of node `at`, false when they need a deeper stack.
    bool Write(uint16_t at) {
        const Node& node = nodes_[at];
        uint8_t fast = node.fast;
        switch (fast) {
        case FastConstant: return Push({StepConstant, 0, at, node.slot});
        case FastSlot: return Push({StepSlot, 0, at, node.slot});
        case FastVariable:
        case FastElement:
        case FastElementNumber:
        case FastMember: return Push({StepNode, 0, at, 0});
        case FastAnd:
        case FastOr: {
            if (!Write(node.fastA))
                return false;
            size_t jump = count_;
            Add({StepShortCut, fast, at, 0});
            --depth_;
            if (!Write(node.fastB))
                return false;
            Add({StepTruth, 0, at, 0});
            steps_[jump].operand = static_cast<int32_t>(count_);
            return true;
        }
        case FastNot:
        case FastBitNot:
        case FastNegate:
            if (!Write(node.fastA))
                return false;
            Add({StepPrefix, fast, at, 0});
            return true;
        default: break;
        }
        if (fast < FastAdd || fast > FastGe || !Write(node.fastA))
            return false;
        const Node& right = nodes_[node.fastB];
        if (right.fast == FastConstant) {
            Add({StepBinaryConstant, fast, at, right.slot});
        } else if (right.fast == FastSlot) {
            Add({StepBinarySlot, fast, at, right.slot});
        } else {
            if (!Write(node.fastB))
                return false;
            Add({StepBinary, fast, at, 0});
            --depth_;
        }
        return true;
    }

    void End() { Add({StepEnd, 0, 0, 0}); }
    size_t Count() const { return count_; }

private:
    bool Push(const Step& step) {
        if (++depth_ > ProgramDepth)
            return false;
        Add(step);
        return true;
    }
    void Add(const Step& step) { steps_[count_++] = step; }

    const Node* nodes_;
    Step* steps_;
    size_t count_ = 0;
    int depth_ = 0;
};

// The program of a unit on the integer path whose root is an operator (a
// constant or a local slot alone is read in place).
void WriteProgram(Unit* unit) {
    if (!unit->fast || unit->fastRoot == NoNode)
        return;
    const Node& root = unit->nodes[unit->fastRoot];
    if (root.fast == FastConstant || root.fast == FastSlot || root.fastLeaves)
        return;
    // A node keeps where the steps start in 16 bits.
    if (unit->stepsAt > 0xFFFF)
        return;
    Step* steps = reinterpret_cast<Step*>(unit->nodes) + unit->stepsAt;
    ProgramWriter writer(unit->nodes, steps);
    // A short program costs more than the recursion it spares.
    if (!writer.Write(unit->fastRoot) || writer.Count() < ShortestProgram)
        return;
    writer.End();
    unit->nodes[unit->fastRoot].fastSteps = static_cast<uint16_t>(unit->stepsAt);
}

bool RunProgram(const Node* nodes, const Node& root, InterpContext* cx, int32_t* out) {
    const Step* steps = reinterpret_cast<const Step*>(nodes) + root.fastSteps;
    int32_t stack[ProgramDepth + 1];
    int32_t* top = stack; // stack[0] is never used: the first push lands on stack[1]
    for (const Step* step = steps;; ++step) {
        switch (step->code) {
        case StepEnd: *out = *top; return true;
        case StepConstant: *++top = step->operand; break;
        case StepSlot: {
            int32_t* slot = SlotInteger(cx, step->operand);
            if (!slot)
                return false;
            *++top = *slot;
            break;
        }
        case StepNode:
            if (!OperandNumber(nodes, step->node, cx, top + 1))
                return false;
            ++top;
            break;
        case StepBinary:
            --top;
            if (!Arith(step->shape, top[0], top[1], top))
                return false;
            break;
        case StepBinaryConstant:
            if (!Arith(step->shape, *top, step->operand, top))
                return false;
            break;
        case StepBinarySlot: {
            int32_t* slot = SlotInteger(cx, step->operand);
            if (!slot || !Arith(step->shape, *top, *slot, top))
                return false;
            break;
        }
        case StepPrefix: {
            uint32_t number = static_cast<uint32_t>(*top);
            uint32_t answer = step->shape == FastNot      ? uint32_t(number == 0)
                              : step->shape == FastBitNot ? ~number
                                                          : 0u - number;
            *top = static_cast<int32_t>(answer);
            break;
        }
        case StepShortCut:
            if ((*top != 0) == (step->shape == FastOr)) {
                *top = *top != 0;
                step = steps + step->operand - 1;
            } else {
                --top;
            }
            break;
        case StepTruth: *top = *top != 0; break;
        default: return false;
        }
    }
}

FastKind BinaryShape(TokenCode op) {
    switch (op) {
    case TOK_ADD: return FastAdd;
    case TOK_SUB: return FastSub;
    case TOK_MUL: return FastMul;
    case TOK_DIV: return FastDiv;
    case TOK_MOD: return FastMod;
    case TOK_SHL: return FastShl;
    case TOK_SHR: return FastShr;
    case TOK_BIT_AND: return FastBitAnd;
    case TOK_BIT_OR: return FastBitOr;
    case TOK_BIT_XOR: return FastBitXor;
    case TOK_EQ: return FastEq;
    case TOK_NE: return FastNe;
    case TOK_LT: return FastLt;
    case TOK_LE: return FastLe;
    case TOK_GT: return FastGt;
    case TOK_GE: return FastGe;
    default: return FastNone;
    }
}

// Node `at`, past the operators that give an operand unchanged.
uint16_t Through(const Node* nodes, uint16_t at) {
    while (at != NoNode) {
        const Node& node = nodes[at];
        if (node.fast == FastLeft)
            at = node.fastA;
        else if (node.fast == FastRight)
            at = node.fastB;
        else
            break;
    }
    return at;
}

bool IsLeaf(const Node& node) { return node.fast == FastConstant || node.fast == FastSlot; }

bool IsConstant(const Node& node, int32_t number) {
    return node.fast == FastConstant && node.slot == number;
}

// A binary operator's shape on the integer path: constants folded (their
// number in `slot`), an operator that gives one operand unchanged skipped.
FastKind BinaryNodeShape(const Node* nodes, Node& node) {
    FastKind fast = BinaryShape(node.op);
    const Node& a = nodes[node.fastA];
    const Node& b = nodes[node.fastB];
    if (fast == FastNone)
        return fast;
    int32_t folded;
    if (a.fast == FastConstant && b.fast == FastConstant &&
        WholeResult(node.op, a.slot, b.slot, &folded)) {
        node.slot = folded;
        return FastConstant;
    }
    bool leftZero = IsConstant(a, 0);
    bool rightZero = IsConstant(b, 0);
    switch (fast) {
    case FastAdd:
    case FastBitOr:
    case FastBitXor: return rightZero ? FastLeft : leftZero ? FastRight : fast;
    case FastSub:
    case FastShl:
    case FastShr: return rightZero ? FastLeft : fast;
    case FastMul: return IsConstant(b, 1) ? FastLeft : IsConstant(a, 1) ? FastRight : fast;
    case FastDiv: return IsConstant(b, 1) ? FastLeft : fast;
    default: return fast;
    }
}

// A prefix operator's shape: on a constant it is folded.
FastKind PrefixNodeShape(const Node* nodes, Node& node) {
    FastKind fast = node.op == TOK_NOT       ? FastNot
                    : node.op == TOK_BIT_NOT ? FastBitNot
                    : node.op == TOK_MINUS   ? FastNegate
                                             : FastLeft;
    const Node& a = nodes[node.fastA];
    if (a.fast != FastConstant)
        return fast;
    uint32_t number = static_cast<uint32_t>(a.slot);
    uint32_t result = fast == FastNot      ? uint32_t(number == 0)
                      : fast == FastBitNot ? ~number
                      : fast == FastNegate ? 0u - number
                                           : number;
    node.slot = static_cast<int32_t>(result);
    return FastConstant;
}

// A node that may hold a byte where an integer path reads it: a string's
// element or a character literal.
bool IsByteLeaf(const Node& node) {
    if (node.kind == NodeElement)
        return true;
    if (node.kind != NodeGlobal || node.value->IsLvalue() || node.value->IsElement())
        return false;
    const DataBlock* block = node.value->block;
    return block->type == TypeByte && block->dimensions == 0;
}

// Node `at` read where a byte and an integer of the same number make no
// difference: an element may be a string's byte, a character literal is
// its number. Elsewhere a byte keeps its type: such code keeps the
// general nodes when it meets one.
void TakeByteAsNumber(Node* nodes, uint16_t at) {
    if (at == NoNode)
        return;
    Node& node = nodes[at];
    if (!IsByteLeaf(node))
        return;
    node.fastByte = true;
    if (node.kind == NodeElement) {
        if (node.fast == FastElement)
            node.fast = FastElementNumber;
        return;
    }
    node.slot = node.value->block->storage.byteValue;
    node.fast = FastConstant;
}

// Where node `node` reads its operands as numbers: a comparison, && || and
// ! always; an index; an arithmetic or bitwise operator an operand beside
// one that is no byte (two bytes there compute as bytes). Code with calls
// keeps its bytes: a call may give one.
void TakeOperandBytes(Node* nodes, const Node& node) {
    switch (node.kind) {
    case NodeElement:
    case NodeElementMember: TakeByteAsNumber(nodes, node.b); return;
    case NodeAnd:
    case NodeOr:
        TakeByteAsNumber(nodes, node.a);
        TakeByteAsNumber(nodes, node.b);
        return;
    case NodePrefix:
        if (node.op == TOK_NOT)
            TakeByteAsNumber(nodes, node.a);
        return;
    case NodeBinary: {
        FastKind shape = BinaryShape(node.op);
        if (shape == FastNone)
            return;
        bool byteA = IsByteLeaf(nodes[node.a]);
        bool byteB = IsByteLeaf(nodes[node.b]);
        bool comparison = shape >= FastEq && shape <= FastGe;
        if (comparison || !byteB)
            TakeByteAsNumber(nodes, node.a);
        if (comparison || !byteA)
            TakeByteAsNumber(nodes, node.b);
        return;
    }
    default: return;
    }
}

// Whether the unit's root is read as a number: a condition or an index,
// or the source of an assignment whose target holds an integer on the
// integer path (a fresh target is left to the general nodes).
bool RootTakesNumber(const Unit* unit) {
    switch (unit->kind) {
    case UnitGroupCondition:
    case UnitCondition:
    case UnitIndex: return true;
    case UnitStatement:
        return unit->op != TOK_INC && unit->op != TOK_DEC && unit->op != 0 &&
               unit->target != NoNode;
    default: return false;
    }
}

// The integer shape of each node of `unit`; the unit takes the integer path
// when every node has one and it does not call. Operands come before the
// operators on them, so one pass sees each operand's shape first.
void Specialize(Unit* unit) {
    Node* nodes = unit->nodes;
    for (uint16_t at = 0; at < unit->count; ++at) {
        Node& node = nodes[at];
        uint8_t fast = FastNone;
        if (!unit->calls)
            TakeOperandBytes(nodes, node);
        node.fastA = Through(nodes, node.a);
        node.fastB = Through(nodes, node.b);
        switch (node.kind) {
        case NodeConstant: fast = FastConstant; break;
        case NodeLocal: fast = FastSlot; break;
        // A literal of another type (a character, a float) never is an
        // integer: such code keeps the general nodes, but where its use
        // takes a character as its number (TakeByteAsNumber).
        case NodeGlobal: fast = node.value->IsLvalue() ? FastVariable : FastNone; break;
        case NodeElement: fast = FastElement; break;
        case NodeMember:
        case NodeElementMember: fast = FastMember; break;
        case NodeBinary: fast = BinaryNodeShape(nodes, node); break;
        case NodeAnd: fast = FastAnd; break;
        case NodeOr: fast = FastOr; break;
        case NodePrefix: fast = PrefixNodeShape(nodes, node); break;
        case NodeCall:
        case NodePostfix: break;
        }
        node.fast = fast;
        node.fastLeaves = fast >= FastAdd && fast <= FastGe && IsLeaf(nodes[node.fastA]) &&
                          IsLeaf(nodes[node.fastB]);
    }
    if (!unit->calls && unit->root != NoNode && RootTakesNumber(unit)) {
        TakeByteAsNumber(nodes, unit->root);
        unit->fastRootNumber = unit->kind == UnitStatement && IsByteLeaf(nodes[unit->root]);
    }
    bool every = !unit->calls;
    for (uint16_t at = 0; at < unit->count; ++at)
        every = every && nodes[at].fast != FastNone;
    unit->fast = every;
    unit->fastRoot = Through(nodes, unit->root);
}

// Whether two nodes name the same variable.
bool SameVariable(const Node& a, const Node& b) {
    if (a.kind != b.kind)
        return false;
    return a.kind == NodeLocal ? a.slot == b.slot : a.kind == NodeGlobal && a.value == b.value;
}

bool SameName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Whether two operands of code without calls compute the same: the same
// variables, elements and members through the same operators on the same
// constants. Such code changes nothing as it runs, so both give one number,
// and an element or member they name is one place.
bool SameCode(const Node* nodes, uint16_t x, uint16_t y) {
    if (x == NoNode || y == NoNode)
        return x == y;
    const Node& a = nodes[x];
    const Node& b = nodes[y];
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case NodeConstant: return a.slot == b.slot;
    case NodeLocal:
    case NodeGlobal: return SameVariable(a, b);
    case NodeMember: return SameVariable(nodes[a.a], nodes[b.a]) && SameName(a.name, b.name);
    case NodeElement:
    case NodeElementMember:
        return SameVariable(nodes[a.a], nodes[b.a]) && SameCode(nodes, a.b, b.b) &&
               (a.kind == NodeElement || SameName(a.name, b.name));
    case NodeBinary:
    case NodeAnd:
    case NodeOr: return a.op == b.op && SameCode(nodes, a.a, b.a) && SameCode(nodes, a.b, b.b);
    case NodePrefix: return a.op == b.op && SameCode(nodes, a.a, b.a);
    case NodeCall:
    case NodePostfix: return false;
    }
    return false;
}

// How a statement on the integer path makes its target's new number: every
// spelling of one step (`v++`, `++v`, `v += 1`, `v = v + 1`, and the same
// on an element or a member) the same way, the target found once.
void SpecializeStatement(Unit* unit) {
    if (!unit->fast)
        return;
    const Node* nodes = unit->nodes;
    TokenCode step = TOK_ASSIGN;
    if (unit->op == TOK_INC || unit->op == TOK_DEC) {
        unit->fastStep = StepAddConstant;
        unit->fastConstant = unit->op == TOK_INC ? 1 : -1;
        return;
    }
    if (unit->op == TOK_ASSIGN) {
        const Node& source = nodes[unit->fastRoot];
        uint8_t shape = source.fast;
        if (source.kind == NodeBinary && shape >= FastAdd && shape <= FastGe && !unit->calls &&
            SameCode(nodes, source.fastA, unit->target)) {
            step = source.op;
            unit->fastRoot = source.fastB;
        }
    } else {
        step = unit->plain;
    }
    const Node& source = nodes[unit->fastRoot];
    if ((step == TOK_ADD || step == TOK_SUB) && source.fast == FastConstant) {
        uint32_t number = static_cast<uint32_t>(source.slot);
        unit->fastConstant = static_cast<int32_t>(step == TOK_ADD ? number : 0u - number);
        unit->fastStep = StepAddConstant;
        return;
    }
    uint8_t shape = StepAssign;
    if (step != TOK_ASSIGN)
        shape = BinaryShape(step);
    // An operator without a shape (none is expected) leaves the statement
    // to the general nodes.
    if (step != TOK_ASSIGN && shape == FastNone)
        unit->fast = false;
    unit->fastStep = shape;
}

} // namespace compiled
