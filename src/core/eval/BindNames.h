// Binding the names of a script function's body, once, at its first call.
#pragma once

struct FunctionDef;
struct InterpContext;

// Takes the parameter names from the declaration (removing its tokens) and
// rewrites every TOK_NAME of the body in place: a parameter or local name
// becomes TOK_LOCAL, a global or a new global of ":Global Initialization:"
// becomes TOK_VALUE on that variable, any other name with a lower-case letter
// becomes a new local, and a name without one becomes TOK_VALUE on the
// environment variable. A name bound to a caller's local that a nested run
// lends (an Alias entry) holds that variable for as long as the body lives
// (FunctionDef::heldVariables). Marks the function prepared. Fails when an
// environment variable cannot be read (6090 raised) or a variable to hold has
// no room for one more binding (8000 raised); the function stays unprepared
// then.
[[nodiscard]] bool BindNames(FunctionDef* function, InterpContext* cx);
