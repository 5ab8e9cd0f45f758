// The test driver of the text window: acts as a user on OrvanWNT's window
// from another process and prints what it sees, one line per observation.
//
//   wndriver COMMAND [ARGUMENTS] [; COMMAND ...]
//
// Commands (coordinates are client pixels; cells use the system fixed font):
//   find MS                 wait for the text window; "window" once found
//   iconic                  "iconic 0|1"
//   title                   "title TEXT"
//   rect                    "rect X Y W H": the client area on the screen
//   chars TEXT              posts a character message per character (C escapes)
//   char CODE SCAN          posts one character message with a scan code
//   key SPEC                types a key through the system input (ctrl+c, shift+tab, pgup, f1, x)
//   drag X0 Y0 X1 Y1        presses, moves and releases the left button
//   dragcells C0 R0 C1 R1   the same from cell to cell
//   selectall               drags over the whole client area
//   copy [SPEC]             presses SPEC (default ctrl+insert) and prints "clip TEXT" once the
//                           clipboard changed ("clip-unchanged" after 3 s)
//   waittext TEXT MS        selects all and copies until the window shows TEXT; prints "screen
//   TEXT" setclip TEXT            puts TEXT on the clipboard drop FILE...            delivers the
//   files as dropped on the window boxes N MS              closes N message boxes in turn, printing
//   "box TEXT" for each close                   asks the window to close syscmd ID sends a system
//   command (posted) menu ID                 "menu ID enabled|grayed" fontdialog FACE STYLE SIZE
//   COLOR   chooses in the font dialog (FACE *: the first offered;
//                           COLOR: index in the list)
//   colordialog COLUMN ROW  chooses a basic colour in the colour dialog
//   vscroll ACTION          posts a vertical scroll action (number)
//   gone MS                 waits until the window is gone: "gone" or "still-there"
//   sleep MS
// Text is printed with \r, \n and \\ escaped.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND target = nullptr;

void Print(const char* tag, const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    printf("%s %s\n", tag, out.c_str());
    fflush(stdout);
}

std::string Unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'x': {
            char hex[3] = {p[1], p[1] ? p[2] : char(0), 0};
            out += static_cast<char>(strtol(hex, nullptr, 16));
            p += 2;
            break;
        }
        default: out += *p; break;
        }
    }
    return out;
}

bool IsTextWindowClass(const char* name) {
    if (strncmp(name, "Orvan", 5) != 0 || strlen(name) != 13)
        return false;
    for (const char* p = name + 5; *p; ++p)
        if (!strchr("0123456789ABCDEF", *p))
            return false;
    return true;
}

BOOL CALLBACK FindTextWindow(HWND window, LPARAM found) {
    char name[64];
    if (GetClassNameA(window, name, sizeof name) && IsTextWindowClass(name)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowNow() {
    HWND found = nullptr;
    EnumWindows(FindTextWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct DialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    char name[64];
    if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof name) &&
        strcmp(name, "#32770") == 0 &&
        (!search->owner || GetWindow(window, GW_OWNER) == search->owner)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitDialog(HWND owner, DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        DialogSearch search{owner, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(20);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

BOOL CALLBACK LongestStatic(HWND child, LPARAM data) {
    auto* text = reinterpret_cast<std::string*>(data);
    char name[32];
    char buffer[2048];
    if (GetClassNameA(child, name, sizeof name) && _stricmp(name, "Static") == 0 &&
        GetWindowTextA(child, buffer, sizeof buffer) > static_cast<int>(text->size()))
        *text = buffer;
    return TRUE;
}

struct KeyName {
    const char* name;
    WORD key;
    bool extended;
};
constexpr KeyName KeyNames[] = {
    {"pgup", VK_PRIOR, true},     {"pgdn", VK_NEXT, true},  {"end", VK_END, true},
    {"home", VK_HOME, true},      {"left", VK_LEFT, true},  {"up", VK_UP, true},
    {"right", VK_RIGHT, true},    {"down", VK_DOWN, true},  {"insert", VK_INSERT, true},
    {"delete", VK_DELETE, true},  {"tab", VK_TAB, false},   {"enter", VK_RETURN, false},
    {"escape", VK_ESCAPE, false}, {"back", VK_BACK, false}, {"cancel", VK_CANCEL, true},
};

void AddKey(std::vector<INPUT>* inputs, WORD key, bool extended, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    inputs->push_back(input);
}

// Steps on stderr when WNDRIVER_TRACE is set.
void Trace(const char* step) {
    static const bool on = getenv("WNDRIVER_TRACE") != nullptr;
    if (on)
        fprintf(stderr, "%lu %s\n", GetTickCount(), step);
}

void Focus() {
    Trace("focus");
    SetForegroundWindow(target);
    SetActiveWindow(target);
    SetFocus(target);
    Sleep(30);
}

// Types SPEC ("ctrl+shift+x"): modifiers down, the key, modifiers up.
void TypeKey(const char* spec) {
    std::vector<WORD> modifiers;
    std::string rest = spec;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos)
            break;
        std::string modifier = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        modifiers.push_back(modifier == "ctrl"    ? VK_CONTROL
                            : modifier == "shift" ? VK_SHIFT
                                                  : VK_MENU);
    }
    WORD key = 0;
    bool extended = false;
    for (const KeyName& name : KeyNames)
        if (rest == name.name) {
            key = name.key;
            extended = name.extended;
        }
    if (!key && rest.size() > 1 && rest[0] == 'f')
        key = static_cast<WORD>(VK_F1 + atoi(rest.c_str() + 1) - 1);
    if (!key && rest.size() == 1)
        key = static_cast<WORD>(toupper(static_cast<unsigned char>(rest[0])));
    Focus();
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        AddKey(&inputs, modifier, false, false);
    AddKey(&inputs, key, extended, false);
    AddKey(&inputs, key, extended, true);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        AddKey(&inputs, *m, false, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(50);
}

// The clipboard's text; false while it cannot be opened or holds none (it
// may be between its owners).
bool ClipboardText(std::string* text) {
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !(opened = OpenClipboard(nullptr)); ++attempt)
        Sleep(10);
    if (!opened)
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            *text = bytes;
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

void SetClipboardText(const std::string& text) {
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt)
        Sleep(10);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

void Post(UINT message, WPARAM first, LPARAM second) {
    PostMessageA(target, message, first, second);
}

void Drag(int x0, int y0, int x1, int y1) {
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x0 + x1) / 2, (y0 + y1) / 2));
    Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
}

TEXTMETRICA FixedFontMetrics() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics;
}

void SelectAll() {
    RECT client;
    GetClientRect(target, &client);
    Drag(0, 0, client.right, client.bottom);
}

// Presses [spec] and returns the clipboard once it changed, or false.
bool CopyWith(const char* spec, std::string* text) {
    const char* marker = "<wndriver: nothing copied>";
    Trace("marker");
    SetClipboardText(marker);
    Trace("type");
    TypeKey(spec);
    Trace("typed");
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        if (ClipboardText(text) && *text != marker)
            return true;
        Sleep(20);
    }
    return false;
}

void Drop(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& file : files) {
        char full[MAX_PATH];
        GetFullPathNameA(file.c_str(), sizeof full, full, nullptr);
        names.append(full);
        names.push_back(0);
    }
    names.push_back(0);
    size_t size = sizeof(DROPFILES) + names.size();
    // The drop block lives in the window's process, as a drop made there
    // would: a fixed block is its own handle.
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    std::vector<char> block(size);
    auto* drop = reinterpret_cast<DROPFILES*>(block.data());
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    memcpy(block.data() + sizeof(DROPFILES), names.data(), names.size());
    WriteProcessMemory(process, remote, block.data(), size, nullptr);
    CloseHandle(process);
    Post(WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

void ChooseFont(HWND dialog, const char* face, const char* style, const char* size, int color) {
    struct Choice {
        int id;
        const char* text;
    };
    // The font dialog's combo boxes: face, style, size.
    Choice choices[] = {{0x470, face}, {0x471, style}, {0x472, size}};
    for (const Choice& choice : choices) {
        HWND combo = GetDlgItem(dialog, choice.id);
        LRESULT index = strcmp(choice.text, "*") == 0
                            ? 0
                            : SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(choice.text));
        if (index == CB_ERR) {
            std::string offered;
            LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char item[256] = {};
                SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                offered += std::string(i ? "|" : "") + item;
            }
            Print("font-missing", std::string(choice.text) + " among " + offered);
            if (choice.id == 0x472) {
                SetWindowTextA(combo, choice.text);
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(choice.id, CBN_EDITCHANGE),
                             reinterpret_cast<LPARAM>(combo));
            }
            continue;
        }
        SendMessageA(combo, CB_SETCURSEL, index, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(choice.id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    if (color >= 0) {
        HWND combo = GetDlgItem(dialog, 0x473);
        SendMessageA(combo, CB_SETCURSEL, color, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x473, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

void ChooseColor(HWND dialog, int column, int row) {
    // The basic colours: 8 columns by 6 rows in the control 0x2d0.
    HWND area = GetDlgItem(dialog, 0x2d0);
    RECT box;
    GetWindowRect(area, &box);
    POINT point = {box.left + (box.right - box.left) * (2 * column + 1) / 16,
                   box.top + (box.bottom - box.top) * (2 * row + 1) / 12};
    ScreenToClient(dialog, &point);
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

bool Expect(bool condition, const char* what) {
    if (!condition)
        Print("error", what);
    return condition;
}

} // namespace

int Run(int argc, char** argv) {
    std::vector<std::vector<std::string>> commands(1);
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], ";") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    target = FindWindowNow();
    for (const auto& command : commands) {
        if (command.empty())
            continue;
        const std::string& verb = command[0];
        auto arg = [&](size_t i) { return i < command.size() ? command[i].c_str() : ""; };
        auto number = [&](size_t i) { return atoi(arg(i)); };
        if (verb == "find") {
            DWORD start = GetTickCount();
            while (!(target = FindWindowNow()) && GetTickCount() - start < DWORD(number(1)))
                Sleep(20);
            if (!Expect(target != nullptr, "no text window"))
                return 1;
            Print("window", "");
            continue;
        }
        if (verb == "sleep") {
            Sleep(number(1));
            continue;
        }
        if (verb == "boxes") {
            for (int i = 0; i < number(1); ++i) {
                HWND box = WaitDialog(nullptr, number(2));
                if (!Expect(box != nullptr, "no message box"))
                    return 1;
                std::string text;
                EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&text));
                Print("box", text);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                DWORD start = GetTickCount();
                while (IsWindow(box) && GetTickCount() - start < 3000)
                    Sleep(20);
            }
            continue;
        }
        if (verb == "setclip") {
            SetClipboardText(Unescape(arg(1)));
            continue;
        }
        if (verb == "gone") {
            DWORD start = GetTickCount();
            while (target && IsWindow(target) && GetTickCount() - start < DWORD(number(1)))
                Sleep(20);
            Print(target && IsWindow(target) ? "still-there" : "gone", "");
            continue;
        }
        if (!Expect(target != nullptr, "no text window"))
            return 1;
        if (verb == "iconic") {
            Print("iconic", IsIconic(target) ? "1" : "0");
        } else if (verb == "rect") {
            RECT client;
            GetClientRect(target, &client);
            POINT corner = {0, 0};
            ClientToScreen(target, &corner);
            printf("rect %ld %ld %ld %ld\n", corner.x, corner.y, client.right, client.bottom);
            fflush(stdout);
        } else if (verb == "title") {
            char title[256];
            GetWindowTextA(target, title, sizeof title);
            Print("title", title);
        } else if (verb == "chars") {
            for (char c : Unescape(arg(1)))
                Post(WM_CHAR, static_cast<unsigned char>(c), 1);
        } else if (verb == "char") {
            Post(WM_CHAR, number(1), 1 | (number(2) << 16));
        } else if (verb == "key") {
            TypeKey(arg(1));
        } else if (verb == "drag") {
            Drag(number(1), number(2), number(3), number(4));
        } else if (verb == "dragcells") {
            TEXTMETRICA m = FixedFontMetrics();
            int width = m.tmAveCharWidth, height = m.tmHeight - m.tmInternalLeading;
            int leading = m.tmInternalLeading;
            Drag(number(1) * width, number(2) * height + leading, number(3) * width,
                 number(4) * height + leading);
        } else if (verb == "selectall") {
            SelectAll();
        } else if (verb == "copy") {
            std::string text;
            if (CopyWith(command.size() > 1 ? arg(1) : "ctrl+insert", &text))
                Print("clip", text);
            else
                Print("clip-unchanged", "");
        } else if (verb == "waittext") {
            std::string wanted = Unescape(arg(1));
            std::string text;
            DWORD start = GetTickCount();
            bool seen = false;
            while (!seen && GetTickCount() - start < DWORD(number(2))) {
                Trace("select");
                SelectAll();
                seen = CopyWith("ctrl+insert", &text) && text.find(wanted) != std::string::npos;
                if (!seen)
                    Sleep(100);
            }
            Print(seen ? "screen" : "screen-lacks", text);
        } else if (verb == "drop") {
            Drop(std::vector<std::string>(command.begin() + 1, command.end()));
        } else if (verb == "close") {
            Post(WM_CLOSE, 0, 0);
        } else if (verb == "syscmd") {
            Post(WM_SYSCOMMAND, number(1), 0);
        } else if (verb == "menu") {
            UINT state = GetMenuState(GetSystemMenu(target, FALSE), number(1), MF_BYCOMMAND);
            printf("menu %d %s\n", number(1),
                   state == UINT(-1)     ? "missing"
                   : (state & MF_GRAYED) ? "grayed"
                                         : "enabled");
            fflush(stdout);
        } else if (verb == "fontdialog") {
            Post(WM_SYSCOMMAND, 1638, 0);
            HWND dialog = WaitDialog(target, 5000);
            if (!Expect(dialog != nullptr, "no font dialog"))
                return 1;
            ChooseFont(dialog, arg(1), arg(2), arg(3), command.size() > 4 ? number(4) : -1);
        } else if (verb == "colordialog") {
            Post(WM_SYSCOMMAND, 1639, 0);
            HWND dialog = WaitDialog(target, 5000);
            if (!Expect(dialog != nullptr, "no colour dialog"))
                return 1;
            ChooseColor(dialog, number(1), number(2));
        } else if (verb == "vscroll") {
            Post(WM_VSCROLL, number(1), 0);
        } else {
            Print("error", "unknown command " + verb);
            return 2;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    int code = Run(argc, argv);
    fflush(stdout);
    fflush(stderr);
    // Under Wine the ordinary exit of a program that has owned the clipboard
    // sometimes never finishes; everything it had to say is said.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
