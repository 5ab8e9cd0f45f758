// Preprocessor definitions: names that stand for replacement text. Tables
// are layered like the contexts that own them; a lookup walks this table and
// then each parent, and letter case is ignored.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

struct DefineTable {
    struct Entry {
        std::string name; // as written
        std::string text;
    };
    // Keyed by the folded name: at most one entry per name in one table, so
    // "newest first" needs no order here.
    std::unordered_map<std::string, Entry> entries;
    DefineTable* parent = nullptr;
};

DefineTable* NewDefineTable(DefineTable* parent);
void DestroyDefineTable(DefineTable* table);

// Replaces an entry of the same name in this table only.
void AddDefinition(DefineTable* table, const char* name, size_t nameLength, const char* text,
                   size_t textLength);

// The replacement text of the first match in this table or a parent, or null.
const char* LookUpDefinition(const DefineTable* table, const char* name, size_t nameLength);
const char* LookUpDefinition(const DefineTable* table, const char* name);
