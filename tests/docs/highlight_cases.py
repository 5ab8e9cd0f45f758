"""The tokens that both highlighting tests check in fixtures/highlight.vok.

Each case: line number (from 1), the token's text, which occurrence of it on
that line (from 1), the Vim syntax group and the TextMate scope expected at
its first character. The engines differ in detail (Vim has no scope for
operators), so only tokens of the classes the grammars promise are listed.
"""

CASES = [
    (1, "#!/usr/bin/env", 1, "vokComment", "comment.line.shebang.vok"),
    (2, "include", 1, "vokInclude", "keyword.control.directive.include.vok"),
    (2, "<lib,vok>", 1, "vokIncluded", "string.quoted.other.lt-gt.include.vok"),
    (3, "define", 1, "vokDefine", "keyword.control.directive.define.vok"),
    (3, "// the", 1, "vokComment", "comment.line.double-slash.vok"),
    (4, "inner", 1, "vokComment", "comment.block.vok"),
    (4, "still_comment", 1, "vokComment", "comment.block.vok"),
    (7, "time", 1, "", "source.vok"),
    (7, "5", 1, "vokNumber", "constant.numeric.integer.vok"),
    (8, "time", 1, "vokBuiltin", "support.function.builtin.vok"),
    (8, "NULL", 1, "vokConstant", "constant.language.vok"),
    (9, "if", 1, "vokConditional", "keyword.control.vok"),
    (9, "strlen", 1, "vokBuiltin", "support.function.builtin.vok"),
    (9, "0x1F", 1, "vokNumber", "constant.numeric.hex.vok"),
    (9, "Time", 1, "", "source.vok"),
    (9, "2.5e3", 1, "vokFloat", "constant.numeric.float.vok"),
    (10, "HOME_DIR", 1, "vokEnvironment", "variable.other.environment.vok"),
    (10, '"a', 1, "vokString", "string.quoted.double.vok"),
    (10, "\\t", 1, "vokEscape", "constant.character.escape.vok"),
    (10, "\\x41", 1, "vokEscape", "constant.character.escape.vok"),
    (10, "`c`", 1, "vokString", "string.quoted.double.vok"),
    (10, '\\"', 1, "vokEscape", "constant.character.escape.vok"),
    (11, "'x'", 1, "vokCharacter", "string.quoted.single.vok"),
    (11, "\\0", 1, "vokEscape", "constant.character.escape.vok"),
    (11, "`C:", 1, "vokString", "string.quoted.other.backtick.vok"),
    (11, "\\T", 1, "vokString", "string.quoted.other.backtick.vok"),
    (12, "WHILE", 1, "vokRepeat", "keyword.control.vok"),
    (13, "fprintf", 1, "vokBuiltin", "support.function.builtin.vok"),
    (13, "stderr", 1, "vokPredefined", "variable.language.vok"),
    (13, "eof", 1, "vokConstant", "constant.language.vok"),
    (13, "_argc", 1, "vokPredefined", "variable.language.vok"),
    (14, "done", 1, "vokLabel", ""),
    (14, "return", 1, "vokStatement", "keyword.control.vok"),
    (14, "VOK_INT", 1, "vokConstant", "constant.language.vok"),
    (14, "017", 1, "vokNumber", "constant.numeric.integer.vok"),
]


def column_of(lines, line, token, occurrence):
    """The 1-based column of the token's occurrence on the line."""
    text = lines[line - 1]
    start = -1
    for _ in range(occurrence):
        start = text.index(token, start + 1)
    return start + 1
