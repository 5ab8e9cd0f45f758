// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts, whose window procedures are script functions.
//
// Each run keeps its own list of window records; the records of subclassed
// windows are also on one process-wide list, which is how the shared
// subclass procedure finds the script function of a window. A record whose
// function is running is never freed: its removal only clears the function,
// and the call that returns last frees it.
#include "winhost/WindowBuiltins.h"

#include "base/HostRequests.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/Errors.h"
#include "core/frontend/FunctionTable.h"
#include "lib/ScreenBuiltins.h"
#include "lib/WindowListBuiltin.h"
#include "winhost/VokMainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

LRESULT CALLBACK MyClassWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT CALLBACK SubclassedWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);

namespace {

// Posted to the text window to end a DoWindows wait.
constexpr WPARAM WakeUpValue = 51966;
constexpr size_t TemporaryClassNameSize = 15;

struct WindowGroupState;

struct WindowRecord {
    WindowRecord* next;
    VokMainWindow* mainWindow;
    WindowGroupState* runState;
    HWND window;
    const char* ownClassName; // the default class's, or a temporary one's
    bool created;
    WNDPROC previousProcedure;
    FunctionDef* function;
    int32_t calls;
    Value* userData;
    std::vector<int32_t> filter;
    // Not in the run's data model: what keeps the function alive, the
    // temporary class's name (owned), and the subclass list's link.
    FunctionDef* heldFunction;
    char* temporaryClass;
    WindowRecord* nextSubclassed;
};

struct WindowGroupState {
    WindowRecord* head;
    bool stop;
    bool waiting;
    InterpContext* owner;
};

WindowRecord* subclassList = nullptr;

// Temporary classes whose windows still existed when their record went:
// Windows refuses to unregister a class while a window of it exists. Each
// is tried again later; the name buffer stays until then, since its address
// is what keeps the name unique.
std::vector<char*> pendingClasses;

// Windows that someone else subclassed after a script did: their records
// are gone, but the procedure they would have gone back to is kept here so
// that calls that still reach the subclass procedure end where they should.
struct OrphanWindow {
    HWND window;
    WNDPROC previous;
};
std::vector<OrphanWindow> orphans;

long liveRecords = 0;

// The record count after each run, for the tests: when the environment
// names a file, one line "records N" is appended to it.
void ReportLiveRecords() {
    const char* path = getenv("ORVAN_WINDOW_RECORD_LOG");
    if (!path || !*path)
        return;
    if (FILE* file = fopen(path, "a")) {
        fprintf(file, "records %ld\n", liveRecords);
        fclose(file);
    }
}

WindowGroupState* StateOf(InterpContext* cx) {
    return reinterpret_cast<WindowGroupState*>(GroupStateOf(cx));
}

VokMainWindow* MainWindowOf(InterpContext* cx) { return static_cast<VokMainWindow*>(cx->screen); }

HWND HandleOf(int32_t number) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(number)));
}

int32_t NumberOf(const void* pointer) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer));
}

void RetryPendingClasses(HINSTANCE instance) {
    for (size_t i = 0; i < pendingClasses.size();) {
        if (UnregisterClassA(pendingClasses[i], instance)) {
            delete[] pendingClasses[i];
            pendingClasses.erase(pendingClasses.begin() + static_cast<ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void ReleaseTemporaryClass(char* name, HINSTANCE instance) {
    if (!name)
        return;
    if (UnregisterClassA(name, instance))
        delete[] name;
    else
        pendingClasses.push_back(name);
}

// A second handle on the variable's storage: what the script function's
// last parameter is bound to, whatever becomes of the variable's own handle.
Value* ShareVariable(Value* variable) {
    Value* handle = AllocateValueRecord();
    handle->block = ShareableBlock(variable);
    handle->position = variable->position;
    handle->bindingWord = static_cast<uint16_t>(variable->bindingWord & Value::ElementBit);
    handle->isLiteralText = 0;
    RetainBlock(handle->block);
    return handle;
}

void FreeTemplateParts(WindowRecord* record) {
    if (record->userData)
        ReleaseValue(record->userData);
    record->userData = nullptr;
    if (record->heldFunction)
        ReleaseFunction(record->heldFunction);
    record->heldFunction = record->function = nullptr;
}

void SetStopMark(WindowGroupState* state, VokMainWindow* main) {
    if (!state || state->stop)
        return;
    state->stop = true;
    if (state->waiting)
        PostMessageA(main->MainWindow(), WM_NULL, WakeUpValue, WakeUpValue);
}

void UnlinkSubclassed(WindowRecord* record) {
    for (WindowRecord** link = &subclassList; *link; link = &(*link)->nextSubclassed) {
        if (*link == record) {
            *link = record->nextSubclassed;
            return;
        }
    }
}

bool UnlinkFromRun(WindowRecord* record) {
    if (!record->runState)
        return false;
    for (WindowRecord** link = &record->runState->head; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return true;
        }
    }
    return false;
}

void FreeRecord(WindowRecord* record) {
    WindowGroupState* state = record->runState;
    VokMainWindow* main = record->mainWindow;
    FreeTemplateParts(record);
    delete record;
    --liveRecords;
    // A record that outlived its run (see DestroyWindowState) has none.
    if (state && !state->head)
        SetStopMark(state, main);
}

void RemoveRecord(WindowRecord* record) {
    if (UnlinkFromRun(record)) {
        HINSTANCE instance = record->mainWindow->ProgramInstance();
        if (record->temporaryClass) {
            ReleaseTemporaryClass(record->temporaryClass, instance);
            record->temporaryClass = nullptr;
        } else if (!record->ownClassName) {
            UnlinkSubclassed(record);
            if (IsWindow(record->window))
                SetWindowLongPtrA(record->window, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(record->previousProcedure));
        }
        if (record->ownClassName && IsWindow(record->window))
            SetWindowLongPtrA(record->window, 0, 0);
    }
    if (record->calls > 0) {
        record->function = nullptr;
        return;
    }
    FreeRecord(record);
}

WindowRecord* MakePermanent(const WindowRecord& shape) {
    auto* record = new WindowRecord(shape);
    ++liveRecords;
    record->next = record->runState->head;
    record->runState->head = record;
    if (!record->ownClassName) {
        record->nextSubclassed = subclassList;
        subclassList = record;
    }
    return record;
}

WindowRecord* FindInRun(WindowGroupState* state, HWND window) {
    for (WindowRecord* record = state->head; record; record = record->next)
        if (record->window == window)
            return record;
    return nullptr;
}

WindowRecord* FindSubclassed(HWND window) {
    for (WindowRecord* record = subclassList; record; record = record->nextSubclassed)
        if (record->window == window)
            return record;
    return nullptr;
}

LRESULT DefaultProcessing(WindowRecord* record, HWND window, UINT message, WPARAM first,
                          LPARAM second) {
    if (record->ownClassName)
        return DefWindowProcA(window, message, first, second);
    return CallWindowProcA(record->previousProcedure, window, message, first, second);
}

// Calls the record's function; true with `*result` when it returned a value.
bool CallScript(WindowRecord* record, HWND window, UINT message, WPARAM first, LPARAM second,
                LRESULT* result) {
    InterpContext* cx = InnermostContext(record->runState->owner);
    // A run that is stopping (an error or exit already pending) runs no
    // more script code; its windows get the default processing.
    if (cx->runState != RunState::Normal)
        return false;
    ArgList list;
    PushArgument(&list, NewIntValue(NumberOf(window)), true);
    PushArgument(&list, NewIntValue(static_cast<int32_t>(message)), true);
    PushArgument(&list, NewIntValue(static_cast<int32_t>(first)), true);
    PushArgument(&list, NewIntValue(static_cast<int32_t>(second)), true);
    if (record->userData)
        PushArgument(&list, record->userData, false);
    FunctionDef* function = record->function;
    HoldFunction(function);
    record->mainWindow->EnterScriptProcedure();
    ++record->calls;
    Value* returned = nullptr;
    CallWithList(&returned, &list, function, cx);
    bool hasValue = returned != nullptr;
    if (hasValue)
        *result = IsNumericScalar(returned) ? ScalarAsInteger(returned) : 0;
    --record->calls;
    record->mainWindow->LeaveScriptProcedure();
    ReleaseFunction(function);
    ClearArgList(&list);
    return hasValue;
}

LRESULT DispatchToScript(WindowRecord* record, HWND window, UINT message, WPARAM first,
                         LPARAM second) {
    bool final = message == WM_NCDESTROY;
    bool finished = false;
    bool passes = record->filter.empty();
    for (int32_t number : record->filter)
        passes = passes || number == static_cast<int32_t>(message);
    if (passes) {
        SetStopMark(record->runState, record->mainWindow);
        if (record->function) {
            LRESULT result = 0;
            bool returned = CallScript(record, window, message, first, second, &result);
            finished = record->calls == 0 && !record->function;
            if (returned) {
                if (finished)
                    FreeRecord(record);
                else if (final)
                    RemoveRecord(record);
                return result;
            }
        }
    }
    LRESULT result = DefaultProcessing(record, window, message, first, second);
    if (finished)
        FreeRecord(record);
    else if (final)
        RemoveRecord(record);
    return result;
}

// The creation data that MakeWindow hands to the window: the script's
// creation value, and the record that the create message makes permanent.
struct CreationPair {
    LPVOID value;
    WindowRecord* shape;
    bool taken;
};

// Takes over a window for good: records it and puts the subclass procedure
// in front of its own.
void Subclass(WindowRecord* shape, HWND window) {
    shape->window = window;
    shape->previousProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    MakePermanent(*shape);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassedWindowProcedure));
}

WindowRecord Shape(InterpContext* cx, bool created) {
    WindowRecord shape{};
    shape.mainWindow = MainWindowOf(cx);
    shape.runState = StateOf(cx);
    shape.created = created;
    return shape;
}

// The script function named by argument `index`; null after raising.
FunctionDef* FunctionArg(InterpContext* cx, uint32_t index) {
    const char* name = StringArg(cx, index);
    if (!name)
        return nullptr;
    return FindFunction(cx, name, true);
}

bool HoldShapeFunction(WindowRecord* shape, FunctionDef* function) {
    if (!function)
        return false;
    HoldFunction(function);
    shape->function = shape->heldFunction = function;
    return true;
}

bool IsNullOrUndefined(Value* value) { return TypeOf(value) == TypeUndefined || IsNull(value); }

// A member's integer, when the structure has it as a number.
void TakeMember(Value* structure, const char* name, int32_t* number) {
    Value* member = FindMember(structure, name, false, TypeUndefined, 0);
    if (member && IsNumericScalar(member))
        *number = ScalarAsInteger(member);
}

// Registers a class from a class structure; its name (owned by the caller),
// or null.
char* RegisterTemporaryClass(Value* structure, HINSTANCE instance) {
    int32_t style = CS_HREDRAW | CS_VREDRAW;
    int32_t icon = 0;
    int32_t cursor = NumberOf(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    int32_t background = NumberOf(GetStockObject(WHITE_BRUSH));
    TakeMember(structure, "style", &style);
    TakeMember(structure, "icon", &icon);
    TakeMember(structure, "cursor", &cursor);
    TakeMember(structure, "background", &background);
    auto* name = new char[TemporaryClassNameSize];
    snprintf(name, TemporaryClassNameSize, "VokTmp%08lX",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(name)));
    WNDCLASSA windowClass = {};
    windowClass.style = static_cast<UINT>(style) & 0xFFFF;
    windowClass.lpfnWndProc = MyClassWindowProcedure;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.hIcon = reinterpret_cast<HICON>(HandleOf(icon));
    windowClass.hCursor = reinterpret_cast<HCURSOR>(HandleOf(cursor));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(HandleOf(background));
    windowClass.lpszClassName = name;
    if (!RegisterClassA(&windowClass)) {
        delete[] name;
        return nullptr;
    }
    return name;
}

int BuiltinMakeWindow(InterpContext* cx) {
    WindowRecord shape = Shape(cx, true);
    VokMainWindow* main = shape.mainWindow;
    int32_t parent, style, x, y, width, height, creation;
    if (!IntegerArg(cx, 0, &parent))
        return 0;
    Value* functionName = Arg(cx, 2);
    if (!functionName)
        return 0;
    if (!IsNullOrUndefined(functionName) && !HoldShapeFunction(&shape, FunctionArg(cx, 2)))
        return 0;
    const char* title = nullptr;
    Value* titleArg = Arg(cx, 3);
    bool read = titleArg && (IsNullOrUndefined(titleArg) || (title = StringArg(cx, 3)));
    read = read && IntegerArg(cx, 4, &style) && IntegerArg(cx, 5, &x) && IntegerArg(cx, 6, &y) &&
           IntegerArg(cx, 7, &width) && IntegerArg(cx, 8, &height);
    Value* creationArg = read ? Arg(cx, 9) : nullptr;
    if (creationArg && IsString(creationArg))
        creation = NumberOf(ElementAddress(creationArg, 0));
    else if (!creationArg || !IntegerArg(cx, 9, &creation)) {
        FreeTemplateParts(&shape);
        return 0;
    }
    Value* classArg = Arg(cx, 1);
    const char* className = nullptr;
    bool named = false;
    if (IsStructureScalar(classArg)) {
        shape.temporaryClass = RegisterTemporaryClass(classArg, main->ProgramInstance());
        shape.ownClassName = className = shape.temporaryClass;
    } else if (IsNullOrUndefined(classArg)) {
        shape.ownClassName = className = main->ScriptClassName();
    } else {
        className = StringArg(cx, 1);
        if (!className) {
            FreeTemplateParts(&shape);
            return 0;
        }
        named = true;
    }
    if (!className) {
        FreeTemplateParts(&shape);
        return ReturnInt(cx, 0), 0;
    }
    if (ArgCount(cx) == 11)
        shape.userData = ShareVariable(Arg(cx, 10));
    RetryPendingClasses(main->ProgramInstance());
    CreationPair pair{
        reinterpret_cast<LPVOID>(static_cast<uintptr_t>(static_cast<uint32_t>(creation))), &shape,
        false};
    HWND window = CreateWindowExA(0, className, title, static_cast<DWORD>(style), x, y, width,
                                  height, HandleOf(parent), nullptr, main->ProgramInstance(),
                                  named ? pair.value : &pair);
    if (named) {
        if (window)
            Subclass(&shape, window);
        else
            FreeTemplateParts(&shape);
    } else if (!pair.taken) {
        // The window never got its create message: nothing took the
        // record's parts over.
        FreeTemplateParts(&shape);
        ReleaseTemporaryClass(shape.temporaryClass, main->ProgramInstance());
    }
    ReturnInt(cx, NumberOf(window));
    return 0;
}

int BuiltinSubclassWindow(InterpContext* cx) {
    WindowRecord shape = Shape(cx, false);
    int32_t number;
    if (!IntegerArg(cx, 0, &number) || !HoldShapeFunction(&shape, FunctionArg(cx, 1)))
        return 0;
    HWND window = HandleOf(number);
    if (!IsWindow(window) || FindInRun(shape.runState, window) || FindSubclassed(window)) {
        FreeTemplateParts(&shape);
        ReturnInt(cx, 0);
        return 0;
    }
    if (ArgCount(cx) == 3)
        shape.userData = ShareVariable(Arg(cx, 2));
    Subclass(&shape, window);
    ReturnInt(cx, 1);
    return 0;
}

int BuiltinBaseWindowFunction(InterpContext* cx) {
    int32_t window, message, first, second;
    if (!IntegerArg(cx, 0, &window) || !IntegerArg(cx, 1, &message) || !IntegerArg(cx, 2, &first) ||
        !IntegerArg(cx, 3, &second))
        return 0;
    WindowRecord* record = FindInRun(StateOf(cx), HandleOf(window));
    if (!record) {
        ReturnInt(cx, 0);
        return 0;
    }
    LRESULT result = DefaultProcessing(record, HandleOf(window), static_cast<UINT>(message),
                                       static_cast<WPARAM>(static_cast<uint32_t>(first)),
                                       static_cast<LPARAM>(second));
    ReturnInt(cx, static_cast<int32_t>(result));
    return 0;
}

int BuiltinDoWindows(InterpContext* cx) {
    bool peekArgument = false;
    if (ArgCount(cx) == 1 && !ArgTruth(cx, 0, &peekArgument))
        return 0;
    WindowGroupState* state = StateOf(cx);
    HWND main = MainWindowOf(cx)->MainWindow();
    while (state->head && !QuitRequested() && cx->runState == RunState::Normal) {
        bool peek = state->stop || peekArgument;
        MSG message;
        bool taken;
        if (peek) {
            taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
        } else {
            state->waiting = true;
            BOOL got = GetMessageA(&message, nullptr, 0, 0);
            state->waiting = false;
            if (got < 0)
                break;
            taken = true;
            if (got == 0)
                break;
            if (message.message == WM_NULL && message.hwnd == main &&
                message.wParam == WakeUpValue && message.lParam == WakeUpValue)
                break;
        }
        if (taken) {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (peek || state->stop)
            break;
    }
    state->stop = false;
    ReturnInt(cx, state->head ? 1 : 0);
    return 0;
}

bool BreakOne(WindowRecord* record) {
    if (record->created) {
        HWND window = record->window;
        if (!DestroyWindow(window))
            return false;
        // The last message took the record away; a window whose data word
        // someone cleared never told it.
        if (FindInRun(record->runState, window) == record)
            RemoveRecord(record);
        return true;
    }
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(record->window, GWLP_WNDPROC)) !=
            SubclassedWindowProcedure &&
        IsWindow(record->window))
        return false;
    RemoveRecord(record);
    return true;
}

int BuiltinBreakWindow(InterpContext* cx) {
    WindowGroupState* state = StateOf(cx);
    if (ArgCount(cx) == 1) {
        int32_t window;
        if (!IntegerArg(cx, 0, &window))
            return 0;
        WindowRecord* record = FindInRun(state, HandleOf(window));
        ReturnInt(cx, !record || BreakOne(record) ? 1 : 0);
        return 0;
    }
    while (state->head) {
        if (!BreakOne(state->head)) {
            ReturnInt(cx, 0);
            return 0;
        }
    }
    ReturnInt(cx, 1);
    return 0;
}

void AddToFilter(WindowRecord* record, int32_t number) {
    for (int32_t present : record->filter)
        if (present == number)
            return;
    record->filter.push_back(number);
}

int BuiltinMessageFilter(InterpContext* cx) {
    int32_t window;
    if (!IntegerArg(cx, 0, &window))
        return 0;
    WindowRecord* record = FindInRun(StateOf(cx), HandleOf(window));
    uint32_t count = ArgCount(cx);
    // The arguments are read before anything changes: a wrong one leaves
    // the filter as it was.
    std::vector<int32_t> added;
    Value* array = count == 2 ? Arg(cx, 1) : nullptr;
    if (array && IsArray(array)) {
        if (!CheckValue(cx, array, ArgCheck::Array))
            return 0;
        int32_t minimum = 0;
        int32_t maximum = GetSpan(array, &minimum);
        for (int32_t index = 0; index <= maximum; ++index) {
            int32_t number = 0;
            if (!ReadElement(array, index, &number, TypeInteger))
                number = 0;
            added.push_back(number);
        }
    } else {
        for (uint32_t index = 1; index < count; ++index) {
            int32_t number;
            if (!IntegerArg(cx, index, &number))
                return 0;
            added.push_back(number);
        }
    }
    if (!record || record->filter.empty()) {
        ReturnInt(cx, 0);
    } else {
        Value* previous = NewValue(TypeInteger, 1);
        for (size_t i = 0; i < record->filter.size(); ++i)
            WriteElement(previous, static_cast<int32_t>(i), &record->filter[i], TypeInteger);
        ReturnValue(cx, previous, ResultKind::New);
    }
    if (!record)
        return 0;
    if (count == 1)
        record->filter.clear();
    for (int32_t number : added)
        AddToFilter(record, number);
    return 0;
}

int BuiltinInstance(InterpContext* cx) {
    ReturnInt(cx, NumberOf(MainWindowOf(cx)->ProgramInstance()));
    return 0;
}

GroupState* ConstructWindowState(InterpContext* cx, GroupState*) {
    return reinterpret_cast<GroupState*>(new WindowGroupState{nullptr, false, false, cx});
}

void DestroyWindowState(InterpContext*, GroupState* groupState) {
    auto* state = reinterpret_cast<WindowGroupState*>(groupState);
    while (WindowRecord* record = state->head) {
        if (BreakOne(record))
            continue;
        // A window that cannot be released (someone else's procedure now
        // sits in front of ours, or it refused to go): the record goes all
        // the same, and what still reaches the subclass procedure goes on
        // to the procedure the script had replaced.
        UnlinkFromRun(record);
        if (record->temporaryClass) {
            pendingClasses.push_back(record->temporaryClass);
            record->temporaryClass = nullptr;
        }
        if (record->ownClassName) {
            // A created window that would not go: it must no longer lead
            // to the record.
            if (IsWindow(record->window))
                SetWindowLongPtrA(record->window, 0, 0);
        } else {
            orphans.push_back({record->window, record->previousProcedure});
            UnlinkSubclassed(record);
        }
        if (record->calls > 0) {
            record->function = nullptr;
            record->runState = nullptr;
        } else
            FreeRecord(record);
    }
    RetryPendingClasses(GetModuleHandleA(nullptr));
    delete state;
    ReportLiveRecords();
}

} // namespace

const char* VokMainWindow::ScriptClassName() {
    if (scriptClassName_[0])
        return scriptClassName_;
    char name[sizeof scriptClassName_];
    snprintf(name, sizeof name, "Vok%08lX",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(instance_)));
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MyClassWindowProcedure;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    if (!RegisterClassA(&windowClass))
        return nullptr;
    memcpy(scriptClassName_, name, sizeof name);
    return scriptClassName_;
}

LRESULT CALLBACK MyClassWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(window, 0));
    if (!record) {
        if (message != WM_CREATE)
            return DefWindowProcA(window, message, first, second);
        auto* create = reinterpret_cast<CREATESTRUCTA*>(second);
        auto* pair = static_cast<CreationPair*>(create->lpCreateParams);
        create->lpCreateParams = pair->value;
        pair->taken = true;
        pair->shape->window = window;
        record = MakePermanent(*pair->shape);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(record));
    }
    return DispatchToScript(record, window, message, first, second);
}

LRESULT CALLBACK SubclassedWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (WindowRecord* record = FindSubclassed(window))
        return DispatchToScript(record, window, message, first, second);
    for (const OrphanWindow& orphan : orphans)
        if (orphan.window == window)
            return CallWindowProcA(orphan.previous, window, message, first, second);
    return DefWindowProcA(window, message, first, second);
}

constexpr BuiltinEntry WindowBuiltins[] = {
    {"ScreenHandle", BuiltinScreenHandle, 0, 0},
    {"MakeWindow", BuiltinMakeWindow, 10, 11},
    {"SubclassWindow", BuiltinSubclassWindow, 2, 3},
    {"BaseWindowFunction", BuiltinBaseWindowFunction, 4, 4},
    {"DoWindows", BuiltinDoWindows, 0, 1},
    {"BreakWindow", BuiltinBreakWindow, 0, 1},
    {"MessageFilter", BuiltinMessageFilter, 1, NoUpperBound},
    {"Instance", BuiltinInstance, 0, 0},
    {"WindowList", BuiltinWindowList, 0, 1},
    {nullptr, nullptr, 0, 0},
};

void RegisterWindowGroup(InterpContext* cx) {
    RegisterGroup(cx, WindowBuiltins, ConstructWindowState, DestroyWindowState);
}
