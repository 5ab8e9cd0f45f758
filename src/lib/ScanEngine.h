// The input engine of the scanf family: walks a C scan format, prepares each
// target variable (retyping it when the conversion needs another type) and a
// native slot or buffer for it, scans the input, and stores the results back.
#pragma once

#include "lib/FormatJob.h"
#include "lib/ScanInput.h"

// Without a width, "%s" and "%[" read at most this many characters.
constexpr uint32_t DefaultScanWidth = 1000;

// The format walk. Takes every target (unchecked) as its conversion is
// reached and retypes it at once, so a target before a failing conversion
// has already changed. Raises 5104 for a width of 0, 5105 for a scan set
// without "]", 5106 for an unknown conversion character (a format that ends
// right after "%" names the "%"), 1609 or 1610 for a target that cannot be
// retyped, and whatever the argument source raises.
[[nodiscard]] bool WalkScanFormat(InterpContext* cx, FormatJob* job);

// Scans `input` with the walked job's rewritten format, as the C standard's
// fscanf does (one character of push-back), filling the items in order.
// Returns the number of items filled, or -1 (EOF) when input ended before the
// first conversion completed.
int32_t ScanWalkedJob(FormatJob* job, ScanInput* input);

// Stores the first `count` items into their targets, converted to the
// targets' data types; buffers are written from element 0 on.
void StoreScannedItems(FormatJob* job, int32_t count);

// All three steps. `*result` is the scan's count (or -1); on failure nothing
// has been read.
[[nodiscard]] bool ScanFormatted(InterpContext* cx, const char* format, ArgumentSource* source,
                                 ScanInput* input, int32_t* result);
