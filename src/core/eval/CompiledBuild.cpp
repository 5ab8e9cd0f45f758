#include "core/eval/CompiledBuild.h"

#include "base/Memory.h"
#include "core/eval/CompiledInteger.h"
#include "core/eval/Expression.h"
#include "core/eval/Stepping.h"

#include <cstring>
#include <new>
#include <vector>

namespace compiled {

namespace {

class Compiler {
public:
    explicit Compiler(TokenNode* first) : at_(first) {}

    TokenNode* At() const { return at_; }
    bool Unbound() const { return unbound_; }
    bool Calls() const { return calls_; }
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
            if ((code == TOK_INC || code == TOK_DEC) && steps_) {
                left = Postfix(left);
                if (left == NoNode)
                    return NoNode;
                continue;
            }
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
            TokenNode* opToken = at_;
            Step();
            uint16_t right = Expression(level);
            if (right == NoNode)
                return NoNode;
            NodeKind leftKind = nodes_[left].kind;
            bool defer = kind == NodeBinary && nodes_[right].calls;
            // An element or member to the left of a call is a handle the
            // walk makes before the call and reads after it: the walk's.
            if (defer && leftKind != NodeConstant && leftKind != NodeGlobal &&
                leftKind != NodeLocal && !nodes_[left].calls && IsTarget(left))
                return NoNode;
            bool calls = nodes_[left].calls || nodes_[right].calls;
            left = Add({kind, code, left, right, 0, nullptr, nullptr, opToken, at_, calls,
                        defer && (leftKind == NodeGlobal || leftKind == NodeLocal)});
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
            operand = number ? Add({NodeConstant, 0, NoNode, NoNode, *number, nullptr, nullptr,
                                    token, nullptr, false, false})
                             : Add({NodeGlobal, 0, NoNode, NoNode, 0, value, nullptr, token,
                                    nullptr, false, false});
            Step();
            break;
        }
        case TOK_LOCAL:
            operand = Add({NodeLocal, 0, NoNode, NoNode, token->operand.slot, nullptr, nullptr,
                           token, nullptr, false, false});
            Step();
            break;
        case TOK_CALL_OPEN:
        case TOK_CALL_RESOLVED:
            // The arguments are the call's own (EvaluateCall passes them).
            at_ = token->partner;
            Step();
            operand =
                Add({NodeCall, 0, NoNode, NoNode, 0, nullptr, nullptr, token, at_, true, false});
            calls_ = true;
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
            return Add({NodePrefix, token->code, inner, NoNode, 0, nullptr, nullptr, token, at_,
                        nodes_[inner].calls, false});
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
                    operand = Add({NodeMember, 0, operand, NoNode, 0, nullptr, name,
                                   nodes_[operand].token, nullptr, false, false});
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
            // An index that calls is the walk's (Index evaluates it).
            if (index == NoNode || at_ != close || nodes_[index].calls)
                return NoNode;
            Step();
            operand = Add({NodeElement, 0, operand, index, 0, nullptr, nullptr,
                           nodes_[operand].token, nullptr, false, false});
        }
        return operand;
    }

    // The walk's postfix step on the operand just read: only on a variable
    // written alone (a group or prefix before it is the walk's).
    uint16_t Postfix(uint16_t operand) {
        const Node& node = nodes_[operand];
        bool variable = node.kind == NodeLocal ||
                        (node.kind == NodeGlobal && node.value && node.value->IsLvalue());
        if (!variable || NextSignificant(node.token) != at_)
            return NoNode;
        TokenNode* token = at_;
        Step();
        stepped_ = true;
        return Add({NodePostfix, token->code, operand, NoNode, 0, nullptr, nullptr, token, at_,
                    false, false});
    }

    // Postfix steps are compiled: for a statement, which makes them once
    // the rest has run.
    void AllowSteps() { steps_ = true; }
    bool Stepped() const { return stepped_; }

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
    bool calls_ = false;
    bool steps_ = false;
    bool stepped_ = false;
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

bool IsMemberNode(const Node& node) {
    return node.kind == NodeMember || node.kind == NodeElementMember;
}

// The unit with its nodes, and after them the member caches of its member
// nodes: a cache of their own would take a node past its power of two.
Unit* MakeUnit(UnitKind kind, const std::vector<Node>& nodes) {
    size_t count = nodes.empty() ? 1 : nodes.size();
    size_t caches = 0;
    for (const Node& node : nodes)
        caches += IsMemberNode(node);
    // After the caches, room for a program (WriteProgram) of at most two
    // steps a node and its end.
    size_t steps = (count * sizeof(Node) + caches * sizeof(MemberCache) + sizeof(uint64_t) - 1) /
                   sizeof(uint64_t);
    size_t size = sizeof(Unit) - sizeof(Node) + (steps + 2 * count + 1) * sizeof(uint64_t);
    Unit* unit = static_cast<Unit*>(AllocateOrDie(size));
    std::memset(static_cast<void*>(unit), 0, size);
    unit->kind = kind;
    unit->target = NoNode;
    unit->root = NoNode;
    unit->count = static_cast<uint16_t>(nodes.size());
    if (!nodes.empty())
        std::memcpy(static_cast<void*>(unit->nodes), nodes.data(), nodes.size() * sizeof(Node));
    auto* cache = reinterpret_cast<MemberCache*>(unit->nodes + count);
    for (uint16_t at = 0; at < unit->count; ++at) {
        if (IsMemberNode(unit->nodes[at]))
            unit->nodes[at].memberCache = new (cache++) MemberCache{};
    }
    unit->stepsAt = static_cast<uint32_t>(steps);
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

} // namespace

const Unit* CompileExpression(TokenNode* key, UnitKind kind, TokenNode* first, TokenNode* end,
                              TokenCode endCode) {
    Compiler compiler(first);
    uint16_t root = compiler.Expression(0);
    TokenNode* stop = compiler.At();
    bool ends = stop && (end ? stop == end : stop->code == endCode);
    if (root == NoNode || !ends || (kind == UnitIndex && compiler.Calls()))
        return Refuse(key, compiler.Unbound());
    Unit* unit = MakeUnit(kind, compiler.Nodes());
    unit->root = root;
    unit->calls = compiler.Calls();
    unit->end = stop;
    FindAfter(unit, stop);
    // A group condition and a return step past their end; the others stop
    // on it.
    bool past = kind == UnitGroupCondition || kind == UnitReturn;
    unit->landing = past ? unit->after : stop;
    unit->landingMark = past ? unit->afterMark : stop;
    Specialize(unit);
    WriteProgram(unit);
    return Keep(key, unit, false);
}

// Whether code with postfix steps can run with its steps made last: no
// calls, no && or || (which may skip one), no member (a parameter may be
// bound to it).
bool StepsLast(std::vector<Node>& nodes, bool calls) {
    if (calls)
        return false;
    size_t steps = 0;
    for (Node& node : nodes) {
        NodeKind kind = node.kind;
        if (kind == NodeAnd || kind == NodeOr || kind == NodeMember || kind == NodeElementMember)
            return false;
        steps += kind == NodePostfix;
        node.readsScalar = kind == NodeLocal || kind == NodeGlobal;
    }
    // The array of an element never shares a stepped variable's number:
    // indexing an integer gives no whole number here, and the walk takes
    // the code.
    for (const Node& node : nodes) {
        if (node.kind == NodePostfix || node.kind == NodeElement)
            nodes[node.a].readsScalar = false;
    }
    return steps <= MostSteps;
}

const Unit* CompileStatement(TokenNode* first) {
    Compiler compiler(first);
    compiler.AllowSteps();
    TokenCode op = 0;
    TokenNode* opToken = nullptr;
    uint16_t target = NoNode;
    uint16_t root = NoNode;
    if (first->code == TOK_CALL_OPEN || first->code == TOK_CALL_RESOLVED) {
        // `f(...);` and other code that starts with a call, for its effects.
        root = compiler.Expression(0);
    } else if (first->code == TOK_INC || first->code == TOK_DEC) {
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
                opToken = after;
                compiler.Step();
                root = compiler.Expression(PrecedenceClass(TOK_ASSIGN));
                if (root == NoNode)
                    op = 0;
            }
        }
    }
    TokenNode* stop = compiler.At();
    bool ends = stop && (stop->code == TOK_SEMICOLON || stop->code == TOK_GROUP_CLOSE);
    std::vector<Node>& nodes = compiler.Nodes();
    bool calls = root != NoNode && nodes[root].calls;
    // With calls the target is a variable (an element or member is a
    // handle the walk makes before the calls) or there is none.
    bool callForm =
        calls && (target == NoNode
                      ? !op
                      : (nodes[target].kind == NodeLocal ||
                         (nodes[target].kind == NodeGlobal && nodes[target].value->IsLvalue())));
    bool plain = op && compiler.IsTarget(target) && !calls;
    if (!(plain || callForm) || !ends || (compiler.Stepped() && !StepsLast(nodes, calls)))
        return Refuse(first, compiler.Unbound());
    Unit* unit = MakeUnit(UnitStatement, nodes);
    unit->calls = calls;
    unit->opToken = opToken;
    // Without calls, `v op= E` with v a variable is finished node by node
    // when its whole-number form does not run (a float, a string, ...).
    unit->general =
        calls || (opToken && !compiler.Stepped() &&
                  (nodes[target].kind == NodeLocal ||
                   (nodes[target].kind == NodeGlobal && nodes[target].value->IsLvalue())));
    unit->steps = compiler.Stepped();
    unit->plain = PlainOperator(op);
    unit->op = op;
    unit->target = target;
    unit->root = root;
    unit->end = stop;
    FindAfter(unit, stop);
    // Over the semicolon, or onto the closing parenthesis of a for's
    // increment.
    bool semicolon = stop->code == TOK_SEMICOLON;
    unit->landing = semicolon ? unit->after : stop;
    unit->landingMark = semicolon ? unit->afterMark : stop;
    // The walk stands on the statement's first token as it runs it, and a
    // step past the last token leaves it there.
    if (!unit->landingMark)
        unit->landingMark = first;
    Specialize(unit);
    SpecializeStatement(unit);
    WriteProgram(unit);
    return Keep(first, unit, false);
}

const Unit* CompileArgument(TokenNode* first, TokenNode* close) {
    Compiler compiler(first);
    uint16_t root = compiler.Expression(0);
    TokenNode* stop = compiler.At();
    bool ends = stop && (stop == close || stop->code == TOK_ARG_COMMA);
    if (root == NoNode || !ends) {
        Refuse(first, compiler.Unbound());
        return nullptr;
    }
    Unit* made = MakeUnit(UnitArgument, compiler.Nodes());
    made->root = root;
    // A variable, element or member alone is passed by reference, whatever
    // it holds: the walk's operand of it, never its number.
    made->leaf = compiler.IsTarget(root);
    made->end = stop;
    made->calls = compiler.Calls();
    Specialize(made);
    WriteProgram(made);
    return Keep(first, made, false);
}

} // namespace compiled
