// A builtin call's own arguments from one index on, as the format engines
// take their values: the output engine's checks become the argument checks,
// scan targets are taken as they are.
#pragma once

#include "core/api/Builtin.h"
#include "lib/FormatJob.h"

class CallArguments final : public ArgumentSource {
public:
    explicit CallArguments(uint32_t first) : first_(first) {}

    Value* NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) override {
        uint32_t at = first_ + index;
        switch (need) {
        case FormatNeed::Numeric: return CheckedArg(cx, at, ArgCheck::Numeric);
        case FormatNeed::String: return CheckedArg(cx, at, ArgCheck::String);
        case FormatNeed::Target: return Arg(cx, at);
        }
        return nullptr;
    }

private:
    uint32_t first_;
};
