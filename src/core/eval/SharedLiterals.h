// Number literals of one compile that share one block per value: a source
// writes the same few numbers (0, 1, 100) again and again, and a literal
// is never written in place (it is no Lvalue, an argument gets a copy, and
// an operator reuses only storage that no one else holds, which a block
// held by several literals never is). Each literal keeps a handle of its
// own, so that deleting its token releases what it holds, as before.
#pragma once

#include <cstdint>
#include <unordered_map>

struct DataBlock;
struct Value;

class SharedLiterals {
public:
    SharedLiterals() = default;
    SharedLiterals(const SharedLiterals&) = delete;
    SharedLiterals& operator=(const SharedLiterals&) = delete;
    // Drops the references the table holds; the literals keep theirs.
    ~SharedLiterals();

    // Gives a new literal that is an integer or float scalar the block of
    // an earlier one of the same type and value; anything else is left as
    // it is.
    void Share(Value* literal);

private:
    std::unordered_map<uint64_t, DataBlock*> integers_;
    std::unordered_map<uint64_t, DataBlock*> floats_;
};
