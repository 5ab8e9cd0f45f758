/*
 * Keeps preprocessor definitions under case-folded keys; adding and looking up fold names the same
 * way, so they agree whatever the letter case.
 */
#include "core/frontend/DefineTable.h"

#include "base/Text.h"

#include <cstring>

namespace {

std::string FoldedKey(const char* name, size_t length) {
    std::string key(name, length);
    for (char& c : key)
        c = FoldCase(c);
    return key;
}

} // namespace

DefineTable* NewDefineTable(DefineTable* parent) {
    auto* table = new DefineTable;
    // The parent is linked, not owned: destroying this table leaves it alone, and it must outlive
    // lookups made from here.
    table->parent = parent;
    return table;
}

void DestroyDefineTable(DefineTable* table) { delete table; }

void AddDefinition(DefineTable* table, const char* name, size_t nameLength, const char* text,
                   size_t textLength) {
    table->entries[FoldedKey(name, nameLength)] =
        DefineTable::Entry{std::string(name, nameLength), std::string(text, textLength)};
}

const char* LookUpDefinition(const DefineTable* table, const char* name, size_t nameLength) {
    std::string key = FoldedKey(name, nameLength);
    for (; table; table = table->parent) {
        auto found = table->entries.find(key);
        // The text still belongs to the entry, so the pointer is good only until the entry is
        // replaced or its table destroyed.
        if (found != table->entries.end())
            return found->second.text.c_str();
    }
    return nullptr;
}

const char* LookUpDefinition(const DefineTable* table, const char* name) {
    return LookUpDefinition(table, name, std::strlen(name));
}
