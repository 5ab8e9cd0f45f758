// qsort and bsearch on copies of the elements, compared by a script function.
//
// Both work on temporary copies of elements 0 to count - 1, so that nothing
// a comparison function does to its arguments, and no comparison that fails
// half way, can leave the array half sorted: the sorted copies are assigned
// back only when every comparison succeeded.
//
// The sort is a stable merge sort of our own rather than the C library's
// qsort. Elements that compare equal would otherwise end up in an order that
// differs between C libraries, and a script comparison function that is not
// consistent (or not transitive) must never make a sort step outside the
// array, which some qsort implementations do.
#include "lib/SortBuiltins.h"

#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

#include <algorithm>
#include <vector>

namespace {

union Number {
    double real;
    int32_t whole;
    uint8_t byte;
};

// One copy of an element. A copy of an element of an array of numbers is
// kept as the number itself, in line, so that the merge passes stream
// through the items instead of chasing a handle and a block for each; it
// gets a handle only for the length of a comparison, or for good once the
// comparison function has done something to it that a number cannot hold.
struct SortItem {
    Value* value; // a handle the job binds, or null for a plain number
    Number number;
    uint8_t type;
};

// The copies of the elements and the comparison function that orders them.
struct SortJob {
    InterpContext* cx = nullptr;
    FunctionDef* compare = nullptr;
    std::vector<SortItem> items;
    bool failed = false;

    ~SortJob() {
        if (compare)
            ReleaseFunction(compare);
        for (SortItem& item : items) {
            if (item.value) {
                DropBinding(item.value);
                ReleaseValue(item.value);
            }
        }
    }
};

// The number of a numeric scalar block, in the form of its own type.
void StoreNumber(DataBlock* block, const Number& number) {
    switch (block->type) {
    case TypeByte: block->storage.byteValue = number.byte; break;
    case TypeInteger: block->storage.intValue = number.whole; break;
    default: block->storage.floatValue = number.real; break;
    }
}
Number LoadNumber(const DataBlock* block) {
    Number number{};
    switch (block->type) {
    case TypeByte: number.byte = block->storage.byteValue; break;
    case TypeInteger: number.whole = block->storage.intValue; break;
    default: number.real = block->storage.floatValue; break;
    }
    return number;
}

// The handle a comparison passes for the item: its own, or a temporary
// holding its number, bound by the job like a variable for the call (a
// call lets go of a borrowed argument that nothing binds any more).
Value* ArgumentFor(const SortItem& item) {
    if (item.value)
        return item.value;
    Value* temporary = NewValue(item.type, 0);
    StoreNumber(temporary->block, item.number);
    AddBinding(temporary);
    return temporary;
}

// After the call: a temporary that nothing else holds and that is still a
// number goes back into the item as its number, whatever the function
// assigned to it; any other temporary stays as the item's handle.
void Settle(SortItem* item, Value* argument) {
    if (item->value)
        return;
    if (argument->bindingWord == 1 && argument->block->refCount == 1 && IsNumericScalar(argument)) {
        item->type = TypeOf(argument);
        item->number = LoadNumber(argument->block);
        DropBinding(argument);
        ReleaseValue(argument);
        return;
    }
    item->value = argument;
}

// A comparison's result read as an integer; an integer temporary, what
// the functions nearly always return, is read from its block at once.
int32_t ResultAsInteger(Value* result) {
    const DataBlock* block = result->block;
    if (!result->IsElement() && block->dimensions == 0 && block->type == TypeInteger)
        return block->storage.intValue;
    return ScalarAsInteger(result);
}

// The comparison function's verdict on a and b. After the first failure
// (an error or exit inside the function, or a result that is not a number,
// 5111) the job is failed and every further comparison gives 0 without
// calling the script.
int32_t OrderValues(SortJob* job, Value* a, Value* b) {
    if (job->failed)
        return 0;
    // On the stack, as the evaluator keeps the list of a call it makes.
    ArgList list;
    PushArgument(&list, a, false);
    PushArgument(&list, b, false);
    Value* result = nullptr;
    int32_t order = 0;
    if (!CallWithList(&result, &list, job->compare, job->cx)) {
        job->failed = true;
    } else if (!result || !IsNumericScalar(result)) {
        RaiseText(job->cx, MessageText(ErrorNumber::QsortCompareNotInteger));
        job->failed = true;
    } else {
        order = ResultAsInteger(result);
    }
    ClearArgList(&list);
    return order;
}

int32_t Order(SortJob* job, SortItem* a, SortItem* b) {
    if (job->failed)
        return 0;
    Value* first = ArgumentFor(*a);
    Value* second = ArgumentFor(*b);
    int32_t order = OrderValues(job, first, second);
    Settle(a, first);
    Settle(b, second);
    return order;
}

// Bottom-up merge sort of job->items; stops comparing once the job fails.
void MergeSort(SortJob* job) {
    std::vector<SortItem>& items = job->items;
    size_t count = items.size();
    std::vector<SortItem> merged(count);
    for (size_t width = 1; width < count && !job->failed; width *= 2) {
        for (size_t low = 0; low < count; low += 2 * width) {
            size_t middle = std::min(low + width, count);
            size_t high = std::min(low + 2 * width, count);
            size_t left = low, right = middle, out = low;
            while (left < middle && right < high) {
                // Ties take the left one first: the sort is stable.
                if (Order(job, &items[right], &items[left]) < 0)
                    merged[out++] = items[right++];
                else
                    merged[out++] = items[left++];
            }
            while (left < middle)
                merged[out++] = items[left++];
            while (right < high)
                merged[out++] = items[right++];
        }
        items.swap(merged);
    }
}

// A whole one-dimensional array of numbers: its elements are copied in and
// out as numbers, which is what assigning them comes to, without making a
// handle on each element.
bool IsNumberArray(const Value* array) {
    const DataBlock* block = array->block;
    return !array->IsElement() && block->dimensions == 1 && IsNumericType(block->type);
}

// The common start of qsort and bsearch: the count when it is given (at
// `countIndex`, or none for -1), the array and the comparison function.
// False when the call ends here, after an error or for a count of 0.
bool PrepareJob(InterpContext* cx, uint32_t arrayIndex, int countIndex, uint32_t nameIndex,
                Value** array, SortJob* job) {
    int64_t count = -1;
    if (countIndex >= 0) {
        Value* given = CheckedArg(cx, static_cast<uint32_t>(countIndex), ArgCheck::Numeric);
        if (!given)
            return false;
        count = ScalarAsInteger(given);
        if (count == 0)
            return false;
    }
    *array = CheckedArg(cx, arrayIndex, ArgCheck::Array);
    const char* name = *array ? StringArg(cx, nameIndex) : nullptr;
    if (!name)
        return false;
    job->compare = FindFunction(cx, name, true);
    if (!job->compare)
        return false;
    // Held like a running call: the comparison may redefine it meanwhile.
    HoldFunction(job->compare);
    int64_t available = int64_t(GetSpan(*array, nullptr)) + 1;
    if (count < 0 && countIndex < 0)
        count = available;
    // A negative count is as far beyond the array as C's unsigned count.
    if (count < 0 || available < count) {
        RaiseText(cx, MessageText(ErrorNumber::QsortCountTooBig));
        return false;
    }
    job->cx = cx;
    job->items.reserve(static_cast<size_t>(count));
    if (IsNumberArray(*array)) {
        uint8_t type = TypeOf(*array);
        for (int64_t i = 0; i < count; ++i) {
            SortItem item{nullptr, {}, type};
            ReadElement(*array, static_cast<int32_t>(i), &item.number, type);
            job->items.push_back(item);
        }
        return true;
    }
    for (int64_t i = 0; i < count; ++i) {
        HeldValue element(ElementOf(*array, static_cast<int32_t>(i), true));
        Value* copy = NewValue(TypeUndefined, 0);
        // Bound for as long as the job holds it, like a variable: a call
        // lets go of a borrowed argument that nothing binds any more.
        AddBinding(copy);
        job->items.push_back(SortItem{copy, {}, TypeUndefined});
        if (TypeOf(element.get()) != TypeUndefined && !Assign(copy, cx, element.get()))
            return false;
    }
    return true;
}

} // namespace

// qsort(array [, count], compare): sorts elements 0 to count - 1 in place.
int BuiltinQsort(InterpContext* cx) {
    bool counted = ArgCount(cx) == 3;
    Value* array = nullptr;
    SortJob job;
    if (!PrepareJob(cx, 0, counted ? 1 : -1, counted ? 2 : 1, &array, &job))
        return 0;
    MergeSort(&job);
    if (job.failed)
        return 0;
    for (size_t i = 0; i < job.items.size(); ++i) {
        const SortItem& item = job.items[i];
        // The comparisons may have changed the array or the copies (they
        // are the function's parameters), so the shapes are looked at now.
        if (!item.value) {
            if (IsNumberArray(array)) {
                WriteElement(array, static_cast<int32_t>(i), &item.number, item.type);
                continue;
            }
            HeldValue number(NewValue(item.type, 0));
            WriteScalar(number.get(), &item.number, item.type);
            HeldValue element(ElementOf(array, static_cast<int32_t>(i), true));
            if (!Assign(element.get(), cx, number.get()))
                return 0;
            continue;
        }
        if (TypeOf(item.value) == TypeUndefined)
            continue;
        if (IsNumberArray(array) && IsNumericScalar(item.value)) {
            Number number{};
            ReadScalar(item.value, &number, TypeOf(item.value));
            WriteElement(array, static_cast<int32_t>(i), &number, TypeOf(item.value));
            continue;
        }
        HeldValue element(ElementOf(array, static_cast<int32_t>(i), true));
        if (!Assign(element.get(), cx, item.value))
            return 0;
    }
    return 0;
}

// bsearch(key, array [, count], compare): a reference into the array at an
// element that compares equal to the key, or 0. The comparison function
// gets the key itself first and a copy of an element second; the halving is
// the C library's usual one, so of equal elements the one found is the same
// on every platform.
int BuiltinBsearch(InterpContext* cx) {
    bool counted = ArgCount(cx) == 4;
    Value* key = Arg(cx, 0);
    Value* array = nullptr;
    SortJob job;
    if (!key || !PrepareJob(cx, 1, counted ? 2 : -1, counted ? 3 : 2, &array, &job)) {
        // A count of 0 finds nothing.
        if (key && cx->runState == RunState::Normal)
            ReturnInt(cx, 0);
        return 0;
    }
    size_t low = 0, high = job.items.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        SortItem* item = &job.items[middle];
        Value* element = ArgumentFor(*item);
        int32_t order = OrderValues(&job, key, element);
        Settle(item, element);
        if (job.failed)
            return 0;
        if (order < 0) {
            high = middle;
        } else if (order > 0) {
            low = middle + 1;
        } else {
            ReturnValue(cx, ElementOf(array, static_cast<int32_t>(middle), false), ResultKind::New);
            return 0;
        }
    }
    ReturnInt(cx, 0);
    return 0;
}
