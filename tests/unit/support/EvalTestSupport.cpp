/*
 * Gives evaluator tests a top context, short ways to build and picture values, and a leak check
 * around each test. SetUp records the live counts before the context exists, and TearDown compares
 * them once everything is released. Handles that pass through Keep are released by TearDown, so a
 * test must not release them itself. Lit and Set work together through the literal text flag,
 * which decides how a value is assigned.
 */
#include "support/EvalTestSupport.h"

#include "core/eval/MemberNames.h"
#include "core/eval/Scope.h"
#include "lib/Groups.h"

#include <cstdio>

int CaptureHost::VPrintf(InterpContext*, FILE*, const char* format, va_list args) {
    char buffer[4096];
    // Text beyond 4095 characters is cut in the capture, while the returned length is that of the
    // whole text.
    int written = vsnprintf(buffer, sizeof buffer, format, args);
    output += buffer;
    return written;
}

void EvalTest::SetUp() {
    values_ = LiveValueCount();
    blocks_ = LiveBlockCount();
    members_ = LiveMemberRecordCount();
    names_ = LiveMemberNameCount();
    cx = CreateTopContext(&host);
    RegisterBuiltinGroups(cx);
    host.RegisterHostGroups(cx);
}

void EvalTest::TearDown() {
    // The order matters: temporaries go while the context still exists, then the context, then
    // what outlives it, and only then are the counts compared.
    for (Value* value : temporaries_)
        ReleaseValue(value);
    temporaries_.clear();
    DestroyContext(cx);
    ReleaseAfterContext();
    EXPECT_EQ(LiveValueCount(), values_) << "handles leaked";
    EXPECT_EQ(LiveBlockCount(), blocks_) << "blocks leaked";
    EXPECT_EQ(LiveMemberRecordCount(), members_) << "members leaked";
    EXPECT_EQ(LiveMemberNameCount(), names_) << "member names leaked";
}

Value* EvalTest::Keep(Value* value) {
    temporaries_.push_back(value);
    return value;
}

Value* EvalTest::Var(const char* name) { return AddVariable(cx->globals, name); }

Value* EvalTest::Lit(const char* text) {
    Value* value = Keep(NewValue(TypeUndefined, 0));
    EXPECT_TRUE(ParseLiteral(value, cx, text, true, nullptr)) << text;
    // Set reads this flag to choose AssignText over Assign.
    if (value->block->isString)
        value->isLiteralText = 1;
    return value;
}

Value* EvalTest::At(Value* value, int32_t index) { return Keep(ElementOf(value, index, true)); }

Value* EvalTest::Field(Value* structure, const char* name) {
    // Only an undefined value is retyped; one of another type goes to FindMember unchanged.
    if (TypeOf(structure) == TypeUndefined) {
        EXPECT_TRUE(Retype(structure, cx, TypeStructure, 0));
    }
    return FindMember(structure, name, true, TypeUndefined, 0);
}

std::string EvalTest::Text(Value* value) {
    std::string text;
    // The lower bound is not asked for because reading starts at index 0, the current position;
    // the loop ends at a zero byte, a failed read or the upper bound.
    int32_t maximum = GetSpan(value, nullptr);
    for (int32_t i = 0; i <= maximum; ++i) {
        uint8_t byte = 0;
        if (!ReadElement(value, i, &byte, TypeByte) || byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    return text;
}

std::string EvalTest::Describe(Value* value) {
    char number[64];
    if (IsScalar(value)) {
        switch (TypeOf(value)) {
        case TypeUndefined: return "undefined";
        case TypeByte: snprintf(number, sizeof number, "%db", Int(value)); return number;
        case TypeInteger: snprintf(number, sizeof number, "%d", Int(value)); return number;
        case TypeFloat: snprintf(number, sizeof number, "%gf", Real(value)); return number;
        default: {
            std::string text = "{";
            for (Member* member = NextMember(value, nullptr); member;
                 member = NextMember(value, member)) {
                // The text already holds "{", so a length above 1 means a member was written and a
                // comma is due.
                if (text.size() > 1)
                    text += ',';
                text += member->name;
                text += '=';
                text += Describe(member->value);
            }
            return text + "}";
        }
        }
    }
    if (IsString(value))
        return '"' + Text(value) + '"';
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    std::string text = "[";
    // A lower bound other than 0 is put in front: 4, 5, 6 stored from index -1 give "[-1:4,5,6]".
    if (minimum != 0) {
        snprintf(number, sizeof number, "%d:", minimum);
        text += number;
    }
    for (int32_t i = minimum; i <= maximum; ++i) {
        if (i > minimum)
            text += ',';
        // Describe is static and cannot use Keep, so a local holds the element for its one round.
        HeldValue element(ElementOf(value, i, true));
        text += Describe(element.get());
    }
    return text + "]";
}

std::vector<int32_t> EvalTest::Stored(Value* value) {
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    std::vector<int32_t> numbers;
    for (int32_t i = minimum; i <= maximum; ++i) {
        int32_t number = 0;
        ReadElement(value, i, &number, TypeInteger);
        // Pushed even when the read fails, so entry k always stands for index minimum + k.
        numbers.push_back(number);
    }
    return numbers;
}

void EvalTest::Set(Value* target, Value* source) {
    bool ok = source->isLiteralText ? AssignText(target, cx, source) : Assign(target, cx, source);
    EXPECT_TRUE(ok) << host.output;
}
