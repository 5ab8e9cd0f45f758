// The format walk and the store-back of the scanf family's input engine.
//
// The walk copies the script's format into the form the scanner reads:
// integer and float conversions get an "l" (a 32-bit integer slot, a double
// slot), and "%s" and "%[" without a width get the width 1000, so no
// conversion can read more than its buffer holds. Each target is made ready
// for its conversion as the walk reaches it; after the scan the filled items
// are written back in order. The scanning itself is in ScanRunner.cpp.
#include "lib/ScanEngine.h"

#include "base/Text.h"
#include "core/eval/InterpContext.h"

#include "core/eval/Errors.h"
#include "core/eval/Value.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Widths past what an int32 counts are as good as unlimited; the scanner
// reads the same digits with the same cap.
constexpr uint32_t WidthCap = INT32_MAX;

void AddItem(FormatJob* job, Value* target, ItemKind kind, uint32_t size) {
    FormatItem& item = job->items.emplace_back();
    item.value = target;
    item.storeBack = true;
    item.kind = kind;
    item.size = size;
}

// Keeps what `target` was before the walk retypes it, once per target.
void SaveOriginal(InterpContext* cx, FormatJob* job, Value* target) {
    for (const auto& [saved, copy] : job->originals)
        if (saved == target)
            return;
    Value* copy = nullptr;
    if (TypeOf(target) != TypeUndefined) {
        copy = NewValue(TypeUndefined, 0);
        if (!Assign(copy, cx, target)) {
            ReleaseValue(copy);
            cx->runState = RunState::Normal;
            return;
        }
    }
    job->originals.emplace_back(target, copy);
}

// A numeric scalar keeps its type (the value is converted when stored);
// anything else becomes a scalar of `type`.
bool MakeNumeric(InterpContext* cx, FormatJob* job, Value* target, uint8_t type) {
    if (IsNumericScalar(target))
        return true;
    SaveOriginal(cx, job, target);
    return Retype(target, cx, type, 0);
}

bool MakeByteArray(InterpContext* cx, FormatJob* job, Value* target) {
    if (TypeOf(target) != TypeByte || DimensionsLeft(target) != 1)
        SaveOriginal(cx, job, target);
    return Retype(target, cx, TypeByte, 1);
}

// Input ended before the first conversion: every target goes back to what
// it was, newest retype first.
void RestoreOriginals(InterpContext* cx, FormatJob* job) {
    for (auto it = job->originals.rbegin(); it != job->originals.rend(); ++it) {
        if (it->second) {
            if (!Assign(it->first, cx, it->second))
                cx->runState = RunState::Normal;
        } else {
            Undefine(it->first);
        }
    }
}

void ReleaseOriginals(FormatJob* job) {
    for (auto& [target, copy] : job->originals)
        if (copy)
            ReleaseValue(copy);
    job->originals.clear();
}

// "%s" and "%[": the target becomes a marked string with a buffer of the
// width, or of the default width, which the copy then names explicitly.
bool AddStringTarget(InterpContext* cx, FormatJob* job, Value* target, bool hasWidth,
                     uint32_t width) {
    if (!hasWidth)
        job->rewritten += std::to_string(DefaultScanWidth);
    if (!MakeByteArray(cx, job, target))
        return false;
    MarkString(target);
    AddItem(job, target, ItemKind::StringBuffer, hasWidth ? width : DefaultScanWidth);
    return true;
}

// One conversion from its "%" on; `p` ends after the conversion.
bool WalkConversion(InterpContext* cx, FormatJob* job, const char*& p) {
    std::string& out = job->rewritten;
    const char* percent = p;
    out += *p++;
    if (*p == '%') {
        out += *p++;
        return true;
    }
    bool suppressed = *p == '*';
    Value* target = nullptr;
    if (suppressed) {
        out += *p++;
    } else {
        target = job->source->NextArgument(cx, job->nextIndex, FormatNeed::Target);
        if (!target)
            return false;
        ++job->nextIndex;
    }
    bool hasWidth = false;
    uint32_t width = 0;
    while (IsDigit(*p)) {
        hasWidth = true;
        width = width > WidthCap / 10 ? WidthCap : width * 10 + (*p - '0');
        out += *p++;
    }
    if (hasWidth && width == 0)
        return RaiseError(cx, ErrorNumber::ZeroWidth);
    char conversion = *p;
    switch (Lower(conversion)) {
    case '[': {
        const char* close = strchr(p + 1, ']');
        if (!close)
            return RaiseError(cx, ErrorNumber::ScanBracketMissing);
        if (!suppressed && !AddStringTarget(cx, job, target, hasWidth, width))
            return false;
        out.append(p, close + 1);
        p = close + 1;
        return true;
    }
    case 's':
        if (!suppressed && !AddStringTarget(cx, job, target, hasWidth, width))
            return false;
        break;
    case 'c':
        if (suppressed)
            break;
        if (hasWidth) {
            if (!MakeByteArray(cx, job, target))
                return false;
            AddItem(job, target, ItemKind::CharacterBuffer, width);
        } else {
            if (!MakeNumeric(cx, job, target, TypeByte))
                return false;
            AddItem(job, target, ItemKind::Char, 0);
        }
        break;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
        out += 'l';
        if (suppressed)
            break;
        if (!MakeNumeric(cx, job, target, TypeInteger))
            return false;
        AddItem(job, target, ItemKind::Long, 0);
        break;
    case 'e':
    case 'f':
    case 'g':
        out += 'l';
        if (suppressed)
            break;
        if (!MakeNumeric(cx, job, target, TypeFloat))
            return false;
        AddItem(job, target, ItemKind::Double, 0);
        break;
    default:
        // A format that stops right after "%" (or its width) has no
        // character to name; the "%" stands for it.
        return RaiseError(cx, ErrorNumber::UnknownScanfType, conversion ? conversion : *percent);
    }
    out += *p++;
    return true;
}

} // namespace

bool WalkScanFormat(InterpContext* cx, FormatJob* job) {
    job->rewritten.reserve(job->sourceFormat.size() * 2 + 1);
    const char* p = job->sourceFormat.c_str();
    while (*p) {
        if (*p != '%') {
            job->rewritten += *p++;
            continue;
        }
        if (!WalkConversion(cx, job, p))
            return false;
    }
    return true;
}

void StoreScannedItems(FormatJob* job, int32_t count) {
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(job->items.size()); ++i) {
        FormatItem& item = job->items[i];
        switch (item.kind) {
        case ItemKind::Char: WriteScalar(item.value, &item.data.byte, TypeByte); break;
        case ItemKind::Long: WriteScalar(item.value, &item.data.whole, TypeInteger); break;
        case ItemKind::Double: WriteScalar(item.value, &item.data.real, TypeFloat); break;
        case ItemKind::StringBuffer:
            // The buffer holds the characters and their zero.
        case ItemKind::CharacterBuffer:
            WriteBytes(item.value, item.buffer.data(), 0, item.buffer.size());
            break;
        default: break;
        }
    }
}

bool ScanFormatted(InterpContext* cx, const char* format, ArgumentSource* source, ScanInput* input,
                   int32_t* result) {
    FormatJob job(format, source);
    if (!WalkScanFormat(cx, &job)) {
        ReleaseOriginals(&job);
        return false;
    }
    *result = ScanWalkedJob(&job, input);
    if (*result < 0)
        RestoreOriginals(cx, &job);
    else
        StoreScannedItems(&job, *result);
    ReleaseOriginals(&job);
    return true;
}
