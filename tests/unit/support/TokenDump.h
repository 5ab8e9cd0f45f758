// A readable dump of a token list for tests: one word per node, markers
// included, e.g. "{ FILE LINE:1 NAME:x = VALUE:3 ; }" (a line carried by the
// tokens shows as a marker before the first token of the line).
#pragma once

#include <string>

struct TokenNode;

std::string DumpTokens(const TokenNode* first, bool withMarkers = false);
