// The output engine of the printf family.
//
// Scripts pass untyped values, the C library wants typed arguments. The walk
// copies the format, takes one value per conversion (and per "*"), reads it
// as the native type the conversion needs and records where the conversion
// ends in the copy. Formatting then hands the copy to snprintf one
// conversion at a time, each piece carrying the literal text before it, with
// exactly the arguments that piece names. Integers are 32 bits on every
// platform, so the integer conversions are given int32_t or uint32_t without
// a length modifier: "%x" of -1 is ffffffff whatever the width of long.
// Formats without "*" need no items: they are formatted as they are
// walked (see "One pass" below).
#include "lib/PrintEngine.h"
#include "base/Text.h"

#include "core/eval/Errors.h"
#include "core/eval/Value.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

static_assert(sizeof(int) == 4, "the integer conversions pass int32_t as int");

namespace {

bool IsFlag(char c) { return c == '+' || c == '-' || c == ' ' || c == '#'; }

// Takes the next value for the job and adds its item.
FormatItem* TakeItem(InterpContext* cx, FormatJob* job, FormatNeed need, ItemKind kind) {
    Value* value = job->source->NextArgument(cx, job->nextIndex, need);
    if (!value)
        return nullptr;
    ++job->nextIndex;
    FormatItem& item = job->items.emplace_back();
    item.value = value;
    item.kind = kind;
    switch (kind) {
    case ItemKind::Int:
    case ItemKind::Long: item.data.whole = ScalarAsInteger(value); break;
    case ItemKind::Char:
        // The low 8 bits of the number; a float is truncated first.
        item.data.byte = static_cast<uint8_t>(ScalarAsInteger(value));
        break;
    case ItemKind::Double: item.data.real = ScalarAsFloat(value); break;
    default:
        // String pointers are resolved when formatting: later checks may
        // still mark and extend other arrays.
        break;
    }
    return &item;
}

// Width or precision: a "*" takes an int item, otherwise digits are copied.
bool WalkNumber(InterpContext* cx, FormatJob* job, const char*& p) {
    if (*p == '*') {
        if (!TakeItem(cx, job, FormatNeed::Numeric, ItemKind::Int))
            return false;
        job->rewritten += *p++;
        return true;
    }
    while (IsDigit(*p))
        job->rewritten += *p++;
    return true;
}

// One conversion from its "%" on; `p` ends after the conversion character.
bool WalkConversion(InterpContext* cx, FormatJob* job, const char*& p) {
    const char* percent = p;
    job->rewritten += *p++;
    if (*p == '%') {
        job->rewritten += *p++;
        return true;
    }
    while (IsFlag(*p))
        job->rewritten += *p++;
    if (!WalkNumber(cx, job, p))
        return false;
    if (*p == '.') {
        job->rewritten += *p++;
        if (!WalkNumber(cx, job, p))
            return false;
    }
    char conversion = *p;
    FormatItem* item = nullptr;
    switch (conversion) {
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G': item = TakeItem(cx, job, FormatNeed::Numeric, ItemKind::Double); break;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': item = TakeItem(cx, job, FormatNeed::Numeric, ItemKind::Long); break;
    case 'c': item = TakeItem(cx, job, FormatNeed::Numeric, ItemKind::Char); break;
    case 's': item = TakeItem(cx, job, FormatNeed::String, ItemKind::StringPointer); break;
    default:
        // A format that stops right after "%" (or its flags and width) has
        // no character to name; the "%" stands for it.
        return RaiseError(cx, ErrorNumber::UnknownPrintfType, conversion ? conversion : *percent);
    }
    if (!item)
        return false;
    job->rewritten += *p++;
    item->formatEnd = job->rewritten.size();
    return true;
}

// The widest field and the longest precision a conversion may ask for.
// Beyond them a conversion is refused, as the C library refuses one whose
// width an int cannot count: some C libraries exhaust the machine stack on
// widths of a few tens of millions instead of failing.
constexpr int64_t MaxFieldSize = 1000000;

// Reads a field of digits (saturating) or takes the next "*" value.
int64_t FieldSize(const char** p, const int32_t* stars, int starCount, int* nextStar) {
    if (**p == '*') {
        ++*p;
        return *nextStar < starCount ? stars[(*nextStar)++] : 0;
    }
    int64_t size = 0;
    for (; IsDigit(**p); ++*p)
        size = size > MaxFieldSize ? size : size * 10 + (**p - '0');
    return size;
}

// Whether the width and precision of the piece's conversion (the "%" that
// is not part of a "%%") are within MaxFieldSize.
bool FieldsWithinLimit(const char* piece, const int32_t* stars, int starCount) {
    const char* p = piece;
    while ((p = std::strchr(p, '%')) && p[1] == '%')
        p += 2;
    if (!p)
        return true;
    ++p;
    while (IsFlag(*p) || *p == '0')
        ++p;
    int nextStar = 0;
    int64_t width = FieldSize(&p, stars, starCount, &nextStar);
    if (width > MaxFieldSize || width < -MaxFieldSize)
        return false;
    if (*p != '.')
        return true;
    ++p;
    return FieldSize(&p, stars, starCount, &nextStar) <= MaxFieldSize;
}

// snprintf of one piece, appended to `out` however long it is. A piece the
// C library refuses (a width beyond what an int can count) appends nothing.
template <typename... Args> size_t AppendPiece(std::string* out, const char* piece, Args... args) {
    char small[256];
    int length = snprintf(small, sizeof small, piece, args...);
    if (length < 0)
        return 0;
    if (static_cast<size_t>(length) < sizeof small) {
        out->append(small, length);
        return length;
    }
    size_t start = out->size();
    out->resize(start + length + 1);
    snprintf(out->data() + start, length + 1, piece, args...);
    out->resize(start + length);
    return length;
}

// The piece with its "*" values in front of the conversion's own value.
template <typename T>
size_t AppendWithStars(std::string* out, const char* piece, const int32_t* stars, int starCount,
                       T value) {
    if (!FieldsWithinLimit(piece, stars, starCount))
        return 0;
    switch (starCount) {
    case 0: return AppendPiece(out, piece, value);
    case 1: return AppendPiece(out, piece, stars[0], value);
    default: return AppendPiece(out, piece, stars[0], stars[1], value);
    }
}

size_t AppendItem(std::string* out, const char* piece, const FormatItem& item, const int32_t* stars,
                  int starCount) {
    switch (item.kind) {
    case ItemKind::Double: return AppendWithStars(out, piece, stars, starCount, item.data.real);
    case ItemKind::Char:
        return AppendWithStars(out, piece, stars, starCount, static_cast<int>(item.data.byte));
    case ItemKind::StringPointer: {
        auto* text = static_cast<const char*>(ElementAddress(item.value, 0));
        return AppendWithStars(out, piece, stars, starCount, text ? text : "");
    }
    default: {
        // The conversion character is the piece's last; o, u, x and X print
        // the 32-bit pattern of the number.
        char conversion = piece[strlen(piece) - 1];
        if (conversion == 'd' || conversion == 'i')
            return AppendWithStars(out, piece, stars, starCount, item.data.whole);
        return AppendWithStars(out, piece, stars, starCount,
                               static_cast<uint32_t>(item.data.whole));
    }
    }
}

// --- One pass -----------------------------------------------------------------
//
// Most formats have no "*" ("%d,", "%s=%5.2f\n"). For those the walk and the
// formatting are one pass: each value is taken, checked and read at the
// point the walk would take it, and its conversion formatted at once, a bare
// integer, character or string conversion without the C library. The text
// of a "%s" is copied as soon as its value is taken; the checks of later
// values can only mark or extend arrays, never change the characters before
// a zero. Formats with "*" values or a conversion the walk rejects go the
// two-step way.

// The walk's grammar of one conversion after its "%": flags, width digits,
// "." and precision digits, the conversion character. Null when it holds a
// "*" or ends in a character the walk does not take.
const char* OnePassConversionEnd(const char* p) {
    while (IsFlag(*p))
        ++p;
    while (IsDigit(*p))
        ++p;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p;
    }
    switch (*p) {
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G':
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 's': return p;
    default: return nullptr;
    }
}

// The conversions written bare that are formatted without the C library,
// and "%%": a table, as the test runs once per "%" of every call.
constexpr auto BareTable = [] {
    struct Table {
        bool bare[256] = {};
    } table;
    for (unsigned char c : std::string_view("diouxXcs%"))
        table.bare[c] = true;
    return table;
}();

bool IsBare(char c) { return BareTable.bare[static_cast<unsigned char>(c)]; }

// The next "%" from `p` on, or the terminating zero. Formats are short: a
// byte loop costs less than a library call for them.
const char* NextPercent(const char* p) {
    while (*p && *p != '%')
        ++p;
    return p;
}

// Whether the format goes in one pass; `*length` gets its length then.
bool IsOnePassFormat(const char* format, size_t* length) {
    const char* p = NextPercent(format);
    while (*p) {
        if (IsBare(p[1])) {
            p = NextPercent(p + 2);
            continue;
        }
        const char* conversion = OnePassConversionEnd(p + 1);
        if (!conversion)
            return false;
        p = NextPercent(conversion + 1);
    }
    *length = size_t(p - format);
    return true;
}

// Collects the text of one call on the stack and hands it to the string in
// large pieces: appending byte by byte to a std::string costs a call each.
class TextSink {
public:
    explicit TextSink(std::string* out) : out_(out) {}
    void Put(char c) {
        if (used_ == sizeof buffer_)
            Flush();
        buffer_[used_++] = c;
    }
    void Put(const char* text, size_t count) {
        if (count > sizeof buffer_ - used_) {
            Flush();
            if (count > sizeof buffer_) {
                out_->append(text, count);
                return;
            }
        }
        std::memcpy(buffer_ + used_, text, count);
        used_ += count;
    }
    void Flush() {
        out_->append(buffer_, used_);
        used_ = 0;
    }
    size_t Size() const { return out_->size() + used_; }
    // Drops everything put after `size`.
    void CutTo(size_t size) {
        if (size >= out_->size()) {
            used_ = size - out_->size();
        } else {
            out_->resize(size);
            used_ = 0;
        }
    }
    // snprintf of one conversion, however long; false when the C library
    // refuses it (a width beyond what an int can count).
    template <typename T> bool PutFormatted(const char* piece, T value) {
        char small[256];
        int length = snprintf(small, sizeof small, piece, value);
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < sizeof small) {
            Put(small, size_t(length));
            return true;
        }
        Flush();
        size_t start = out_->size();
        out_->resize(start + size_t(length) + 1);
        snprintf(out_->data() + start, size_t(length) + 1, piece, value);
        out_->resize(start + size_t(length));
        return true;
    }

private:
    std::string* out_;
    char buffer_[256];
    size_t used_ = 0;
};

void PutUnsigned(TextSink& sink, uint32_t number, uint32_t base, const char* digits) {
    char text[12];
    char* end = text + sizeof text;
    char* at = end;
    do {
        *--at = digits[number % base];
        number /= base;
    } while (number);
    sink.Put(at, size_t(end - at));
}

// Decimal digits two at a time: the common conversion, and a division by a
// constant is cheaper than by a variable base.
void PutDecimal(TextSink& sink, uint32_t number) {
    static const char pairs[] = "00010203040506070809101112131415161718192021222324"
                                "25262728293031323334353637383940414243444546474849"
                                "50515253545556575859606162636465666768697071727374"
                                "75767778798081828384858687888990919293949596979899";
    char text[12];
    char* end = text + sizeof text;
    char* at = end;
    while (number >= 100) {
        uint32_t pair = number % 100;
        number /= 100;
        at -= 2;
        std::memcpy(at, pairs + 2 * pair, 2);
    }
    if (number >= 10) {
        at -= 2;
        std::memcpy(at, pairs + 2 * number, 2);
    } else {
        *--at = static_cast<char>('0' + number);
    }
    sink.Put(at, size_t(end - at));
}

// A conversion with nothing between its "%" and its character.
void PutBare(TextSink& sink, char conversion, Value* value) {
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    if (conversion == 's') {
        auto* text = static_cast<const char*>(ElementAddress(value, 0));
        if (text)
            sink.Put(text, std::strlen(text));
        return;
    }
    int32_t number = ScalarAsInteger(value);
    switch (conversion) {
    case 'c':
        // The low 8 bits, a zero byte included.
        sink.Put(static_cast<char>(static_cast<uint8_t>(number)));
        break;
    case 'o': PutUnsigned(sink, static_cast<uint32_t>(number), 8, lower); break;
    case 'u': PutDecimal(sink, static_cast<uint32_t>(number)); break;
    case 'x': PutUnsigned(sink, static_cast<uint32_t>(number), 16, lower); break;
    case 'X': PutUnsigned(sink, static_cast<uint32_t>(number), 16, upper); break;
    default:
        // d and i; the magnitude of INT32_MIN still fits the unsigned type.
        if (number < 0)
            sink.Put('-');
        PutDecimal(sink,
                   number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number));
        break;
    }
}

// Any other conversion through the C library, with the value as the native
// type the two-step path gives it.
bool PutWithLibrary(TextSink& sink, const char* piece, char conversion, Value* value) {
    if (!FieldsWithinLimit(piece, nullptr, 0))
        return false;
    switch (conversion) {
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G': return sink.PutFormatted(piece, ScalarAsFloat(value));
    case 'c':
        return sink.PutFormatted(piece,
                                 static_cast<int>(static_cast<uint8_t>(ScalarAsInteger(value))));
    case 's': {
        auto* text = static_cast<const char*>(ElementAddress(value, 0));
        return sink.PutFormatted(piece, text ? text : "");
    }
    case 'd':
    case 'i': return sink.PutFormatted(piece, ScalarAsInteger(value));
    default: return sink.PutFormatted(piece, static_cast<uint32_t>(ScalarAsInteger(value)));
    }
}

// Whether the element a "%s" value refers to is stored. The two-step path
// makes its array store it only after every value has passed its check, so
// a value that is not is left to that path (rare: a handle kept beyond a
// SetArraySpan).
bool TextIsStored(Value* value) {
    const DataBlock* block = value->block;
    if (!value->IsElement() && block->dimensions == 1) {
        int64_t at = int64_t(value->position) - block->firstIndex;
        return at >= 0 && at < int64_t(block->length);
    }
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    return minimum <= 0 && maximum >= 0;
}

enum class OnePass { Done, Failed, TakeTwoSteps };

OnePass FormatInOnePass(InterpContext* cx, const char* format, size_t length,
                        ArgumentSource* source, std::string* out) {
    // Our own copy, as the job keeps one: taking a value may move the
    // storage the format lives in. On the stack when it is short.
    char small[128];
    std::string large;
    const char* copy = small;
    if (length < sizeof small) {
        std::memcpy(small, format, length + 1);
    } else {
        large.assign(format, length);
        copy = large.c_str();
    }
    const char* end = copy + length;
    size_t start = out->size();
    TextSink sink(out);
    // Where the text of the current piece began: the two-step path prints
    // the literal text before a conversion together with it, so a refused
    // conversion takes that text along.
    size_t pieceStart = start;
    uint32_t next = 0;
    const char* p = copy;
    for (const char* percent = NextPercent(p); *percent; percent = NextPercent(p)) {
        sink.Put(p, size_t(percent - p));
        if (percent[1] == '%') {
            sink.Put('%');
            p = percent + 2;
            continue;
        }
        bool bare = IsBare(percent[1]);
        const char* conversion = bare ? percent + 1 : OnePassConversionEnd(percent + 1);
        p = conversion + 1;
        FormatNeed need = *conversion == 's' ? FormatNeed::String : FormatNeed::Numeric;
        Value* value = source->NextArgument(cx, next, need);
        if (!value) {
            out->resize(start); // the text flushed so far goes too
            return OnePass::Failed;
        }
        if (need == FormatNeed::String && !TextIsStored(value)) {
            // Taking the values again repeats only what has been done.
            out->resize(start);
            return OnePass::TakeTwoSteps;
        }
        ++next;
        if (bare) {
            PutBare(sink, *conversion, value);
            pieceStart = sink.Size();
            continue;
        }
        const std::string piece(percent, size_t(p - percent));
        if (!PutWithLibrary(sink, piece.c_str(), *conversion, value))
            sink.CutTo(pieceStart);
        pieceStart = sink.Size();
    }
    sink.Put(p, size_t(end - p));
    sink.Flush();
    return OnePass::Done;
}

} // namespace

bool WalkOutputFormat(InterpContext* cx, FormatJob* job) {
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

size_t FormatWalkedJob(const FormatJob& job, std::string* out) {
    size_t written = 0;
    size_t pieceStart = 0;
    int32_t stars[2] = {0, 0};
    int starCount = 0;
    std::string piece;
    for (const FormatItem& item : job.items) {
        if (item.kind == ItemKind::Int) {
            if (starCount < 2)
                stars[starCount++] = item.data.whole;
            continue;
        }
        piece.assign(job.rewritten, pieceStart, item.formatEnd - pieceStart);
        written += AppendItem(out, piece.c_str(), item, stars, starCount);
        pieceStart = item.formatEnd;
        starCount = 0;
    }
    // The text after the last conversion still needs its "%%" folded; the
    // unused argument keeps the call an ordinary formatted one.
    if (pieceStart < job.rewritten.size()) {
        piece.assign(job.rewritten, pieceStart, std::string::npos);
        written += AppendPiece(out, piece.c_str(), 0);
    }
    return written;
}

bool FormatOutput(InterpContext* cx, const char* format, ArgumentSource* source, std::string* out) {
    size_t length = 0;
    if (IsOnePassFormat(format, &length)) {
        OnePass done = FormatInOnePass(cx, format, length, source, out);
        if (done != OnePass::TakeTwoSteps)
            return done == OnePass::Done;
    }
    FormatJob job(format, source);
    if (!WalkOutputFormat(cx, &job))
        return false;
    FormatWalkedJob(job, out);
    return true;
}

bool StoreFormattedText(InterpContext* cx, Value* target, const std::string& text) {
    // Mostly the target is already a marked text: nothing to change then.
    const DataBlock* block = target->block;
    bool isText = !target->IsElement() && block->dimensions == 1 && block->type == TypeByte &&
                  block->isString;
    if (!isText && !Retype(target, cx, TypeByte, 1))
        return false;
    if (!isText)
        MarkString(target);
    // The text and its zero; WriteBytes keeps what lies beyond.
    WriteBytes(target, text.c_str(), 0, text.size() + 1);
    return true;
}
