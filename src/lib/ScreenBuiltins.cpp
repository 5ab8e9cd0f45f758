/*
 * Gives scripts access to the host's screen and keyboard through the calls of HostCalls.h. A
 * builtin reads its arguments from the context, calls the host and leaves its result in the
 * context; the C++ return value is 0 on success and failure alike. Size and cursor calls both set
 * first and then answer with a { col, row } structure, so a call without arguments is a plain
 * query.
 */
#include "lib/ScreenBuiltins.h"

#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/HostCalls.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

namespace {

// A new structure { col, row }.
void ReturnPosition(InterpContext* cx, int32_t column, int32_t row) {
    Value* position = NewValue(TypeStructure, 0);
    WriteScalar(FindMember(position, "col", true, TypeInteger, 0), &column, TypeInteger);
    WriteScalar(FindMember(position, "row", true, TypeInteger, 0), &row, TypeInteger);
    ReturnValue(cx, position, ResultKind::New);
}

} // namespace

// Only a host whose screen can change size takes arguments: the size, and
// then the lines kept for scrolling back.
int BuiltinScreenSize(InterpContext* cx) {
    uint32_t count = ArgCount(cx);
    if (count > (cx->screen->CanResizeScreen() ? 3u : 0u)) {
        RaiseIfNormal(cx, ErrorNumber::InvalidParameterCount, static_cast<int>(count),
                      cx->function->name);
        return 0;
    }
    if (count >= 1) {
        int32_t columns, rows;
        if (!IntegerArg(cx, 0, &columns) || !Arg(cx, 1) || !IntegerArg(cx, 1, &rows))
            return 0;
        // Zero and negative sizes become 1, so (0, -5) asks for a 1 by 1 screen.
        SetScreenSize(cx, columns < 1 ? 1 : columns, rows < 1 ? 1 : rows);
        int32_t lines;
        if (count == 3) {
            if (!IntegerArg(cx, 2, &lines))
                return 0;
            SetScrollback(cx, lines);
        }
    }
    // Asked afresh after any change, so the script sees the size the host reports, not the one it
    // requested.
    int32_t columns = 0, rows = 0;
    GetScreenSize(cx, &columns, &rows);
    ReturnPosition(cx, columns, rows);
    return 0;
}

int BuiltinScreenCursor(InterpContext* cx) {
    int32_t column = 0, row = 0;
    // The current position fills in for missing arguments: with a column alone, the cursor stays
    // in its row.
    GetCursor(cx, &column, &row);
    if (ArgCount(cx) >= 1) {
        if (!IntegerArg(cx, 0, &column) || (ArgCount(cx) == 2 && !IntegerArg(cx, 1, &row)))
            return 0;
        int32_t columns = 0, rows = 0;
        GetScreenSize(cx, &columns, &rows);
        // Compared as unsigned numbers, so a negative position is the last one.
        if (columns > 0 && static_cast<uint32_t>(column) >= static_cast<uint32_t>(columns))
            column = columns - 1;
        if (rows > 0 && static_cast<uint32_t>(row) >= static_cast<uint32_t>(rows))
            row = rows - 1;
        SetCursor(cx, column, row);
    }
    ReturnPosition(cx, column, row);
    return 0;
}

int BuiltinScreenClear(InterpContext* cx) {
    ClearScreen(cx);
    return 0;
}

int BuiltinScreenHandle(InterpContext* cx) {
    ReturnInt(cx, static_cast<int32_t>(GetScreenHandle(cx)));
    return 0;
}

int BuiltinGetch(InterpContext* cx) {
    ReturnInt(cx, ReadKey(cx));
    return 0;
}

int BuiltinGetche(InterpContext* cx) {
    ReturnInt(cx, ReadKeyEcho(cx));
    return 0;
}

int BuiltinKbhit(InterpContext* cx) {
    ReturnInt(cx, PeekKey(cx));
    return 0;
}
