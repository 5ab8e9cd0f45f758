// The compiler: one left-to-right pass from source text to token lists. It
// links every bracket to its partner, tells the meanings of parentheses,
// commas and colons apart, cuts each function definition out into a list of
// its own and registers it, and registers the code outside functions as the
// newest ":Global Initialization:".
#pragma once

#include <string>

struct InterpContext;

// Compiles a text (`isFile` false) or the file named by `source` (true; it is
// replaced by the full path under which the file was found). Functions
// completed before an error stay registered, and ":Global Initialization:"
// is registered even after one. Returns false after a compile error.
bool CompileSource(InterpContext* cx, std::string* source, bool isFile);

// Deepest nesting of definitions replaced inside replacements.
constexpr int MaxReplacementDepth = 64;
