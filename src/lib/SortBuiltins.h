// qsort and bsearch: sorting and searching script arrays with a script
// comparison function. Their rows are in the general-utilities table.
#pragma once

struct InterpContext;

int BuiltinQsort(InterpContext* cx);
int BuiltinBsearch(InterpContext* cx);
