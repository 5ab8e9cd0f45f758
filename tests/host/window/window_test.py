#!/usr/bin/env python3
"""Tests of OrvanWNT's text window under Wine and Xvfb.

Each case writes a small script, starts OrvanWNT.exe with it and acts on the
window as a user would through wndriver.exe (keys, mouse, clipboard, dropped
files, dialogs, message boxes). What the window shows is read back by
selecting it and copying it to the clipboard, or by a screenshot compared
with a stored reference picture.

    window_test.py --program OrvanWNT.exe --driver wndriver.exe --state DIR CASE...

DIR is the one display.sh started. --update-references stores new pictures.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCES = os.path.join(HERE, "reference")


# The programs a case started: any still running when it ends are stopped.
RUNNING = []


class Failure(Exception):
    pass


def check(condition, what, *details):
    if not condition:
        raise Failure(what + "".join("\n    " + str(d) for d in details))


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"r": "\r", "n": "\n", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Window:
    """One run of OrvanWNT with a script, and the driver that acts on it."""

    def __init__(self, options, name, script, arguments=None, env=None):
        """Runs [script] as NAME.vok; a script of None runs NAME.vok found by search.
        [arguments] in place of NAME.vok are the command line (none: the shell)."""
        self.options = options
        self.dir = tempfile.mkdtemp(prefix=name + "-", dir=options.work)
        if script is not None:
            with open(os.path.join(self.dir, name + ".vok"), "w", newline="\r\n") as f:
                f.write(script)
        command = ["wine", options.program] + ([name + ".vok"] if arguments is None else arguments)
        self.process = subprocess.Popen(command, cwd=self.dir, env=env or options.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        RUNNING.append(self.process)

    def drive(self, *commands, timeout=60):
        """Runs driver commands (lists of words) and returns its lines as (tag, text)."""
        argv = ["wine", self.options.driver]
        for i, command in enumerate(commands):
            if i:
                argv.append(";")
            argv.extend(str(word) for word in command)
        started = time.monotonic()
        env = dict(self.options.env, WNDRIVER_TRACE="1") if self.options.verbose else self.options.env
        # Output goes to files, not pipes: a helper process that Wine starts
        # for the driver (the desktop, the clipboard) inherits them and would
        # keep a pipe open long after the driver ended.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            try:
                code = subprocess.run(argv, env=env, stdout=out, stderr=err, timeout=timeout,
                                      stdin=subprocess.DEVNULL).returncode
            except subprocess.TimeoutExpired:
                code = None
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(argv, code, out.read(), err.read())
        if code is None:
            raise Failure(f"the driver did not end: {argv}", result.stdout, result.stderr)
        if self.options.verbose:
            print(f"  {time.monotonic() - started:5.1f} s  {' '.join(argv[2:])}")
            print("         " + result.stdout.replace("\n", "\n         "))
        lines = []
        for line in result.stdout.splitlines():
            tag, _, text = line.partition(" ")
            lines.append((tag, unescape(text)))
        check(result.returncode == 0 and not any(t == "error" for t, _ in lines),
              "the driver failed", argv, result.stdout, result.stderr)
        return lines

    def one(self, tag, *commands):
        """The text of the last line tagged [tag] of a drive."""
        lines = [text for t, text in self.drive(*commands) if t == tag]
        check(lines, f"the driver printed no {tag}", commands)
        return lines[-1]

    def screen(self, wanted, timeout=30000):
        """The window's text once it shows [wanted]."""
        escaped = wanted.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
        lines = self.drive(["find", 10000], ["waittext", escaped, timeout])
        tag, text = lines[-1]
        check(tag == "screen", f"the window never showed {wanted!r}", text)
        return text

    def finish(self, timeout=20):
        started = time.monotonic()
        try:
            code = self.process.wait(timeout)
            if self.options.verbose:
                print(f"  {time.monotonic() - started:5.1f} s  until the program ended ({code})")
            return code
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("OrvanWNT did not end")

    def screenshot(self, name, keep_selection=False):
        """Compares the client area with reference/NAME.png. Unless told to
        keep it, the selection that reading the text left goes first (a click)."""
        if not keep_selection:
            self.drive(["drag", 0, 0, 0, 0], ["sleep", 300])
        x, y, w, h = map(int, self.one("rect", ["find", 5000], ["rect"]).split())
        shot = os.path.join(self.dir, name + ".png")
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.options.env["DISPLAY"]],
                             capture_output=True, check=True).stdout
        subprocess.run(["convert", "xwd:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage", shot],
                       input=xwd, check=True)
        reference = os.path.join(REFERENCES, name + ".png")
        if self.options.update_references or not os.path.exists(reference):
            shutil.copy(shot, reference)
            print(f"stored the reference {reference}")
            return
        compare = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", reference, shot,
                                  "null:"], capture_output=True, text=True)
        try:
            differing = float(compare.stderr.split()[0])
        except (ValueError, IndexError):
            differing = float("inf")  # a different size
        allowed = 0.005 * w * h  # the caret blinks
        if differing > allowed:
            kept = os.path.join(self.options.work, name + "-failed.png")
            shutil.copy(shot, kept)
            raise Failure(f"screenshot {name}: {differing} pixels differ from {reference} "
                          f"(at most {allowed:.0f}); the picture is kept as {kept}",
                          compare.stderr.strip())


# ---- Cases.

KEY_LOOP = r"""
main()
{
    printf("ready\n");
    while ((k = getch()) != 27)
        printf("[%d]", k);
    printf("\nEND\n");
    getch();
}
"""


def case_output(o):
    """Wrapping, empty lines, tabs and backspaces as the window shows them."""
    w = Window(o, "output", r"""
main()
{
    printf("\bA\n");                 // backspace at column 0 of the first line: nothing
    for (i = 0; i < 80; i++)
        putchar('a' + i % 26);       // a full line moves the cursor on at once
    printf("\nnext\n");              // so this line feed leaves an empty line
    for (i = 0; i < 78; i++)
        putchar('b');
    printf("\tc\n");                 // a tab at column 78 fills 78 and 79 and wraps
    printf("abc\tZ\n");              // a tab at column 3 goes to column 8
    printf("first\n\bX");            // backspace at column 0 of a later line
    c = ScreenCursor();
    printf("\ncursor %d %d\nEND\n", c.col, c.row);
    getch();
}
""")
    text = w.screen("END")
    alphabet = "".join(chr(ord("a") + i % 26) for i in range(80))
    expected = ("A\r\n" + alphabet + "\r\nnext\r\n" + "b" * 78 + "  " + "c\r\n" + "abc     Z\r\n"
                + "first" + " " * 74 + "X" + "\r\ncursor 0 8\r\nEND\r\n")
    check(text.startswith(expected), "the window's text", repr(text), repr(expected))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_keys(o):
    """Characters, keys without a character, Shift+Tab, Ctrl+C, kbhit, the title."""
    w = Window(o, "keys", r"""
main()
{
    printf("ready\n");
    while ((k = getch()) != 27) {
        if (k == 'p') {
            while (!(h = kbhit()))
                ;
            printf("(peek %d %d)", h, h == getch());
        }
        printf("[%d]", k);
    }
    printf("\nEND\n");
    getch();
}
""")
    w.screen("ready")
    title = w.one("title", ["title"])
    check(title == "Orvan - keys", "the title names the script", title)
    w.drive(["chars", "a\\t"], ["key", "pgup"], ["key", "delete"], ["key", "f1"],
            ["key", "shift+tab"], ["key", "ctrl+c"], ["key", "ctrl+insert"], ["chars", "p"],
            ["key", "home"], ["chars", "\\e"])
    text = w.screen("END")
    check("[97][9][289][302][368][265][3][301](peek 292 1)[112]\r\nEND" in text,
          "the key codes", repr(text))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_clipboard(o):
    """Ctrl+C on a selection copies and still queues 3; pastes; dropped files."""
    w = Window(o, "clipboard", KEY_LOOP)
    w.screen("ready")
    copied = w.one("clip", ["dragcells", 1, 0, 4, 0], ["copy", "ctrl+c"])
    check(copied == "ead", "Ctrl+C copies the selection", repr(copied))
    first = os.path.join(o.work, "first.vok")
    second = os.path.join(o.work, "second file.txt")
    for path in (first, second):
        open(path, "w").close()
    w.drive(["setclip", "p\\r\\nq"], ["key", "ctrl+v"], ["key", "shift+insert"],
            ["drop", "Z:" + first.replace("/", "\\"), "Z:" + second.replace("/", "\\")],
            ["chars", "\\e"])
    text = w.screen("END")
    codes = "".join(f"[{ord(c)}]" for c in ("Z:" + first.replace("/", "\\") + " Z:" +
                                             second.replace("/", "\\")))
    check(text.startswith("ready\r\n[3][112][13][10][113][22][112][13][10][113]" + codes +
                          "\r\nEND"),
          "Ctrl+C queued 3, the pastes and the dropped names (one space between)", repr(text))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_streams(o):
    """The keyboard as a stream, the cursor and the grid's size."""
    w = Window(o, "streams", r"""
main()
{
    printf("ready\n");
    a = fgetc(stdin);
    b = fgetc(stdin);
    c = fgetc(stdin);
    u = ungetc(13, stdin);
    v = ungetc('q', stdin);
    d = getch();
    gets(line);
    printf("\n%d %d %d %d %d %d [%s]\n", a, b, c, u, v, d, line);
    p = ScreenCursor(-1, -1);
    printf("!");
    printf("cursor %d %d\nEND", p.col, p.row);
    getch();
    s = ScreenSize(0, 0);
    printf("%d %d", s.col, s.row);
    return getch();
}
""")
    w.screen("ready")
    w.drive(["chars", "\\r\\x1aab\\bc\\r"])
    text = w.screen("END")
    check("\r\n13 10 -1 13 113 113 [ac]\r\n" in text,
          "Enter gives 13 then 10, Ctrl+Z the end, a backspace takes back", repr(text))
    check(" !cursor 79 24\r\nEND" in text, "ScreenCursor(-1, -1) is the last cell", repr(text))
    rect = w.one("rect", ["chars", "x"], ["sleep", 500], ["rect"]).split()
    check(rect[2:] != ["657", "350"], "ScreenSize(0, 0) shrinks the window", rect)
    w.drive(["chars", "y"])
    check(w.finish() == ord("y"), "exit code")


def case_console_names(o):
    """A stream opened on "con:" or "CON" writes to the window, with no console behind it."""
    w = Window(o, "connames", r"""
main()
{
    f = fopen("con:", "w");
    fprintf(f, "via %s\n", "con:");
    fputs("and fputs\n", f);
    fclose(f);
    g = fopen("CON", "w");
    fprintf(g, "via CON\n");
    fclose(g);
    freopen("con:", "w", stdout);
    printf("%d reopened\n", fopen("no such dir\\x.txt", "r"));
    printf("END\n");
    getch();
}
""")
    text = w.screen("END")
    check("via con:\r\nand fputs\r\nvia CON\r\n0 reopened\r\nEND" in text,
          "console names are screen streams", repr(text))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_scrollback(o):
    """The 1000-line buffer discards its oldest line and shrinks, then drops, a selection."""
    w = Window(o, "scrollback", r"""
main()
{
    for (i = 0; i < 999; i++)
        printf("line %d\n", i);
    printf("ready");
    while ((k = getch()) != 27) {
        printf("\n");
        if (k != 289)
            printf("[%d]", k);
    }
    printf("\nEND\n");
    getch();
}
""")
    w.screen("ready")
    # From the start of line 0 to column 4 of line 1, seen from the top.
    copied = w.one("clip", ["vscroll", 6], ["dragcells", 0, 0, 4, 1], ["copy"])
    check(copied == "line 0\r\nline", "the selection before", repr(copied))
    copied = w.one("clip", ["key", "pgup"], ["sleep", 300], ["copy"])
    check(copied == "line", "one line gone: the selection starts at line 1's start", repr(copied))
    lines = w.drive(["key", "pgup"], ["sleep", 300], ["copy"])
    check(("clip-unchanged", "") in lines, "two lines gone: no selection to copy", lines)
    w.drive(["chars", "\\e"])
    text = w.screen("END")
    check("[301]" in text, "Ctrl+Insert without a selection is the Insert key", repr(text))
    top = w.one("clip", ["vscroll", 6], ["dragcells", 0, 0, 10, 0], ["copy"])
    check(top == "line 5\r\n", "the oldest line now", repr(top))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_clear(o):
    """ScreenClear blanks the last 25 lines and keeps the scroll-back above them."""
    w = Window(o, "clear", r"""
main()
{
    for (i = 0; i < 40; i++)
        printf("row %d\n", i);
    ScreenClear();
    c = ScreenCursor();
    printf("after %d %d\n", c.col, c.row);
    s = ScreenSize();
    printf("size %d %d\nEND", s.col, s.row);
    getch();
}
""")
    w.screen("END")
    text = w.one("clip", ["vscroll", 6], ["selectall"], ["copy"])
    check(text.startswith("".join(f"row {i}\r\n" for i in range(16)) + "after 0 0\r\nsize 80 25"),
          "the scroll-back above the page stays", repr(text))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


def case_stop(o):
    """Closing the window stops a loop; Ctrl+Break ends a wait; a silent script stays minimised."""
    w = Window(o, "close", r"""
main()
{
    printf("looping\n");
    i = 0;
    for (;;)
        i++;
}
""")
    w.screen("looping")
    w.drive(["close"])
    check(w.finish() == 255, "closing the window ends the program with 255")

    w = Window(o, "suspend", r"""
main()
{
    printf("waiting\n");
    suspend(30000);
    printf("woke %d\n", getch());
    printf("END\n");
    getch();
}
""")
    w.screen("waiting")
    started = time.monotonic()
    w.drive(["char", 3, 70])
    text = w.screen("END")
    check(time.monotonic() - started < 20 and "woke 3" in text,
          "Ctrl+Break ends the wait early and is still queued", repr(text))
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")

    w = Window(o, "silent", "main() { return getch(); }")
    iconic = w.one("iconic", ["find", 10000], ["sleep", 500], ["iconic"])
    check(iconic == "1", "a script that never writes leaves the window minimised")
    w.drive(["chars", "A"])
    check(w.finish() == 65, "the key read while minimised")


def case_errors(o):
    """Errors and the error stream are message boxes, one per write."""
    w = Window(o, "error", "main()\n{\n    x = undefinedthing + 1;\n}\n")
    boxes = [t for tag, t in w.drive(["boxes", 2, 10000]) if tag == "box"]
    check(boxes[0] == '1607: Variable "undefinedthing" is undefined.', "the message", boxes)
    check(boxes[1].startswith("Error near: File \"Z:") and boxes[1].endswith(
        "error.vok\", Line Number 3"), "the position line", boxes)
    check(w.finish() == 255, "a run that ends in error")

    w = Window(o, "stderr", r"""
main()
{
    fprintf(stderr, "to the box %d", 7);
    freopen("err.txt", "w", stderr);
    fprintf(stderr, "to the file");
    fclose(stderr);
    return 3;
}
""")
    boxes = [t for tag, t in w.drive(["boxes", 1, 10000]) if tag == "box"]
    check(boxes == ["to the box 7"], "stderr as a console stream", boxes)
    check(w.finish() == 3, "exit code")
    with open(os.path.join(w.dir, "err.txt")) as f:
        check(f.read() == "to the file", "stderr reopened on a file")


def case_screenshots(o):
    """What the window looks like: text, a selection."""
    w = Window(o, "shot", r"""
main()
{
    printf("Hello World!\n");
    for (i = 1; i <= 30; i++)
        printf("%2d: The quick brown fox jumps over the lazy dog.\t|%*s|\n", i, i % 20, "");
    printf("END");
    getch();
}
""")
    w.screen("END")
    w.screenshot("text")
    w.drive(["dragcells", 4, 10, 20, 14], ["sleep", 300])
    w.screenshot("selection", keep_selection=True)
    w.drive(["chars", "x"])
    check(w.finish() == 0, "exit code")


SETTINGS_KEY = r"HKLM\Software\Halvek\OrvanWNT"


def reg(o, *args):
    return subprocess.run(["wine", "reg", *args], env=o.env, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)


def saved_settings(o):
    query = reg(o, "query", SETTINGS_KEY)
    values = {}
    for line in query.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1] == "REG_SZ":
            values[parts[0]] = parts[2]
    return values


SHOW_TEXT = r"""
main()
{
    printf("Hello World!\nThe chosen font and colour.\nEND");
    getch();
}
"""


def case_settings(o):
    """Font and colour chosen in the dialogs, saved, and used by the next run."""
    reg(o, "delete", SETTINGS_KEY, "/f")
    try:
        w = Window(o, "defaults", SHOW_TEXT)
        w.screen("END")
        w.drive(["syscmd", 1640], ["sleep", 300])
        values = saved_settings(o)
        check(values.get("Color") == "(255,255,255)" and "Font" not in values,
              "saving at once writes white and no font", values)
        w.drive(["fontdialog", "*", "Bold", "10", 1], ["sleep", 300])
        w.drive(["colordialog", 2, 0], ["sleep", 300], ["syscmd", 1640], ["sleep", 300])
        w.drive(["chars", "x"])
        check(w.finish() == 0, "exit code")

        values = saved_settings(o)
        font = values.get("Font", "")
        # Maroon, the second colour of the list; the first fixed-pitch face.
        check(font.startswith("(128,0,0),") and ",0,0,0,700," in font and
              font.endswith('"') and '"' in font[:-1], "the Font text", values)
        fields = font.split(",")
        check(len(fields) == 17, "seventeen fields", font)
        check(values.get("Color") == "(128,255,128)", "the Color text", values)

        w = Window(o, "saved", SHOW_TEXT)
        w.screen("END")
        w.screenshot("font-and-background")
        w.drive(["chars", "x"])
        check(w.finish() == 0, "exit code")

        # A Font text with sixteen fields is ignored as a whole.
        reg(o, "add", SETTINGS_KEY, "/v", "Font", "/d",
            '(0,0,255),-13,0,0,0,700,0,0,0,0,3,2,1,"Courier New"', "/f")
        reg(o, "delete", SETTINGS_KEY, "/v", "Color", "/f")
        w = Window(o, "sixteen", SHOW_TEXT)
        w.screen("END")
        w.screenshot("default-font")
        w.drive(["chars", "x"])
        check(w.finish() == 0, "exit code")
    finally:
        reg(o, "delete", SETTINGS_KEY, "/f")


def case_searchpath(o):
    """The saved VOKPATH is where a script is searched for."""
    library = tempfile.mkdtemp(prefix="vokpath-", dir=o.work)
    with open(os.path.join(library, "found.vok"), "w") as f:
        f.write("main() { return 42; }\n")
    w = Window(o, "found", None)
    boxes = [t for tag, t in w.drive(["boxes", 1, 10000]) if tag == "box"]
    check(w.finish() == 255, "without VOKPATH found.vok is not found", boxes)
    reg(o, "add", SETTINGS_KEY, "/v", "VOKPATH", "/d", "Z:" + library.replace("/", "\\"), "/f")
    try:
        w = Window(o, "found", None)
        check(w.finish() == 42, "found.vok through VOKPATH")
    finally:
        reg(o, "delete", SETTINGS_KEY, "/f")


def case_headless(o):
    """A run that only compiles, and a compile error's two boxes."""
    w = Window(o, "compiles", "x = 1; f(a) { return a; }\n")
    check(w.finish() == 0, "exit code")
    w = Window(o, "compile_error", "x = 3 */ 2\n")
    boxes = [t for tag, t in w.drive(["boxes", 2, 10000]) if tag == "box"]
    check(len(boxes) == 2 and boxes[1].startswith("Error near"), "two boxes", boxes)
    check(w.finish() == 255, "exit code")


def case_shell(o):
    """The shell in the window: the prompt, a command, a line edited with the
    keys without a character and one from the history, exit."""
    env = dict(o.env)
    env.pop("PROMPT", None)
    w = Window(o, "hi", 'main(argc, argv) { printf("hi got %s\\n", argv[argc - 1]); }\n',
               arguments=[], env=env)
    prompt = "[Orvan  Z:" + w.dir.replace("/", "\\") + "]: "
    text = w.screen("]: ")
    check(text.startswith("OrvanWNT: Vok interpreter version") and text.rstrip().endswith(
        prompt.rstrip()), "the banner, then the prompt with the current directory",
        repr(text), repr(prompt))
    w.drive(["chars", "hi one\\r"])
    w.screen("hi got one\r\n\r\n" + prompt)
    # Every key through the system input, so that they keep their order.
    # Up: "hi one"; three Backspaces and "tow": "hi tow"; two Lefts and
    # Delete take the "o" out; End and a Delete there (nothing), "o"; Home,
    # Delete and "h": "hi two". A Backspace at the start does nothing.
    keys = (["up"] + ["back"] * 3 + list("tow") + ["left", "left", "delete", "end", "delete",
            "o", "home", "back", "delete", "h", "enter"])
    w.drive(*(["key", k] for k in keys))
    text = w.screen("hi got two\r\n\r\n" + prompt)
    lines = [line.rstrip() for line in text.rstrip().split("\r\n")]
    check(lines[-7:] == [prompt + "hi one", "hi got one", "", prompt + "hi two", "hi got two", "",
                         prompt.rstrip()], "the edited line as shown and run", lines[-8:])
    w.drive(["chars", "exit\\r"])
    check(w.finish() == 0, "exit code")


# Script windows: each script writes what it saw to out.txt and ends; the
# window group appends its count of live window records after every run.
SCRIPT_WINDOW_HEAD = r"""
#define WM_CREATE 1
#define WM_GETTEXTLENGTH 14
#define WM_NCDESTROY 130
#define WM_USER 1024
send(w, m, a, b) { return DynamicLink("user32", "SendMessageA", STDCALL, w, m, a, b); }
post(w, m, a, b) { return DynamicLink("user32", "PostMessageA", STDCALL, w, m, a, b); }
destroy(w) { return DynamicLink("user32", "DestroyWindow", STDCALL, w); }
iswindow(w) { return DynamicLink("user32", "IsWindow", STDCALL, w); }
"""


class ScriptWindows:
    """One OrvanWNT run of a script that needs no driver."""

    def __init__(self, o, name, script, boxes=0):
        env = dict(o.env)
        self.dir = tempfile.mkdtemp(prefix=name + "-", dir=o.work)
        self.log = os.path.join(self.dir, "records.txt")
        env["ORVAN_WINDOW_RECORD_LOG"] = "Z:" + self.log.replace("/", "\\")
        with open(os.path.join(self.dir, name + ".vok"), "w", newline="\r\n") as f:
            f.write(SCRIPT_WINDOW_HEAD + script)
        process = subprocess.Popen(["wine", o.program, name + ".vok"], cwd=self.dir, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        RUNNING.append(process)
        self.boxes = []
        if boxes:
            driver = subprocess.run(["wine", o.driver, "boxes", str(boxes), "10000"], env=o.env,
                                    capture_output=True, text=True, timeout=60,
                                    stdin=subprocess.DEVNULL)
            self.boxes = [line[4:] for line in driver.stdout.splitlines()
                          if line.startswith("box ")]
        try:
            self.code = process.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure(f"{name}: OrvanWNT did not end")

    def lines(self, name="out.txt"):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [line.rstrip("\r\n") for line in f]


def case_scriptwindows(o):
    """Created and subclassed windows, their functions, DoWindows, filters, the end of a run."""
    run = ScriptWindows(o, "scriptwin", r"""
plainCreation = 0; quietCreation = 0; ticks = 0;
plain(w, m, a, b)
{
    if (m == WM_CREATE)
        plainCreation = peek(b, SWORD32);
}
quiet(w, m, a, b, data)
{
    if (m == WM_CREATE)
        quietCreation = peek(b, SWORD32);
    if (m == WM_GETTEXTLENGTH)
        return 0;
    if (m == WM_USER + 1) {
        data = data + 1;
        return a * 2;
    }
}
looping(w, m, a, b)
{
    if (m == WM_USER + 2) {
        ticks++;
        if (ticks == 3)
            destroy(w);
    }
}
sub(w, m, a, b)
{
    if (m == WM_USER + 5)
        return 77;
}
selfbreak(w, m, a, b)
{
    // Released while it runs: the record goes once this call returns.
    if (m == WM_USER + 6)
        return BreakWindow(w) + 4;
}
main()
{
    out = fopen("out.txt", "w");
    plainWindow = MakeWindow(0, NULL, "plain", "Title", 0, 0, 0, 100, 100, 1234);
    counter = 10;
    cls.background = 0;
    quietWindow = MakeWindow(0, cls, "quiet", "Title", 0, 0, 0, 100, 100, 5678, counter);
    fprintf(out, "made %d %d\n", plainWindow != 0, quietWindow != 0);
    fprintf(out, "creation %d %d\n", plainCreation, quietCreation);
    fprintf(out, "length %d %d\n", send(plainWindow, WM_GETTEXTLENGTH, 0, 0),
            send(quietWindow, WM_GETTEXTLENGTH, 0, 0));
    fprintf(out, "user %d %d\n", send(quietWindow, WM_USER + 1, 21, 0), counter);
    fprintf(out, "base %d %d\n", BaseWindowFunction(quietWindow, WM_GETTEXTLENGTH, 0, 0),
            BaseWindowFunction(ScreenHandle(), WM_GETTEXTLENGTH, 0, 0));

    fprintf(out, "filter %d", MessageFilter(quietWindow, WM_USER + 1, WM_USER + 3));
    filter[0] = WM_USER + 3; filter[1] = WM_USER + 4;
    fprintf(out, " %d", MessageFilter(quietWindow, filter) != 0);
    previous = MessageFilter(quietWindow);
    fprintf(out, " %d %d %d %d", GetArraySpan(previous) + 1, previous[0], previous[1], previous[2]);
    fprintf(out, " %d\n", MessageFilter(quietWindow));

    fprintf(out, "break %d %d %d %d\n", BreakWindow(plainWindow), iswindow(plainWindow),
            BreakWindow(quietWindow), BreakWindow());

    loopWindow = MakeWindow(0, NULL, "looping", NULL, 0, 0, 0, 10, 10, 0);
    post(loopWindow, WM_USER + 2, 0, 0);
    post(loopWindow, WM_USER + 2, 0, 0);
    post(loopWindow, WM_USER + 2, 0, 0);
    rounds = 0;
    while (DoWindows())
        rounds++;
    fprintf(out, "loop %d %d %d %d\n", ticks, rounds, DoWindows(), iswindow(loopWindow));

    staticWindow = DynamicLink("user32", "CreateWindowExA", STDCALL, 0, "STATIC", "s", 0,
                               0, 0, 10, 10, 0, 0, Instance(), 0);
    procedure = DynamicLink("user32", "GetWindowLongA", STDCALL, staticWindow, -4);
    fprintf(out, "subclass %d %d %d\n", SubclassWindow(staticWindow, "sub"),
            SubclassWindow(staticWindow, "sub"), send(staticWindow, WM_USER + 5, 0, 0));
    BreakWindow(staticWindow);
    fprintf(out, "self %d", SubclassWindow(staticWindow, "selfbreak"));
    fprintf(out, " %d", send(staticWindow, WM_USER + 6, 0, 0));
    fprintf(out, " %d\n", send(staticWindow, WM_USER + 6, 0, 0));
    code = Interpret("sub(w, m, a, b) { if (m == 1029) return 78; } "
                     "main() { SubclassWindow(staticWindow, \"sub\"); "
                     "  nested = MakeWindow(0, NULL, NULL, \"nested\", 0, 0, 0, 10, 10, 0); "
                     "  fprintf(out, \"nested %d\\n\", DynamicLink(\"user32\", \"SendMessageA\", "
                     "      STDCALL, staticWindow, 1029, 0, 0)); "
                     "  return nested; }", INTERP_TEXT);
    fprintf(out, "after %d %d %d\n", iswindow(code),
            DynamicLink("user32", "GetWindowLongA", STDCALL, staticWindow, -4) == procedure,
            send(staticWindow, WM_USER + 5, 0, 0));
    fprintf(out, "windows %d\n", WindowList(staticWindow));
    list = WindowList();
    found = 0;
    for (i = 0; i <= GetArraySpan(list); i++)
        found = found || list[i] == ScreenHandle();
    fprintf(out, "top %d\n", found);
    // Left open: the end of the run destroys the one and lets go of the
    // other, whose procedure someone else replaced.
    last = MakeWindow(0, NULL, "plain", NULL, 0, 0, 0, 10, 10, 0);
    fprintf(out, "peek %d\n", DoWindows(1));
    SubclassWindow(staticWindow, "sub");
    user32 = DynamicLink("kernel32", "GetModuleHandleA", STDCALL, "user32");
    other = DynamicLink("kernel32", "GetProcAddress", STDCALL, user32, "DefWindowProcA");
    DynamicLink("user32", "SetWindowLongA", STDCALL, staticWindow, -4, other);
    fprintf(out, "replaced %d %d %d\n", BreakWindow(staticWindow), BreakWindow(), iswindow(last));
    fclose(out);
}
""")
    lines = run.lines()
    expected = ["made 1 1", "creation 1234 5678", "length 5 0", "user 42 11", "base 5 0",
                "filter 0 1 3 1025 1027 1028 0", "break 1 0 1 1", "loop 3 2 0 0",
                "subclass 1 0 77", "self 1 5 0", "nested 78", "after 0 1 0", "windows 0", "top 1",
                "peek 1", "replaced 0 0 1"]
    check(lines == expected, "what the script saw", lines, expected)
    check(run.code == 0, "exit code", run.code)
    records = run.lines("records.txt")
    check(records and records[-1] == "records 0", "every record freed", records)


def case_scriptwindow_errors(o):
    """exit and an error inside a window function end the run that owns the window."""
    for name, body, code, boxes in [("exitwin", "exit(7);", 7, 0),
                                    ("errorwin", "x = nothing + 1;", 255, 2)]:
        run = ScriptWindows(o, name, r"""
f(w, m, a, b)
{
    if (m == WM_USER)
        %s
}
main()
{
    w = MakeWindow(0, NULL, "f", NULL, 0, 0, 0, 10, 10, 0);
    SubclassWindow(ScreenHandle(), "f");
    send(w, WM_USER, 0, 0);
    out = fopen("out.txt", "w");
    fprintf(out, "went on\n");
}
""" % body, boxes)
        check(len(run.boxes) == boxes and (not boxes or run.boxes[0].startswith("1607")),
              f"{name}: the error's boxes", run.boxes)
        check(run.code == code, f"{name}: exit code", run.code)
        check(run.lines() == [], f"{name}: the run went on", run.lines())
        records = run.lines("records.txt")
        check(records and records[-1] == "records 0", f"{name}: every record freed", records)


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--state", required=True, help="the directory display.sh started")
    parser.add_argument("--update-references", action="store_true")
    parser.add_argument("--verbose", action="store_true", help="every driver run and its time")
    parser.add_argument("cases", nargs="*", default=list(CASES))
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.driver = os.path.abspath(options.driver)
    with open(os.path.join(options.state, "display")) as f:
        display = ":" + f.read().strip()
    options.env = dict(os.environ, DISPLAY=display, WINEPREFIX=os.path.join(options.state, "prefix"),
                       WINEDEBUG="-all", WINEARCH="win32", WINEDLLOVERRIDES="mscoree,mshtml=")
    options.work = os.path.join(options.state, "work")
    os.makedirs(options.work, exist_ok=True)
    # The first window program of a while starts Wine's desktop process; two
    # programs starting together with it sometimes hang. One run first.
    subprocess.run(["wine", options.driver, "setclip", "warm-up"], env=options.env, timeout=60,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failed = 0
    for name in options.cases:
        started = time.monotonic()
        try:
            CASES[name](options)
            print(f"ok   {name} ({time.monotonic() - started:.1f} s)")
        except (Failure, subprocess.TimeoutExpired) as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
        for process in RUNNING:
            if process.poll() is None:
                process.kill()
                process.wait()
        RUNNING.clear()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
