// The output engine of the printf family: walks a C format, takes each
// conversion's value from an argument source and formats it with the C
// library's snprintf on the native type the conversion expects.
#pragma once

#include "lib/FormatJob.h"

#include <string>

// The format walk. Fills the job's rewritten format and items, taking and
// checking every value. Raises 5103 for an unknown conversion character (the
// length modifiers h, l and L, and p, n and F among them; a format that ends
// right after "%" names the "%"), and whatever the argument source raises.
[[nodiscard]] bool WalkOutputFormat(InterpContext* cx, FormatJob* job);

// Formats a walked job, appending to `out`, which grows as far as needed.
// Returns the number of characters appended (a "%c" of 0 appends a zero
// byte, so the text may hold zeros).
size_t FormatWalkedJob(const FormatJob& job, std::string* out);

// The whole engine: a format without "*" is walked and formatted in one
// pass, any other takes the two steps above; either way the same text, and
// on failure nothing is appended.
[[nodiscard]] bool FormatOutput(InterpContext* cx, const char* format, ArgumentSource* source,
                                std::string* out);

// What sprintf and vsprintf do with the text: the target becomes a marked
// one-dimensional byte array holding the text and its zero from element 0
// on; elements it already had beyond the zero keep their contents. Raises
// 1609 or 1610 when the target cannot become a byte array.
[[nodiscard]] bool StoreFormattedText(InterpContext* cx, Value* target, const std::string& text);
