// The shapes that the evaluator records in a token (TokenNode::shape) the
// first time it runs the tokens from there on: which of its short cuts the
// tokens can take, so that later runs skip the look at the tokens and only
// check the values. Tokens do not change once a body has run (a call that
// gets resolved, a sign made binary, never touch what a shape looks at), so
// a shape stays true. Statement and condition shapes lie in ranges of their
// own; a value from the other range counts as not decided yet.
#pragma once

#include <cstdint>

enum StatementShape : uint8_t {
    ShapeStatementGeneral = 1, // never plain: Evaluate runs it
    ShapeStatementSetCall,     // v = f(...); and the other assignments of a call's value
    ShapeStatementCall,        // f(...);
    LastEvaluatedShape = ShapeStatementCall, // the general statement runs the shapes up to here
    ShapeStatementOther,      // starts with a variable: PlainStatement decides each time
    ShapeStatementStep,       // v++; v--;
    ShapeStatementSet,        // v = a; v += a; v -= a;
    ShapeStatementSetPair,    // the same with a op b on the right
    ShapeStatementSetElement, // the same with a[i] on the right
    ShapeStatementElementSet, // v[i] = a; v[i] += a; v[i] -= a;
    ShapeStatementMemberStep, // v.m++; v[i].m--; ...
    ShapeStatementMemberSet,  // v.m op= ...; v[i].m op= ...; with op= as in Set
    LastStatementShape = ShapeStatementMemberSet,
};

enum ConditionShape : uint8_t {
    ShapeConditionOther = 16, // PlainComparison and PlainTruth decide each time
    ShapeConditionCompare,    // a < b and the other comparisons of two plain operands
    ShapeConditionTruth,      // v, !v, v[i], !v[i] with plain v and i (PlainTruth's case)
    FirstConditionShape = ShapeConditionOther,
    LastConditionShape = ShapeConditionTruth,
};
