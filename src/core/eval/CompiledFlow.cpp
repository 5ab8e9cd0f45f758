#include "core/eval/CompiledFlow.h"

#include "base/Memory.h"
#include "core/eval/Compiled.h"
#include "core/eval/CompiledInteger.h"
#include "core/eval/Errors.h"
#include "core/eval/Expression.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Statement.h"
#include "core/eval/StatementChecks.h"
#include "core/eval/Stepping.h"
#include "core/frontend/TokenNode.h"

#include <cstring>
#include <vector>

namespace {

enum EntryKind : uint8_t {
    EntryExpression, // an expression statement: its compiled unit, else the walk's
    EntryWalk,       // one statement that the walk runs (goto, switch, ...)
    EntryWalkRest,   // the rest of a braced list, up to its brace, run by the walk
    EntryLabel,
    EntryBreak,
    EntryContinue,
    EntryBlock,    // a braced list: its entries follow, then its EntryBlockEnd
    EntryBlockEnd, // the closing brace
    EntryIf,       // then-slot follows; else-slot at `second`
    EntryWhile,    // body slot follows
    EntryDo,       // body slot (a braced list) follows
    EntryFor,      // init slot follows; increment slot at `second`, body slot at `third`
    EntryReturn,   // a return: its compiled form, else the walk's return
};

// The entry is a slot (the one statement of a branch, a body, a for's init
// or increment) or the brace that ends one: nothing follows it.
constexpr uint8_t InSlot = 1;
// `next` is known to be where the walk stands after passing over the
// statement without running it.
constexpr uint8_t SkipKnown = 2;
// The unit of the statement, and of the condition, has been looked for
// (Entry::unit, Entry::test): it is not looked for again.
constexpr uint8_t UnitLooked = 4;
constexpr uint8_t TestLooked = 8;

struct Entry {
    EntryKind kind;
    uint8_t flags;
    uint16_t sibling; // the next entry of the same list
    uint16_t listEnd; // the end of the list this entry is in
    uint16_t second;
    uint16_t third;
    TokenNode* start; // the statement's first token
    TokenNode* next;  // where the walk stands after the statement
    // if, while, do: the condition's group; for: the test's first token.
    TokenNode* condition;
    // if: the else token; for: the semicolon that ends the test.
    TokenNode* other;
    // Once the walk's first run has compiled them: an expression
    // statement's unit, and the condition's, when they take the integer
    // path and a run of them lands where this entry expects (KeepUnits).
    const compiled::Unit* unit = nullptr;
    // An expression statement, which has no condition, keeps here instead
    // its unit when RunCallStatementUnit runs it, found at its first run
    // (one field for both keeps entries at a size that indexes cheaply).
    const compiled::Unit* test = nullptr;
};

// Tells a flow form from the other compiled forms that tokens keep: their
// first byte is a unit kind, a small number.
constexpr uint8_t FlowMagic = 0xF7;

struct Form {
    uint8_t magic;
    bool refused;
    uint16_t count;
    Entry entries[1];
};

constexpr size_t MostEntries = 0xFF00;
// Compound statements nested deeper than this within one form are left to
// the walk (whose statement checks guard the stack), which compiles them
// into forms of their own.
constexpr int DeepestNesting = 48;

constexpr uint16_t LoopExtra = OutContinue | OutBreak;

TokenNode* Next(TokenNode* token) { return token ? NextSignificant(token) : nullptr; }

bool IsGroup(const TokenNode* token) {
    return token && token->code == TOK_GROUP_OPEN && token->partner;
}

// --- Compiling ---------------------------------------------------------------------

// The last token of the expression from `first`: the first semicolon outside
// brackets, or, with `stop` given, `stop` itself (a for's closing
// parenthesis). Null when a token comes first that no expression holds, or
// (with `limit`) the semicolon is not before `limit`.
TokenNode* ExpressionEnd(TokenNode* first, TokenNode* stop, TokenNode* limit) {
    for (TokenNode* token = first; token; token = Next(token)) {
        if (token == stop)
            return token;
        if (token == limit)
            return nullptr;
        TokenCode code = token->code;
        switch (code) {
        case TOK_SEMICOLON: return stop ? nullptr : token;
        case TOK_GROUP_OPEN:
        case TOK_CALL_OPEN:
        case TOK_CALL_RESOLVED:
            if (!token->partner)
                return nullptr;
            token = token->partner;
            break;
        case TOK_NAME:
        case TOK_VALUE:
        case TOK_LOCAL:
        case TOK_COMMA:
        case TOK_COND_COLON:
        case TOK_INDEX_CLOSE: break;
        default:
            if (code < TOK_ASSIGN)
                return nullptr;
            break;
        }
    }
    return nullptr;
}

class FlowCompiler {
public:
    std::vector<Entry>& Entries() { return entries_; }
    bool Failed() const { return failed_; }

    // The statement at `at` as a slot.
    bool Slot(TokenNode* at) { return Statement(at, InSlot) && !failed_; }

    // A slot whose statement is an expression ending at `end` (a for's init
    // or increment), or one that the walk runs.
    void ExpressionSlot(TokenNode* at, TokenNode* end, TokenNode* next) {
        EntryKind kind = end ? EntryExpression : EntryWalk;
        Add({kind, InSlot, 0, 0, 0, 0, at, next, nullptr, nullptr});
    }

    // The statement at `at`, with its children; false when it is not of a
    // form the compiler delimits (the entries made for it are dropped).
    bool Statement(TokenNode* at, uint8_t flags) {
        if (!at || failed_)
            return false;
        size_t index = entries_.size();
        if (depth_ >= DeepestNesting)
            return false;
        ++depth_;
        bool made = Compound(at, flags, index);
        --depth_;
        if (!made) {
            entries_.resize(index);
            return false;
        }
        entries_[index].sibling = static_cast<uint16_t>(entries_.size());
        return true;
    }

    // The statements from `first` up to the closing brace `close`, then the
    // brace's entry. A statement that cannot be delimited, and all after
    // it, are left to the walk.
    void List(TokenNode* first, TokenNode* close, uint8_t flags) {
        std::vector<uint16_t> members;
        TokenNode* at = first;
        while (at != close && !failed_) {
            size_t index = entries_.size();
            members.push_back(static_cast<uint16_t>(index));
            if (!at || !Statement(at, 0)) {
                Add({EntryWalkRest, 0, 0, 0, 0, 0, at, close, nullptr, nullptr});
                break;
            }
            at = entries_[index].next;
        }
        size_t end = Add({EntryBlockEnd, flags, 0, 0, 0, 0, close, Next(close), nullptr, nullptr});
        entries_[end].sibling = static_cast<uint16_t>(end + 1);
        for (uint16_t member : members) {
            entries_[member].listEnd = static_cast<uint16_t>(end);
            if (entries_[member].kind == EntryWalkRest)
                entries_[member].sibling = static_cast<uint16_t>(end);
        }
    }

private:
    size_t Add(const Entry& entry) {
        if (entries_.size() >= MostEntries) {
            failed_ = true;
            return 0;
        }
        entries_.push_back(entry);
        return entries_.size() - 1;
    }

    bool Compound(TokenNode* at, uint8_t flags, size_t index) {
        Entry entry{EntryWalk, flags, 0, 0, 0, 0, at, nullptr, nullptr, nullptr};
        switch (at->code) {
        case TOK_BLOCK_OPEN: {
            TokenNode* close = at->partner;
            if (!close)
                return false;
            entry.kind = EntryBlock;
            entry.next = Next(close);
            Add(entry);
            List(Next(at), close, flags);
            return !failed_;
        }
        case TOK_LABEL:
            // In a slot a label and the statement after it are one.
            if (flags & InSlot)
                return false;
            entry.kind = EntryLabel;
            entry.next = Next(at);
            break;
        case TOK_BREAK:
        case TOK_CONTINUE:
        case TOK_GOTO: {
            entry.kind = at->code == TOK_BREAK      ? EntryBreak
                         : at->code == TOK_CONTINUE ? EntryContinue
                                                    : EntryWalk;
            TokenNode* after = Next(at);
            entry.next = after && after->code == TOK_SEMICOLON ? Next(after) : after;
            break;
        }
        case TOK_RETURN: {
            TokenNode* end = ExpressionEnd(Next(at), nullptr, nullptr);
            if (!end)
                return false;
            entry.kind = EntryReturn;
            entry.next = Next(end);
            break;
        }
        case TOK_SWITCH: {
            TokenNode* group = Next(at);
            TokenNode* open = IsGroup(group) ? Next(group->partner) : nullptr;
            if (!open || open->code != TOK_BLOCK_OPEN || !open->partner)
                return false;
            entry.next = Next(open->partner);
            break;
        }
        case TOK_IF: return If(entry);
        case TOK_WHILE:
        case TOK_DO: return Loop(entry);
        case TOK_FOR: return For(entry);
        case TOK_BLOCK_CLOSE:
        case TOK_ELSE:
        case TOK_CASE:
        case TOK_DEFAULT:
        case TOK_CASE_COLON:
        case TOK_EMPTY: return false;
        default: {
            TokenNode* end = ExpressionEnd(at, nullptr, nullptr);
            if (!end)
                return false;
            entry.kind = EntryExpression;
            entry.next = Next(end);
            break;
        }
        }
        Add(entry);
        return !failed_;
    }

    bool If(Entry entry) {
        TokenNode* group = Next(entry.start);
        if (!IsGroup(group))
            return false;
        entry.kind = EntryIf;
        entry.condition = group;
        size_t index = Add(entry);
        if (!Slot(Next(group->partner)))
            return false;
        TokenNode* after = entries_[index + 1].next;
        if (after && after->code == TOK_ELSE) {
            size_t second = entries_.size();
            if (!Slot(Next(after)))
                return false;
            entries_[index].second = static_cast<uint16_t>(second);
            entries_[index].other = after;
            after = entries_[second].next;
        }
        entries_[index].next = after;
        return true;
    }

    bool Loop(Entry entry) {
        bool isDo = entry.start->code == TOK_DO;
        TokenNode* body = Next(entry.start);
        TokenNode* group = body;
        if (!isDo) {
            if (!IsGroup(group))
                return false;
            body = Next(group->partner);
        } else if (!body || body->code != TOK_BLOCK_OPEN) {
            return false; // the walk finds the while of any other body
        }
        entry.kind = isDo ? EntryDo : EntryWhile;
        entry.condition = group;
        size_t index = Add(entry);
        if (!Slot(body))
            return false;
        TokenNode* after = entries_[index + 1].next;
        if (isDo) {
            if (!after || after->code != TOK_WHILE || !IsGroup(Next(after)))
                return false;
            entries_[index].condition = Next(after);
            after = Next(Next(after)->partner);
            if (after && after->code == TOK_SEMICOLON)
                after = Next(after);
        }
        entries_[index].next = after;
        return true;
    }

    bool For(Entry entry) {
        TokenNode* group = Next(entry.start);
        if (!IsGroup(group))
            return false;
        TokenNode* close = group->partner;
        TokenNode* init = Next(group);
        TokenNode* initEnd = ExpressionEnd(init, nullptr, close);
        if (!initEnd)
            return false;
        TokenNode* test = Next(initEnd);
        TokenNode* testEnd =
            test && test->code == TOK_SEMICOLON ? test : ExpressionEnd(test, nullptr, close);
        if (!testEnd)
            return false;
        TokenNode* increment = Next(testEnd);
        if (!increment)
            return false;
        entry.kind = EntryFor;
        entry.condition = test;
        entry.other = testEnd;
        size_t index = Add(entry);
        ExpressionSlot(init, initEnd, test);
        if (increment != close) {
            entries_[index].second = static_cast<uint16_t>(entries_.size());
            ExpressionSlot(increment, ExpressionEnd(increment, close, nullptr), close);
        }
        size_t body = entries_.size();
        entries_[index].third = static_cast<uint16_t>(body);
        if (!Slot(Next(close)))
            return false;
        entries_[index].next = entries_[body].next;
        return !failed_;
    }

    std::vector<Entry> entries_;
    int depth_ = 0;
    bool failed_ = false;
};

Form* MakeForm(const std::vector<Entry>& entries, bool refused) {
    size_t count = entries.empty() ? 1 : entries.size();
    size_t size = sizeof(Form) + (count - 1) * sizeof(Entry);
    Form* form = static_cast<Form*>(AllocateOrDie(size));
    std::memset(static_cast<void*>(form), 0, size);
    form->magic = FlowMagic;
    form->refused = refused;
    form->count = static_cast<uint16_t>(entries.size());
    if (!entries.empty())
        std::memcpy(static_cast<void*>(form->entries), entries.data(),
                    entries.size() * sizeof(Entry));
    return form;
}

// The form of the statement at `token`, kept in it: the statement's slot.
Form* Compile(TokenNode* token) {
    FlowCompiler compiler;
    bool made = compiler.Slot(token) && !compiler.Failed();
    Form* form = MakeForm(made ? compiler.Entries() : std::vector<Entry>{}, !made);
    token->compiled = form;
    return form;
}

// --- Running -------------------------------------------------------------------------

uint16_t RunStateOutcome(InterpContext* cx) { return static_cast<uint16_t>(cx->runState); }

uint16_t RunIf(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position);
uint16_t RunWhile(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position);
uint16_t RunDo(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position);
uint16_t RunFor(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position);

// An expression statement, its checks made: its compiled unit, else the
// walk's expression statement. OutStatementDone when it ran.
// A compiled unit that runs leaves the current token where the walk would
// (on the statement's first token at the least).
[[gnu::always_inline]] inline uint16_t RunExpression(BodyRun& run, TokenNode** at, uint16_t mask) {
    if (RunCompiledStatement(run.cx, at))
        return OutStatementDone;
    run.cx->errorToken = *at;
    return WalkExpressionStatement(run, at, mask | OutStatementDone);
}

// The unit kept in `key` when it is of `kind`, takes the integer path and
// lands on `landing`: an entry may run it without looking it up again.
const compiled::Unit* LandingUnit(TokenNode* key, compiled::UnitKind kind, TokenNode* landing) {
    const auto* unit = static_cast<const compiled::Unit*>(key->compiled);
    return unit && unit->kind == kind && unit->fast && unit->landing == landing ? unit : nullptr;
}

// LandingUnit for an entry, once the key has a compiled form (a refused
// one included): the entry then looks no more (`looked`).
const compiled::Unit* LookedUnit(Entry& entry, uint8_t looked, TokenNode* key,
                                 compiled::UnitKind kind, TokenNode* landing) {
    if (!key->compiled)
        return nullptr;
    entry.flags |= looked;
    return LandingUnit(key, kind, landing);
}

// An expression statement whose unit calls (or has a target only the
// general nodes assign): that unit, else the walk's expression statement,
// with the outcome, position and error the walk gives.
[[gnu::noinline]] uint16_t CallEntryExpression(BodyRun& run, const compiled::Unit* unit,
                                               TokenNode** at, uint16_t mask) {
    InterpContext* cx = run.cx;
    TokenNode* start = *at;
    cx->errorToken = start;
    int ran = RunCallStatementUnit(unit, cx, at);
    if (ran > 0)
        return OutStatementDone;
    if (ran < 0) {
        RaiseIfNormal(cx, ErrorNumber::CannotEvaluateCode,
                      static_cast<unsigned>(static_cast<uint16_t>(start->code)), TokenText(start));
        return RunStateOutcome(cx);
    }
    return WalkExpressionStatement(run, at, mask | OutStatementDone);
}

// RunEntryExpression past its kept unit's integer path.
[[gnu::noinline]] uint16_t SlowEntryExpression(BodyRun& run, Entry& entry, TokenNode** at,
                                               uint16_t mask) {
    *at = entry.start;
    if (entry.unit) {
        // Its integer path has just given up: the general nodes, else the walk.
        if (GeneralStatement(run.cx, at))
            return OutStatementDone;
        run.cx->errorToken = *at;
        return WalkExpressionStatement(run, at, mask | OutStatementDone);
    }
    if (!(entry.flags & UnitLooked)) {
        entry.test = CallStatementUnit(entry.start);
        if (entry.test)
            entry.flags |= UnitLooked;
    }
    if (entry.test && !run.pendingLabel)
        return CallEntryExpression(run, entry.test, at, mask);
    uint16_t outcome = RunExpression(run, at, mask);
    if (!(entry.flags & UnitLooked) && outcome == OutStatementDone)
        entry.unit =
            LookedUnit(entry, UnitLooked, entry.start, compiled::UnitStatement, entry.next);
    return outcome;
}

// An expression statement's entry, its checks made: the integer path of
// the unit it keeps, else RunExpression, after which the unit the walk's
// run compiled is kept. A run by the kept unit lands on `next`.
ORVAN_HOT_INLINE uint16_t RunEntryExpression(BodyRun& run, Entry& entry, TokenNode** at,
                                             uint16_t mask) {
    InterpContext* cx = run.cx;
    if (const compiled::Unit* unit = entry.unit) [[likely]] {
        if (compiled::FastStatement(unit, cx)) [[likely]] {
            cx->errorToken = unit->landingMark;
            *at = entry.next;
            return OutStatementDone;
        }
    } else if (const compiled::Unit* call = entry.test; call && !run.pendingLabel) {
        *at = entry.start;
        return CallEntryExpression(run, call, at, mask);
    }
    return SlowEntryExpression(run, entry, at, mask);
}

// A return statement, its checks made: its compiled form, else the walk's
// return statement. The outcome that ends the list.
uint16_t RunReturn(BodyRun& run, TokenNode* at) {
    InterpContext* cx = run.cx;
    cx->errorToken = at;
    TokenNode* after = at;
    if (RunCompiledReturn(cx, at, &after))
        return cx->runState == RunState::Normal ? uint16_t(OutReturn) : RunStateOutcome(cx);
    return WalkReturnStatement(run, &at);
}

// Runs the list from entry `index` on: 0 when it ran to its end (`*position`
// where the walk stands after it), or the outcome that ended it. A slot
// ends after its one statement. `mask` never holds OutStatementDone.
// `checkStack` is clear for a loop's body run once more from the same
// frame, whose stack its first run has seen.
uint16_t RunList(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position,
                 bool checkStack = true) {
    InterpContext* cx = run.cx;
    Entry* entries = form->entries;
    Entry* entry = &entries[index];
    for (;;) {
        TokenNode* at = entry->start;
        uint16_t outcome = 0;
        EntryKind kind = entry->kind;
        if (kind == EntryExpression) [[likely]] {
            if (!StatementChecks(cx, checkStack))
                return RunStateOutcome(cx);
            outcome = RunEntryExpression(run, *entry, &at, mask);
            if (outcome != OutStatementDone)
                return outcome;
        } else if (kind == EntryBlockEnd) {
            // Ends every braced list: taken before the other kinds.
            cx->errorToken = at;
            at = entry->next;
            if (entry->flags & InSlot) {
                *position = at;
                return 0;
            }
            ++entry;
            continue;
        } else {
            switch (kind) {
            case EntryBlockEnd: break;
            case EntryBlock:
                if (!StatementChecks(cx, checkStack))
                    return RunStateOutcome(cx);
                checkStack = false;
                cx->errorToken = at;
                ++entry;
                continue;
            case EntryLabel:
                if (!StatementChecks(cx, checkStack))
                    return RunStateOutcome(cx);
                cx->errorToken = at;
                at = entry->next;
                break;
            case EntryBreak:
            case EntryContinue: {
                uint16_t jump = kind == EntryBreak ? OutBreak : OutContinue;
                if (mask & jump) {
                    if (!StatementChecks(cx, checkStack))
                        return RunStateOutcome(cx);
                    cx->errorToken = entry->next ? entry->next : at;
                    *position = entry->next;
                    return jump;
                }
                // Not allowed here: the walk raises the error.
                [[fallthrough]];
            }
            case EntryWalk:
                outcome = ExecuteStatements(run, &at, mask | OutStatementDone, true);
                if (outcome != OutStatementDone) {
                    if (outcome != OutBlockEnd || (entry->flags & InSlot))
                        return outcome;
                    // The walk ended the list with this statement (a label
                    // just before a switch's closing brace does): so does
                    // the form.
                    entry = &entries[entry->listEnd];
                    continue;
                }
                break;
            case EntryReturn:
                if (!StatementChecks(cx, checkStack))
                    return RunStateOutcome(cx);
                return RunReturn(run, at);
            case EntryWalkRest:
                outcome = ExecuteStatements(run, &at, mask, true);
                if (outcome != OutBlockEnd)
                    return outcome;
                entry = &entries[entry->listEnd];
                continue;
            default:
                if (!StatementChecks(cx, checkStack))
                    return RunStateOutcome(cx);
                cx->errorToken = at;
                index = static_cast<uint16_t>(entry - entries);
                outcome = kind == EntryIf      ? RunIf(run, form, index, mask, &at)
                          : kind == EntryWhile ? RunWhile(run, form, index, mask, &at)
                          : kind == EntryFor   ? RunFor(run, form, index, mask, &at)
                                               : RunDo(run, form, index, mask, &at);
                if (outcome) {
                    if (outcome != OutBlockEnd || (entry->flags & InSlot))
                        return outcome;
                    entry = &entries[entry->listEnd];
                    continue;
                }
                break;
            }
        }
        checkStack = false;
        if (entry->flags & InSlot) {
            *position = at;
            return 0;
        }
        if (at != entry->next) [[unlikely]] {
            // The walk ended the statement elsewhere: it runs the rest of the
            // braced list from there.
            outcome = ExecuteStatements(run, &at, mask, true);
            if (outcome != OutBlockEnd)
                return outcome;
            entry = &entries[entry->listEnd];
            continue;
        }
        entry = &entries[entry->sibling];
    }
}

// RunList for the slot at `index`: a lone expression statement (the body
// of most loops and branches) is run here, as RunList would run it.
[[gnu::always_inline]] inline uint16_t RunSlot(BodyRun& run, Form* form, uint16_t index,
                                               uint16_t mask, TokenNode** position,
                                               bool checkStack = true) {
    Entry& entry = form->entries[index];
    if (entry.kind != EntryExpression || !(entry.flags & InSlot))
        return RunList(run, form, index, mask, position, checkStack);
    if (!StatementChecks(run.cx, checkStack))
        return RunStateOutcome(run.cx);
    TokenNode* at;
    uint16_t outcome = RunEntryExpression(run, entry, &at, mask);
    if (outcome != OutStatementDone)
        return outcome;
    *position = at;
    return 0;
}

// RunSlot for a branch of an if, where a lone return (`if (...) return
// ...;`) is as common as an expression: run here, as RunList would run it.
[[gnu::always_inline]] inline uint16_t RunBranch(BodyRun& run, Form* form, uint16_t index,
                                                 uint16_t mask, TokenNode** position) {
    Entry& entry = form->entries[index];
    if (entry.kind == EntryReturn && (entry.flags & InSlot)) {
        if (!StatementChecks(run.cx))
            return RunStateOutcome(run.cx);
        return RunReturn(run, entry.start);
    }
    return RunSlot(run, form, index, mask, position);
}

// Where the walk stands after passing over the slot at `index` without
// running it (with the run state set when that raised).
[[gnu::noinline]] TokenNode* WalkSkipSlot(BodyRun& run, Entry& entry, uint16_t mask);

[[gnu::always_inline]] inline TokenNode* SkipSlot(BodyRun& run, Form* form, uint16_t index,
                                                  uint16_t mask) {
    Entry& entry = form->entries[index];
    if (entry.kind == EntryBlock || (entry.flags & SkipKnown)) [[likely]] {
        run.cx->errorToken = entry.next ? entry.next : entry.start;
        return entry.next;
    }
    return WalkSkipSlot(run, entry, mask);
}

// SkipSlot the first time, by the walk.
TokenNode* WalkSkipSlot(BodyRun& run, Entry& entry, uint16_t mask) {
    InterpContext* cx = run.cx;
    TokenNode* at = entry.start;
    ExecuteStatements(run, &at, mask | OutStatementDone, false);
    if (cx->runState == RunState::Normal && at == entry.next)
        entry.flags |= SkipKnown;
    return at;
}

// The truth of the condition of `entry` (a group for if, while and do, a
// for's test) as GroupTruth or the for's compiled test gives it: by the
// unit the entry keeps, else looked up through its token, after which the
// unit is kept.
// FastTruth: the kept unit alone, false with nothing done when there is
// none or it meets anything but integers; its run raises nothing and lands
// where the first run landed.
ORVAN_HOT_INLINE bool FastTruth(InterpContext* cx, const Entry& entry, TokenNode** at,
                                bool* truth) {
    const compiled::Unit* unit = entry.test;
    int32_t number;
    if (!unit || !compiled::UnitNumber(unit, cx, &number)) [[unlikely]]
        return false;
    if (unit->landingMark)
        cx->errorToken = unit->landingMark;
    *at = unit->landing;
    *truth = number != 0;
    return true;
}

// EntryTruth past the kept unit's integer path.
[[gnu::noinline]] bool SlowTruth(InterpContext* cx, Entry& entry, TokenNode** at, bool group) {
    bool truth;
    *at = entry.condition;
    bool ran;
    if (entry.test) {
        // Its integer path has just given up: the general nodes, else the walk.
        ran = group ? GeneralGroupCondition(cx, at, &truth) : GeneralCondition(cx, at, &truth);
    } else {
        ran = group ? RunCompiledGroupCondition(cx, at, &truth)
                    : RunCompiledCondition(cx, at, &truth);
    }
    if (!ran)
        truth = group ? EvaluateGroupCondition(cx, at, true) : EvaluateCondition(cx, at, true);
    if (!(entry.flags & TestLooked) && cx->runState == RunState::Normal)
        entry.test =
            LookedUnit(entry, TestLooked, entry.condition,
                       group ? compiled::UnitGroupCondition : compiled::UnitCondition, *at);
    return truth;
}

uint16_t RunIf(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position) {
    InterpContext* cx = run.cx;
    Entry& entry = form->entries[index];
    TokenNode* at;
    cx->errorToken = entry.condition;
    bool truth;
    if (!FastTruth(cx, entry, &at, &truth)) [[unlikely]] {
        truth = SlowTruth(cx, entry, &at, true);
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
    }
    if (truth) {
        if (uint16_t outcome = RunBranch(run, form, index + 1, mask, &at))
            return outcome;
    } else {
        at = SkipSlot(run, form, index + 1, mask);
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
    }
    if (at && at->code == TOK_ELSE) {
        if (at == entry.other) {
            if (truth) {
                at = SkipSlot(run, form, entry.second, mask);
                if (cx->runState != RunState::Normal)
                    return RunStateOutcome(cx);
            } else if (uint16_t outcome = RunBranch(run, form, entry.second, mask, &at)) {
                return outcome;
            }
        } else {
            at = StepToken(at, cx);
            uint16_t outcome = ExecuteStatements(run, &at, mask | OutStatementDone, !truth);
            if (outcome != OutStatementDone && outcome != 0)
                return outcome;
        }
    }
    *position = at;
    return 0;
}

uint16_t RunWhile(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position) {
    InterpContext* cx = run.cx;
    Entry& entry = form->entries[index];
    uint16_t bodyMask = mask | LoopExtra;
    bool first = true; // the first run of the body checks the stack
    TokenNode* at;
    cx->errorToken = entry.condition;
    for (;;) {
        bool truth;
        if (!FastTruth(cx, entry, &at, &truth)) [[unlikely]] {
            truth = SlowTruth(cx, entry, &at, true);
            if (cx->runState != RunState::Normal)
                return RunStateOutcome(cx);
        }
        if (!truth)
            break;
        uint16_t outcome = RunSlot(run, form, index + 1, bodyMask, &at, first);
        first = false;
        if (outcome == OutBreak)
            break;
        if (outcome && outcome != OutContinue)
            return outcome;
    }
    at = SkipSlot(run, form, index + 1, bodyMask);
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    *position = at;
    return 0;
}

uint16_t RunDo(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position) {
    InterpContext* cx = run.cx;
    Entry& entry = form->entries[index];
    uint16_t bodyMask = mask | LoopExtra;
    bool first = true; // the first run of the body checks the stack
    TokenNode* at = entry.start;
    for (;;) {
        uint16_t outcome = RunList(run, form, index + 1, bodyMask, &at, first);
        first = false;
        bool broken = outcome == OutBreak;
        if (outcome && !broken && outcome != OutContinue)
            return outcome;
        cx->errorToken = entry.condition;
        // After a break the condition is passed over, as the walk does.
        bool truth = false;
        if (broken) {
            at = entry.condition;
            EvaluateGroupCondition(cx, &at, false);
        } else {
            truth = SlowTruth(cx, entry, &at, true);
        }
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        if (!truth)
            break;
    }
    if (at && at->code == TOK_SEMICOLON)
        at = StepToken(at, cx);
    *position = at;
    return 0;
}

uint16_t RunFor(BodyRun& run, Form* form, uint16_t index, uint16_t mask, TokenNode** position) {
    InterpContext* cx = run.cx;
    Entry& entry = form->entries[index];
    uint16_t bodyMask = mask | LoopExtra;
    bool first = true; // the first run of the body checks the stack
    TokenNode* at = entry.start;
    if (uint16_t outcome = RunList(run, form, index + 1, mask, &at))
        return outcome;
    if (at != entry.condition) {
        // The walk ended the init before its semicolon.
        RaiseIfNormal(cx, ErrorNumber::BadForStatement);
        return OutError;
    }
    TokenNode* test = entry.condition;
    TokenNode* testEnd = entry.other;
    Entry* increment = entry.second ? &form->entries[entry.second] : nullptr;
    bool compiledIncrement = increment && increment->kind == EntryExpression;
    for (;;) {
        bool truth;
        if (test == testEnd) {
        } else if (FastTruth(cx, entry, &at, &truth)) [[likely]] {
            if (!truth)
                break;
        } else {
            truth = SlowTruth(cx, entry, &at, false);
            if (cx->runState != RunState::Normal)
                return RunStateOutcome(cx);
            if (!truth)
                break;
            if (at != testEnd && (!at || at->code != TOK_SEMICOLON)) {
                RaiseIfNormal(cx, ErrorNumber::BadForStatement);
                return OutError;
            }
        }
        uint16_t outcome = RunSlot(run, form, entry.third, bodyMask, &at, first);
        first = false;
        if (outcome == OutBreak)
            break;
        if (outcome && outcome != OutContinue)
            return outcome;
        if (compiledIncrement) {
            // The increment allows no break or continue; it follows the body
            // in this frame, whose stack the body's checks have seen.
            if (!StatementChecks(cx, false))
                return RunStateOutcome(cx);
            outcome = RunEntryExpression(run, *increment, &at, FunctionBodyMask);
            if (outcome != OutStatementDone)
                return outcome;
        } else if (increment) {
            outcome = RunList(run, form, entry.second, FunctionBodyMask, &at);
            if (outcome)
                return outcome;
        }
    }
    at = SkipSlot(run, form, entry.third, bodyMask);
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    *position = at;
    return 0;
}

} // namespace

bool RunFlowStatement(BodyRun& run, TokenNode** position, uint16_t mask, uint16_t* outcome) {
    if (!CompiledFormsOn())
        return false;
    TokenNode* token = *position;
    Form* form = static_cast<Form*>(token->compiled);
    if (!form)
        form = Compile(token);
    if (form->magic != FlowMagic || form->refused)
        return false;
    uint16_t listMask = mask & ~OutStatementDone;
    TokenNode* at = token;
    Entry& root = form->entries[0];
    uint16_t result = root.kind == EntryBlock   ? RunList(run, form, 1, listMask, &at)
                      : root.kind == EntryWhile ? RunWhile(run, form, 0, listMask, &at)
                      : root.kind == EntryFor   ? RunFor(run, form, 0, listMask, &at)
                      : root.kind == EntryIf    ? RunIf(run, form, 0, listMask, &at)
                                                : RunDo(run, form, 0, listMask, &at);
    *position = at;
    *outcome = result ? result : static_cast<uint16_t>(mask & OutStatementDone);
    return true;
}

uint16_t RunFlowBody(BodyRun& run, TokenNode* open) {
    if (!CompiledFormsOn())
        return NoFlowForm;
    Form* form = static_cast<Form*>(open->compiled);
    if (!form)
        form = Compile(open);
    if (form->magic != FlowMagic || form->refused)
        return NoFlowForm;
    InterpContext* cx = run.cx;
    // The walk steps onto the first statement before its checks, which
    // raise there.
    const Entry& first = form->entries[1];
    cx->errorToken = first.start;
    if (first.kind == EntryReturn) {
        // A body that only returns (a comparison, a getter) needs no list.
        return StatementChecks(cx) ? RunReturn(run, first.start) : RunStateOutcome(cx);
    }
    TokenNode* at = open;
    return RunList(run, form, 1, FunctionBodyMask, &at);
}
