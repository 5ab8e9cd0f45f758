// Name binding at a function's first call, and the local references it
// produces: the order local, parameter, global, environment; 1404; the hold
// on a caller's local that a nested run lends.
#include "support/EvalTestSupport.h"

#include "base/Memory.h"
#include "core/eval/BindNames.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Scope.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

#include <vector>

namespace {

// Tests build token lists by hand with Define, run BindNames on them directly, and then read back
// what it wrote into the body tokens with Names and ExpectBound. No script text is parsed and no
// function body is run.
class BindNamesTest : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        // "BAD.1=2" is the entry that binding the name BAD fails on. It does no harm to other
        // names: PATH still binds with this entry beside it. The null pointer ends the list.
        const char* entries[] = {"PATH=/bin", "BAD.1=2", nullptr};
        environment = CreateEnvironmentScope(entries);
    }
    // Bound tokens refer to environment variables, so the scope must outlive
    // the functions, which the context frees.
    void ReleaseAfterContext() override { DestroyEnvironmentScope(environment); }

    // Registers a function `name(parameters) { names }` as the tokenizer
    // leaves it; ":Global Initialization:" gets no declaration.
    FunctionDef* Define(const char* name, std::vector<const char*> parameters,
                        std::vector<const char*> names) {
        TokenNode* last = nullptr;
        // Appends one token behind the last one and moves on, so tokens must be added in source
        // order. A null text leaves the operand as NewTokenAfter made it.
        auto add = [&](TokenCode code, const char* text) {
            last = NewTokenAfter(last);
            last->code = code;
            if (text)
                last->operand.text = CopyText(text);
            return last;
        };
        if (name[0] != ':') {
            // Define("f", {"a", "b"}, {"a"}) gives the tokens f( a , b ) { a ; }.
            TokenNode* open = add(TOK_CALL_OPEN, name);
            for (size_t i = 0; i < parameters.size(); ++i) {
                if (i > 0)
                    add(TOK_ARG_COMMA, nullptr);
                add(TOK_NAME, parameters[i]);
            }
            TokenNode* close = add(TOK_CALL_CLOSE, nullptr);
            open->partner = close;
            close->partner = open;
        }
        TokenNode* body = add(TOK_BLOCK_OPEN, nullptr);
        for (const char* text : names) {
            add(TOK_NAME, text);
            add(TOK_SEMICOLON, nullptr);
        }
        TokenNode* end = add(TOK_BLOCK_CLOSE, nullptr);
        // Names stops its walk at the body's partner, so the braces must be linked before the
        // function is used.
        body->partner = end;
        end->partner = body;
        // The function is given its opening brace, not the head of the list; BindNames reaches the
        // declaration by going back from there.
        return RegisterFunction(cx, NewScriptFunction(body), name, true);
    }

    // The bound body tokens, in order.
    static std::vector<TokenNode*> Names(FunctionDef* function) {
        // Define puts one semicolon behind each name, so with those left out, entry i of the
        // result belongs to names[i]. The tokens still belong to the function and must not be used
        // after it is removed.
        std::vector<TokenNode*> tokens;
        for (TokenNode* node = function->bodyOpen->next; node != function->bodyOpen->partner;
             node = node->next) {
            if (node->code != TOK_SEMICOLON)
                tokens.push_back(node);
        }
        return tokens;
    }

    EnvironmentScope* environment = nullptr;
};

// What one token should have become. The code decides which of the other two members is compared;
// the unused one is ignored.
struct Expected {
    TokenCode code;
    // Parameters count down from -1, so the second is -2; other locals count up from 0.
    int32_t slot;    // TOK_LOCAL
    Value* variable; // TOK_VALUE
};

void ExpectBound(const std::vector<TokenNode*>& tokens, const std::vector<Expected>& expected) {
    // Ends only this helper on a mismatch, before the loop could index past the shorter list; the
    // calling test goes on.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i]->code, expected[i].code) << "token " << i;
        if (expected[i].code == TOK_LOCAL)
            EXPECT_EQ(tokens[i]->operand.slot, expected[i].slot) << "token " << i;
        else
            EXPECT_EQ(tokens[i]->operand.value, expected[i].variable) << "token " << i;
    }
}

// Case is ignored for parameters, locals and globals: "B" is parameter b, at -2, and "Glob" is
// glob. The environment is matched with case, so "path" does not find PATH and becomes a new local
// in slot 1, after loc in slot 0.
TEST_F(BindNamesTest, LocalsAndParametersThenGlobalsThenEnvironment) {
    Value* glob = Var("glob");
    FunctionDef* f =
        Define("f", {"a", "b"}, {"a", "B", "loc", "glob", "Glob", "PATH", "path", "loc", "A"});
    ASSERT_TRUE(BindNames(f, cx)) << host.output;
    Value* path = FindLocalVariable(&environment->variables, "PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Describe(path), "\"/bin\"");
    ExpectBound(Names(f), {{TOK_LOCAL, -1, nullptr},
                           {TOK_LOCAL, -2, nullptr},
                           {TOK_LOCAL, 0, nullptr},
                           {TOK_VALUE, 0, glob},
                           {TOK_VALUE, 0, glob},
                           {TOK_VALUE, 0, path},
                           {TOK_LOCAL, 1, nullptr},
                           {TOK_LOCAL, 0, nullptr},
                           {TOK_LOCAL, -1, nullptr}});
    EXPECT_EQ(f->parameterCount, 2);
    // Two parameters, a and b, plus the two locals loc and path; repeated names and other
    // spellings add nothing.
    EXPECT_EQ(f->localNameCount, 4);
    EXPECT_TRUE(f->prepared);
    // The declaration is gone: the list runs straight into the body.
    EXPECT_EQ(PrevSignificant(f->bodyOpen), nullptr);
    EXPECT_GT(path->Bindings(), 0); // so the token never frees it
}

// The order of the three bindings is the point. "shared" is unknown when early is bound, so it
// gets slot 0. Binding the initialization function then creates the global, which late finds. The
// tokens of early are checked last, to show that the new global does not change a binding already
// made.
TEST_F(BindNamesTest, NameThatIsNoGlobalAtFirstCallStaysLocal) {
    FunctionDef* early = Define("early", {}, {"shared"});
    ASSERT_TRUE(BindNames(early, cx));
    FunctionDef* init = Define(GlobalInitializationName, {}, {"shared", "Shared"});
    ASSERT_TRUE(BindNames(init, cx));
    Value* shared = FindVariable(cx->globals, "shared");
    ASSERT_NE(shared, nullptr);
    FunctionDef* late = Define("late", {}, {"shared"});
    ASSERT_TRUE(BindNames(late, cx));

    ExpectBound(Names(early), {{TOK_LOCAL, 0, nullptr}});
    ExpectBound(Names(init), {{TOK_VALUE, 0, shared}, {TOK_VALUE, 0, shared}});
    ExpectBound(Names(late), {{TOK_VALUE, 0, shared}});
}

// BAD is no parameter and no global, so the search reaches the environment, where the entry cannot
// be read. The function stays unprepared and no variable is left behind under that name.
TEST_F(BindNamesTest, UnreadableEnvironmentVariableStopsTheBinding) {
    FunctionDef* f = Define("f", {}, {"BAD"});
    EXPECT_FALSE(BindNames(f, cx));
    EXPECT_FALSE(f->prepared);
    EXPECT_NE(host.output.find("6090: Error parsing Environment Variable \"BAD.1=2\"."),
              std::string::npos);
    EXPECT_EQ(FindLocalVariable(&environment->variables, "BAD"), nullptr);
}

TEST_F(BindNamesTest, MissingParameterRaises1404AtUse) {
    FunctionDef* f = Define("f", {"x", "y"}, {"x", "y", "z"});
    ASSERT_TRUE(BindNames(f, cx));
    Value* argument = Keep(NewIntValue(4));
    InterpContext* first = CreateChildContext(cx, f, nullptr, 1, 0);
    // One argument for two parameters: slot -1 gives back the very value passed, while slot -2 has
    // nothing behind it. The error comes from asking for the slot, not from binding or from making
    // the context, and slot -2 is reported as parameter 2.
    first->locals = NewLocalSlots(1, &argument, 1);
    EXPECT_EQ(LocalSlot(first, -1), argument);
    EXPECT_EQ(LocalSlot(first, -2), nullptr);
    EXPECT_NE(host.output.find("1404: Expected parameter 2 has not been passed to function \"f\"."),
              std::string::npos);

    // A recursive call has locals of its own, each starting undefined.
    Value* local = LocalSlot(first, 0);
    // Gives the outer local a value, so a slot shared by both calls would show up below as
    // something other than undefined.
    Set(local, Lit("1"));
    InterpContext* second = CreateChildContext(first, f, nullptr, 1, 0);
    second->locals = NewLocalSlots(1, &argument, 1);
    Value* inner = LocalSlot(second, 0);
    EXPECT_NE(inner, local);
    EXPECT_EQ(Describe(inner), "undefined");
    // Asking again returns the same variable and adds no binding, which the count of 1 below
    // confirms.
    EXPECT_EQ(LocalSlot(second, 0), inner);
    EXPECT_EQ(inner->Bindings(), 1);
    // The inner context was made as a child of the first, so it goes first.
    DestroyContext(second);
    DestroyContext(first);
}

// A caller's local as a nested run lends it: its slot's binding, and an
// Alias entry in a scope over the globals, which the context sees while the
// test runs.
class LentLocal {
public:
    LentLocal(InterpContext* cx, const char* name) : cx_(cx), variable(NewValue(TypeUndefined, 0)) {
        // Stands for the binding the caller's slot would have. The alias adds none of its own, so
        // the count is 1 until BindNames takes a hold.
        AddBinding(variable);
        scope_ = NewScope(cx->globals);
        AddAlias(scope_, variable, name);
        cx->globals = scope_;
    }
    // Puts the old globals back before the scope goes, so the context never points at a destroyed
    // one. The slot's binding is not dropped here: the tests do that themselves with ReleaseLocal.
    ~LentLocal() {
        cx_->globals = scope_->parent;
        DestroyScope(scope_);
    }

private:
    InterpContext* cx_;
    Scope* scope_;

public:
    Value* variable;
};

TEST_F(BindNamesTest, NameBoundToLentLocalHoldsItOnceUntilTheBodyGoes) {
    // Either the call that owns the variable returns first or the function
    // that holds it goes first; whichever lets go last frees it.
    for (bool ownerFirst : {true, false}) {
        SCOPED_TRACE(ownerFirst ? "owner lets go first" : "holder goes first");
        Value* glob = Var(ownerFirst ? "glob1" : "glob2");
        LentLocal lent(cx, "loc");
        FunctionDef* g = Define("g", {}, {"loc", "glob1", "glob2", "Loc", "loc"});
        ASSERT_TRUE(BindNames(g, cx)) << host.output;
        // The slot's binding and one hold, though the body names the variable three times, as loc,
        // Loc and loc.
        EXPECT_EQ(lent.variable->Bindings(), 2);
        EXPECT_EQ(glob->Bindings(), 1); // a global of the run is its own
        ASSERT_EQ(g->heldVariables.size(), 1u);
        EXPECT_EQ(g->heldVariables[0], lent.variable);

        // Both orders take the count of bindings from 2 to 1 to 0. The first step must free
        // nothing, and the second exactly one value, so the live count ends at before - 1.
        long before = LiveValueCount();
        if (ownerFirst) {
            ReleaseLocal(lent.variable);
            EXPECT_EQ(LiveValueCount(), before);
            EXPECT_EQ(lent.variable->Bindings(), 1);
            RemoveFunction(cx->functions, "g");
        } else {
            RemoveFunction(cx->functions, "g");
            EXPECT_EQ(lent.variable->Bindings(), 1);
            EXPECT_EQ(LiveValueCount(), before);
            ReleaseLocal(lent.variable);
        }
        EXPECT_EQ(LiveValueCount(), before - 1);
    }
}

TEST_F(BindNamesTest, LentLocalWithNoRoomForAHoldFailsWith8000) {
    LentLocal lent(cx, "loc");
    // Fakes a full count, so the hold cannot be added. The failed binding must leave the count and
    // heldVariables as they were, or removing the function would later drop a hold it never got.
    lent.variable->bindingWord = MaxBindings;
    FunctionDef* g = Define("g", {}, {"loc"});
    EXPECT_FALSE(BindNames(g, cx));
    EXPECT_FALSE(g->prepared);
    EXPECT_TRUE(g->heldVariables.empty());
    EXPECT_EQ(lent.variable->Bindings(), MaxBindings);
    EXPECT_NE(host.output.find("8000: Stack space is too low to continue."), std::string::npos);
    // Only the slot's binding really exists, so the count goes back to 1 and the release below can
    // free the variable.
    lent.variable->bindingWord = 1;
    ReleaseLocal(lent.variable);
}

} // namespace
