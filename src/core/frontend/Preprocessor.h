// The two directives, run by the tokenizer when it meets "#": "#define" adds
// a definition to the context's table, "#include" pushes a reader on the
// stack. Both leave the top reader's cursor where tokenizing goes on.
#pragma once

struct SourceReader;
struct InterpContext;

// `*top`'s cursor is on the "#". An include replaces `*top` with the new
// reader. Returns false (with the error raised) when the directive fails.
bool RunDirective(SourceReader** top, InterpContext* cx);
