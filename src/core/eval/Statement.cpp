// ExecuteStatements and the compound statements.
#include "core/eval/Statement.h"

#include "core/eval/StatementChecks.h"

#include "base/Text.h"
#include "core/eval/Call.h"
#include "core/eval/Compiled.h"
#include "core/eval/CompiledFlow.h"
#include "core/eval/Errors.h"
#include "core/eval/EvalStack.h"
#include "core/eval/Expression.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Result.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/Stepping.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstdint>

namespace {

// What a loop body may end with on top of the caller's mask. The loops turn break and continue
// into their own ending, so neither reaches the statements around them.
constexpr uint16_t LoopBodyExtra = OutStatementDone | OutContinue | OutBreak;

TokenNode* Step(TokenNode* token, InterpContext* cx) { return StepToken(token, cx); }

// The run state serves as an outcome without translation, so its values have to agree with the Out
// bits.
uint16_t RunStateOutcome(InterpContext* cx) { return static_cast<uint16_t>(cx->runState); }

// With OutStatementDone in the mask the caller wants a single statement, and this ends the loop in
// ExecuteStatements. Without it the result is 0, and the loop goes on to the next statement of the
// list.
uint16_t Finished(uint16_t mask) { return (mask & OutStatementDone) ? OutStatementDone : 0; }

// `walk` is false for code that is passed over. A pending label means the code is walked in search
// of that label, and until it is found nothing is evaluated.
bool Executing(const BodyRun& run, bool walk) { return walk && !run.pendingLabel; }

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
    // When not executing, this is called just to move `at` past the condition, and `truth` says
    // nothing about the script's values.
    bool truth = EvaluateGroupCondition(cx, &at, executing);
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    // A branch is one statement, so its run must stop after one even if the if stands in a list.
    // The caller's mask is applied again on return: in a list, OutStatementDone then becomes 0 and
    // the list continues.
    uint16_t branchMask = mask | OutStatementDone;
    // A search for a label enters the then-branch whatever the condition, as the label may be
    // inside.
    bool thenWalk = walk && (run.pendingLabel || truth);
    uint16_t outcome = OutStatementDone;
    if (!thenWalk && at && at->code == TOK_BLOCK_OPEN) {
        // A braced branch that is not walked ends at its partner, as the
        // statement loop would find without a pass of its own.
        cx->errorToken = at;
        at = Step(at->partner, cx);
    } else {
        outcome = ExecuteStatements(run, &at, branchMask, thenWalk);
    }
    // A break, continue, return or goto leaves `*position` at the condition. A loop that carries
    // on after it has to find the end of its body for itself.
    if (outcome != OutStatementDone && outcome != 0)
        return outcome & mask;
    if (at && at->code == TOK_ELSE) {
        at = Step(at, cx);
        // After a goto into the then-branch the condition was never computed.
        // That jump does not also run the else-branch: only a search still
        // pending enters it, as does a false condition that was evaluated.
        bool elseWalk = walk && (run.pendingLabel || (executing && !truth));
        outcome = ExecuteStatements(run, &at, branchMask, elseWalk);
    }
    *position = at;
    return outcome & mask;
}

// --- while -------------------------------------------------------------------------

// The loop from its condition on; `pendingAtEntry` tells whether a label was
// pending when the while statement started.
uint16_t GeneralWhile(BodyRun& run, TokenNode* condition, TokenNode** position, uint16_t mask,
                      bool walk, bool pendingAtEntry) {
    InterpContext* cx = run.cx;
    uint16_t bodyMask = mask | LoopBodyExtra;
    TokenNode* at = condition;
    uint16_t outcome = 0;
    for (;;) {
        at = condition;
        // If the while was entered in search of a label, the first round goes into the body
        // without computing the condition.
        bool executeCondition = walk && !pendingAtEntry && !run.pendingLabel;
        bool truth = EvaluateGroupCondition(cx, &at, executeCondition);
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        TokenNode* body = at;
        // The round whose condition is false still calls ExecuteStatements, without walking, and
        // that moves `at` behind the body. With `while (i < 2)` and i counting up from 0, the body
        // is walked twice and passed over the third time.
        bool walkBody = walk && (pendingAtEntry || (executeCondition && truth));
        outcome = ExecuteStatements(run, &at, bodyMask, walkBody);
        if (pendingAtEntry && !run.pendingLabel) {
            pendingAtEntry = false; // the label was in the body: go on looping
            // The condition of this round was not computed, so its result must not end the loop.
            // The next round computes it as usual.
            truth = true;
        }
        if (outcome == OutBreak) {
            // A break leaves `at` somewhere inside the body, so the body is passed over from its
            // start to find where the loop ends.
            at = body;
            ExecuteStatements(run, &at, bodyMask, false);
            outcome = OutStatementDone;
            break;
        }
        if (outcome == OutContinue)
            outcome = OutStatementDone;
        // Besides a false condition, what ends the loop here is an outcome meant for the code
        // around it, such as a return or a goto.
        if (!truth || (outcome != OutStatementDone && outcome != 0))
            break;
    }
    *position = at;
    return outcome & mask;
}

uint16_t WhileStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    return GeneralWhile(run, *position, position, mask, walk, run.pendingLabel != nullptr);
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
        // Until the first round has found the while after the body, its place is unknown, and a
        // break or continue stops short of it. Later rounds use the remembered token, so the body
        // need not be passed over again.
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
        // Starts from the remembered token, not from `at`, which a break or continue may have left
        // inside the body.
        at = Step(whileToken, cx);
        // After a break, or with the label still not found, the condition is passed over without
        // being computed. It has to come back false then, as that is what ends the loop, with `at`
        // behind the condition.
        bool truth = EvaluateGroupCondition(cx, &at, walk && !broken && !run.pendingLabel);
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

// The rounds of a for loop from its test on, `body` being the token after
// its closing parenthesis `close`. `*finished` is set when ForStatement is
// to return the outcome at once.
uint16_t ForRounds(BodyRun& run, TokenNode* test, TokenNode* body, TokenNode* close, uint16_t mask,
                   bool* finished) {
    InterpContext* cx = run.cx;
    uint16_t bodyMask = mask | LoopBodyExtra;
    uint16_t outcome = OutStatementDone;
    for (;;) {
        TokenNode* at = test;
        bool truth = true;
        // An empty test counts as true, so `for (;;)` runs until something in the body ends it.
        if (at->code != TOK_SEMICOLON) {
            // With a label pending the test is not computed and the body is entered all the same,
            // to look for the label there.
            truth = EvaluateCondition(cx, &at, !run.pendingLabel) || run.pendingLabel;
            if (cx->runState != RunState::Normal) {
                *finished = true;
                return RunStateOutcome(cx);
            }
        }
        if (!truth)
            break;
        if (!at || at->code != TOK_SEMICOLON) {
            RaiseIfNormal(cx, ErrorNumber::BadForStatement);
            *finished = true;
            return OutError;
        }
        // With an empty third part the token after the semicolon is the closing parenthesis
        // itself, which is what the comparison with `close` below detects.
        TokenNode* increment = Step(at, cx);
        at = body;
        outcome = ExecuteStatements(run, &at, bodyMask, true);
        if (outcome == OutBreak) {
            // The 0 makes ForStatement treat a break like an ordinary end of the loop.
            outcome = 0;
            break;
        }
        if (outcome == OutContinue)
            outcome = OutStatementDone;
        if (outcome != OutStatementDone && outcome != 0)
            break;
        if (increment != close) {
            at = increment;
            // The increment runs as a statement after the body, also after a continue. If the
            // label is still pending it is merely passed over, as nothing executes during a
            // search.
            outcome = ExecuteStatements(run, &at, ForIncrementMask, true);
            if (outcome != OutStatementDone)
                break;
        }
        if (run.pendingLabel)
            break; // not in this loop: the search goes on after it
    }
    return outcome;
}

uint16_t ForStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* group = *position;
    if (!group || group->code != TOK_GROUP_OPEN) {
        RaiseIfNormal(cx, ErrorNumber::BadForStatement);
        return OutError;
    }
    TokenNode* close = group->partner;
    // The body is found through the partner of the opening parenthesis, so a loop that is not
    // walked needs no look at its header.
    TokenNode* body = Step(close, cx);
    uint16_t bodyMask = mask | LoopBodyExtra;
    uint16_t outcome = OutStatementDone;
    if (walk) {
        TokenNode* at = Step(group, cx);
        // The first part of the header runs as a single statement and leaves `at` on the test.
        // While a label is pending it is passed over without effect.
        outcome = ExecuteStatements(run, &at, mask | OutStatementDone, true);
        if (outcome == OutStatementDone) {
            // The first part may have ended without a semicolon, as in `for (i = 0)`; the token
            // before `at` shows whether there was one.
            TokenNode* before = PrevToken(at, cx);
            if (!before || before->code != TOK_SEMICOLON) {
                RaiseIfNormal(cx, ErrorNumber::BadForStatement);
                return OutError;
            }
        } else {
            return outcome & mask;
        }
        bool finished = false;
        outcome = ForRounds(run, at, body, close, mask, &finished);
        // Returned without applying the mask, so that an error in the header is not lost when the
        // mask lacks its bit.
        if (finished)
            return outcome;
        if (cx->runState != RunState::Normal)
            return RunStateOutcome(cx);
        outcome &= mask;
        // A break came back as 0. In `if (a) for (...) break;` that 0 would tell the loop running
        // the branch to take the next statement as well, so it is turned into a finished
        // statement.
        if (!outcome)
            outcome = OutStatementDone;
    }
    // ForRounds does not report where the body ends, so the body is passed over once more to set
    // `*position`. A return, goto, error or exit leaves the loop altogether and skips this.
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
        // The expression has to reach the closing parenthesis; one that stops before it is refused
        // like a missing one.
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
        // The selector stays on `stack` until the switch ends, while every case label is evaluated
        // on a stack of its own.
        Value* selector = stack.TopValue();
        // During a search for a label the selector was not computed, so it is not tested.
        if (!run.pendingLabel && !IsDefined(selector, cx))
            return OutError;
        // One statement is run at a time, so that this loop sees the case and default tokens
        // between them. OutContinue is not added: a continue is accepted just where the caller's
        // mask has it, and then goes up to the loop around the switch.
        uint16_t statementMask = mask | OutStatementDone | OutBreak;
        bool matched = false;
        TokenNode* afterDefault = nullptr;
        at = Step(open, cx);
        for (;;) {
            if (at == close) {
                // No case matched, so the walk goes back to the default and falls through from
                // there. In `switch (5) { default: a; case 1: b; }` case 1 is compared first, then
                // a and b run. `matched` keeps the closing brace from sending it back again.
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
                // Once a case has matched, later labels are passed over without being computed,
                // which gives fall-through. The same holds while a label is being searched for.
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
                // The default is just remembered here, since a case after it may still match.
                afterDefault = at;
                continue;
            }
            bool searching = run.pendingLabel != nullptr;
            // Statements before the match are passed over, unless a label is pending, which may
            // stand under a case that does not match.
            outcome = ExecuteStatements(run, &at, statementMask, matched || searching);
            if (searching && !run.pendingLabel)
                matched = true;
            // A label just before the closing brace belongs to no statement:
            // the list that ends there is the switch's own, not the one
            // that holds the switch.
            if (outcome == OutBlockEnd && at == close)
                continue;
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
    // The mask tells whether a loop or switch around this statement takes the outcome. It is
    // tested before `walk`, so a misplaced break is an error even in a statement that is being
    // passed over.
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
    // A goto met during a search is passed over, so it cannot replace the label being looked for.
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
    // From here on statements are searched, not executed, until the TOK_LABEL case in
    // ExecuteStatements meets this name and clears it. OutGoto takes the walk out of the current
    // statement so that the search can start.
    run.pendingLabel = token->operand.text;
    return OutGoto;
}

// The value that a return statement's expression left on `stack` becomes
// the call's result. False when the copy cannot be made.
bool ReturnValue(InterpContext* cx, EvalStack& stack) {
    Value* value = stack.TopValue();
    // Take hands the value over from the stack to the result slot, so it has one owner throughout.
    // The result of SetResult is not needed here, because storing with New cannot fail.
    if (!value->IsLvalue() && !value->isLiteralText && stack.At(1).ownership == Ownership::Owned) {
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

// The return statement through Evaluate; out of line, so that the callers
// carry no evaluation stack of their own.
[[gnu::noinline]] uint16_t GeneralReturnStatement(BodyRun& run, TokenNode** position, uint16_t mask,
                                                  bool executing) {
    InterpContext* cx = run.cx;
    TokenNode* token = *position;
    TokenNode* at = Step(token, cx);
    EvalStack stack;
    bool produced = false;
    bool ok = Evaluate(cx, stack, &at, nullptr, &produced, executing, true, true);
    // Tested before `ok`, so that an error raised inside the expression is the one reported.
    if (cx->runState != RunState::Normal)
        return RunStateOutcome(cx);
    if (!ok) {
        StatementNotEvaluated(cx, token);
        return RunStateOutcome(cx);
    }
    *position = at;
    if (!executing)
        return Finished(mask);
    // A plain `return;` produces no value and leaves the result slot as it is.
    if (produced && !ReturnValue(cx, stack))
        return RunStateOutcome(cx);
    return OutReturn;
}

uint16_t ReturnStatement(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    bool executing = Executing(run, walk);
    TokenNode* token = *position;
    // True means that the compiled form dealt with the statement, even if it failed; the run state
    // tells which. On false, the general path takes the statement from the same token.
    if (executing && RunCompiledReturn(cx, token, position))
        return cx->runState == RunState::Normal ? uint16_t(OutReturn) : RunStateOutcome(cx);
    if (!executing && SkipCompiledReturn(cx, token, position))
        return Finished(mask);
    return GeneralReturnStatement(run, position, mask, executing);
}

// The statement through Evaluate; out of line, so that the statement loop
// carries no evaluation stack of its own.
[[gnu::noinline]] uint16_t GeneralExpressionStatement(BodyRun& run, TokenNode** position,
                                                      uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    TokenNode* start = *position;
    if (Executing(run, walk)) {
        // Zero means that the statement is no call this can run and is left to Evaluate. A
        // positive value means it ran, a negative one that it failed.
        if (int ran = RunCompiledCallStatement(cx, position)) {
            if (ran > 0)
                return Finished(mask);
            StatementNotEvaluated(cx, start);
            return RunStateOutcome(cx);
        }
    }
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

} // namespace

uint16_t ExecuteStatements(BodyRun& run, TokenNode** position, uint16_t mask, bool walk) {
    InterpContext* cx = run.cx;
    uint16_t outcome = 0;
    // A statement that yields 0 lets the list go on: a label, or a finished statement when the
    // mask lacks OutStatementDone. Any other outcome ends the loop and goes to the caller.
    while (outcome == 0) {
        // The checks are made before each statement that is walked, also in a search for a label,
        // but not for code that is passed over.
        if (walk && !StatementChecks(cx))
            return RunStateOutcome(cx);
        TokenNode* at = *position;
        if (!at)
            return OutBlockEnd & mask; // a list always ends with its brace
        cx->errorToken = at;
        switch (at->code) {
        case TOK_BLOCK_OPEN:
            if (walk && !run.pendingLabel && RunFlowStatement(run, position, mask, &outcome))
                break;
            if (walk) {
                TokenNode* inside = Step(at, cx);
                // OutStatementDone is taken out of the mask, so the inner run continues to the
                // closing brace. Its OutBlockEnd then becomes the end of one statement: as a
                // branch of an if, `{ a; b; }` runs both and counts once.
                uint16_t inner = ExecuteStatements(run, &inside, mask & ~OutStatementDone, true);
                outcome = inner == OutBlockEnd ? Finished(mask) : inner;
            } else {
                // The block is left through its partner without looking inside.
                outcome = Finished(mask);
            }
            *position = Step(at->partner, cx);
            break;
        // `*position` stays on the brace, and whoever opened the block steps past it.
        // SwitchStatement relies on this to recognise its own closing brace.
        case TOK_BLOCK_CLOSE: outcome = OutBlockEnd; break;
        case TOK_LABEL:
            // A label belongs to the statement after it; it ends nothing.
            if (walk && run.pendingLabel && EqualFolded(run.pendingLabel, at->operand.text))
                run.pendingLabel = nullptr;
            *position = Step(at, cx);
            break;
        case TOK_BREAK: outcome = BreakOrContinue(run, position, mask, walk, OutBreak); break;
        case TOK_CONTINUE: outcome = BreakOrContinue(run, position, mask, walk, OutContinue); break;
        case TOK_GOTO: outcome = GotoStatement(run, position, mask, walk); break;
        case TOK_RETURN: outcome = ReturnStatement(run, position, mask, walk); break;
        case TOK_IF:
        case TOK_WHILE:
        case TOK_DO:
        case TOK_FOR:
        case TOK_SWITCH: {
            // The short path is for ordinary execution: during a search for a label the general
            // functions must enter bodies without testing conditions. A switch goes to its general
            // function in either case.
            if (walk && !run.pendingLabel && at->code != TOK_SWITCH &&
                RunFlowStatement(run, position, mask, &outcome))
                break;
            TokenNode* after = Step(at, cx);
            uint16_t (*statement)(BodyRun&, TokenNode**, uint16_t, bool) =
                at->code == TOK_IF      ? IfStatement
                : at->code == TOK_WHILE ? WhileStatement
                : at->code == TOK_DO    ? DoStatement
                : at->code == TOK_FOR   ? ForStatement
                                        : SwitchStatement;
            *position = after;
            // The statement starts behind its keyword, so the functions above find `*position` on
            // the condition, the body of a do or the header of a for.
            outcome = statement(run, position, mask, walk);
            break;
        }
        default:
            // If the compiled form does not take the statement, `*position` must still be at its
            // start for the general path.
            if (walk && !run.pendingLabel && RunCompiledStatement(cx, position)) {
                outcome = Finished(mask);
                break;
            }
            outcome = GeneralExpressionStatement(run, position, mask, walk);
            break;
        }
    }
    return outcome;
}

// Leaves out RunCompiledStatement, which ExecuteStatements tries first; a compiled call is still
// tried.
uint16_t WalkExpressionStatement(BodyRun& run, TokenNode** position, uint16_t mask) {
    return GeneralExpressionStatement(run, position, mask, true);
}

// Leaves out the compiled return as well. As it is executing, the mask, which matters just for a
// return that is passed over, has no effect.
uint16_t WalkReturnStatement(BodyRun& run, TokenNode** position) {
    return GeneralReturnStatement(run, position, FunctionBodyMask, true);
}
