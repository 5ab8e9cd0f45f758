// Member names, one copy per spelling: the members of the structures of one
// array all carry the same few names, and each entry points at the shared
// text instead of holding a copy. Copies are counted; the last release
// frees the text.
#pragma once

// The shared copy of `name` (compared byte for byte: a member keeps its
// name as first written), counted once more.
char* ShareMemberName(const char* name);
// Gives back one count of a name from ShareMemberName.
void ReleaseMemberName(char* name);
// Distinct names alive, for leak checks.
long LiveMemberNameCount();
