/*
 * Turns script source into token lists and registers the functions they form. Run steps through
 * the current reader and gives each token start to ScanToken, which as a rule fills the trailing
 * empty node and appends another. Code outside functions collects in one list under an implicit
 * brace; a definition found there is cut out into a list with its own depth counts until its
 * closing brace. Brackets are paired by walking back over built tokens. An error clears ok_, which
 * ends the loop, and Finish then completes the lists and closes the readers.
 */
#include "core/frontend/Tokenizer.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/SharedLiterals.h"
#include "core/eval/Value.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/Preprocessor.h"
#include "core/frontend/SourceReader.h"
#include "core/frontend/TokenNode.h"

#include <cstring>
#include <optional>

namespace {

// Characters that end a word.
constexpr char WordBreaks[] = " \t\n\r+-<>&|=!*/%^~?:,{};()[].'\"`#";

// Filled in at compile time. The zero byte counts as a break, so the scan in Word stops at the end
// of the buffer without a test of its own.
struct WordBreakTable {
    bool breaks[256] = {};
    constexpr WordBreakTable() {
        breaks[0] = true;
        for (const char* c = WordBreaks; *c; ++c)
            breaks[static_cast<unsigned char>(*c)] = true;
    }
};
constexpr WordBreakTable WordBreakLookup;

bool EndsWord(char c) { return WordBreakLookup.breaks[static_cast<unsigned char>(c)]; }

struct Keyword {
    const char* word;
    TokenCode code;
};

constexpr Keyword Keywords[] = {
    {"if", TOK_IF},           {"else", TOK_ELSE},
    {"switch", TOK_SWITCH},   {"case", TOK_CASE},
    {"default", TOK_DEFAULT}, {"while", TOK_WHILE},
    {"do", TOK_DO},           {"for", TOK_FOR},
    {"break", TOK_BREAK},     {"continue", TOK_CONTINUE},
    {"goto", TOK_GOTO},       {"return", TOK_RETURN},
};

// Operators that take a following "=" into themselves.
TokenCode WithAssignment(TokenCode code) {
    // Zero means there is no combined form, and Operator then leaves the "=" for the next token.
    // So "<<=" becomes one token, but "===" becomes TOK_EQ followed by TOK_ASSIGN.
    switch (code) {
    case TOK_BIT_OR: return TOK_OR_ASSIGN;
    case TOK_BIT_XOR: return TOK_XOR_ASSIGN;
    case TOK_BIT_AND: return TOK_AND_ASSIGN;
    case TOK_LT: return TOK_LE;
    case TOK_GT: return TOK_GE;
    case TOK_SHL: return TOK_SHL_ASSIGN;
    case TOK_SHR: return TOK_SHR_ASSIGN;
    case TOK_ADD: return TOK_ADD_ASSIGN;
    case TOK_SUB: return TOK_SUB_ASSIGN;
    case TOK_MUL: return TOK_MUL_ASSIGN;
    case TOK_DIV: return TOK_DIV_ASSIGN;
    case TOK_MOD: return TOK_MOD_ASSIGN;
    case TOK_NOT: return TOK_NE;
    default: return 0;
    }
}

// After these a "+" or "-" is binary.
bool EndsOperand(const TokenNode* token) {
    if (!token)
        return false;
    switch (token->code) {
    case TOK_NAME:
    case TOK_VALUE:
    case TOK_LOCAL:
    case TOK_GROUP_CLOSE:
    case TOK_INDEX_CLOSE:
    case TOK_CALL_CLOSE:
    case TOK_MEMBER: return true;
    default: return false;
    }
}

bool StartsStatement(const TokenNode* token) {
    // Depends on the numeric order of the codes: one that can stand before a new statement must
    // not be above LastStatementCode. No token at all counts as a start.
    return !token || token->code <= LastStatementCode || token->code == TOK_MEMBER;
}

// A "?" counts as an opener because its colon becomes its partner. WalkBack uses this to tell
// which way a partner link points, and CloseParenthesis uses it to jump over nested groups.
bool OpensGroup(TokenCode code) {
    return code == TOK_GROUP_OPEN || code == TOK_CALL_OPEN || code == TOK_INDEX_OPEN ||
           code == TOK_BLOCK_OPEN || code == TOK_QUESTION;
}

bool SameName(const char* a, const char* b) {
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Each depth counts openers not yet closed. They are kept apart for the global code and for a
// definition, so a bracket left open in one is not charged to the other.
struct FunctionInProgress {
    int braceDepth = 0;
    int callDepth = 0;
    int groupDepth = 0;
    int indexDepth = 0;
    int conditionalDepth = 0;
    std::string functionName;
    TokenNode* bodyOpen = nullptr;
    TokenNode* listHead = nullptr; // a definition's own list
};

class Compiler {
public:
    explicit Compiler(InterpContext* cx) : cx_(cx) {}

    bool Run(std::string* source, bool isFile);

private:
    // --- The list being built ---
    // The next node is read from the same line until a line is read.
    void Advance() {
        TokenNode* next = NewTokenAfter(current_);
        next->sourceLine = current_->sourceLine;
        current_ = next;
    }
    void Emit(TokenCode code) {
        current_->code = code;
        Advance();
    }
    void AddFileMarker();
    void AddLineMarker();
    TokenNode* Previous() const { return PrevSignificant(current_); }

    // --- Reading ---
    char*& Cursor() { return top_->cursor; }
    bool NextLine();
    void ScanToken();
    void Operator(TokenCode code, char* next);
    void QuotedLiteral();
    void NumberLiteral();
    void Word();
    void Directive();

    // --- Brackets and colons ---
    TokenNode* WalkBack(bool (*wanted)(TokenCode), bool stopAtSemicolon) const;
    void CloseParenthesis();
    void CloseBracket();
    void Colon();
    void OpenBrace();
    void CloseBrace();
    bool StartDefinition(TokenNode* callOpen);
    bool CheckParameters(TokenNode* callOpen, TokenNode* callClose);
    bool CheckDepths(const FunctionInProgress& fn);
    void ResumeGlobalCode();
    void Finish();

    bool Fail() {
        ok_ = false;
        return false;
    }

    InterpContext* cx_;
    SourceReader* top_ = nullptr;
    TokenNode* first_ = nullptr;   // the implicit brace of the code outside functions
    TokenNode* current_ = nullptr; // the trailing empty node
    FunctionInProgress global_;
    std::optional<FunctionInProgress> definition_;
    FunctionInProgress* fn_ = &global_;
    TokenNode* globalTail_ = nullptr; // where the code outside functions goes on after a cut
    uint16_t globalTailLine_ = 0;     // the line the cut was made at
    int commentDepth_ = 0;
    bool ok_ = true;
    // The context's errorFile points into this string, so it has to be set again after each
    // assignment, which may move the characters. Finish clears errorFile before the Compiler goes
    // away.
    std::string fileForMessages_;
    SharedLiterals literals_;
};

void Compiler::AddFileMarker() {
    current_->code = TOK_FILE;
    current_->sourceLine = 0; // the line comes after it
    current_->operand.text = top_->fileName ? CopyText(top_->fileName) : nullptr;
    if (top_->fileName) {
        fileForMessages_ = top_->fileName;
        cx_->errorFile = fileForMessages_.c_str();
    } else {
        cx_->errorFile = nullptr;
    }
    Advance();
}

// A line that fits the nodes' own field costs no node: the next tokens
// carry it. Longer files get a marker node for each line beyond.
void Compiler::AddLineMarker() {
    cx_->errorLine = top_->lineNumber;
    if (top_->lineNumber <= MaxNodeLine) {
        current_->sourceLine = static_cast<uint16_t>(top_->lineNumber);
        return;
    }
    if (current_->prev && current_->prev->code == TOK_LINE)
        DeleteToken(current_->prev);
    current_->code = TOK_LINE;
    current_->operand.line = top_->lineNumber;
    current_->sourceLine = 0;
    Advance();
}

bool Compiler::NextLine() {
    // When a reader runs out, scanning goes on in its parent, whose cursor has kept its place in
    // the middle of a line. The result is false only when the outermost reader is at its end.
    if (ReadNextLine(top_)) {
        AddLineMarker();
        return true;
    }
    if (!top_->parent)
        return false;
    SourceReader* closed = top_;
    top_ = closed->parent;
    // Compared before the reader is closed, since its name is not to be used after that.
    // Replacement text that shares its parent's name causes no file marker.
    bool fileChanged = !SameName(closed->fileName, top_->fileName);
    CloseSourceReader(closed);
    if (fileChanged)
        AddFileMarker();
    // Needed although the parent has read no new line: the trailing node still carries the
    // position of the reader just closed.
    AddLineMarker();
    return true;
}

void Compiler::Operator(TokenCode code, char* next) {
    if (*next == '=') {
        if (TokenCode combined = WithAssignment(code)) {
            code = combined;
            ++next;
        }
    }
    Emit(code);
    Cursor() = next;
}

void Compiler::ScanToken() {
    char* p = Cursor();
    char c = p[0];
    // strchr also finds the terminating zero of its string, so a zero byte has to be excluded
    // first.
    if (c != '\0' && std::strchr("+-<>&|=/", c) && p[1] == c) {
        TokenCode code = 0;
        switch (c) {
        case '&': code = TOK_LOGICAL_AND; break;
        case '+': code = TOK_INC; break;
        case '-': code = TOK_DEC; break;
        case '<': code = TOK_SHL; break;
        case '=': code = TOK_EQ; break;
        case '>': code = TOK_SHR; break;
        case '|': code = TOK_LOGICAL_OR; break;
        default: // "//": the rest of the line is a comment
            // Only the cursor moves. Run sees the end of the buffer on its next turn and asks
            // NextLine for more.
            Cursor() = p + std::strlen(p);
            return;
        }
        Operator(code, p + 2);
        return;
    }
    switch (c) {
    case '!': Operator(TOK_NOT, p + 1); return;
    case '"':
    case '\'':
    case '`': QuotedLiteral(); return;
    case '#': Directive(); return;
    case '%': Operator(TOK_MOD, p + 1); return;
    case '&': Operator(TOK_BIT_AND, p + 1); return;
    case '(': {
        TokenNode* previous = Previous();
        // Previous looks at tokens, so blanks or line ends between a name and "(" make no
        // difference. A keyword has a code of its own, so the parenthesis in "if (x)" opens a
        // group and not a call.
        if (previous && previous->code == TOK_NAME) {
            previous->code = TOK_CALL_OPEN; // the name itself opens the call
            ++fn_->callDepth;
        } else {
            Emit(TOK_GROUP_OPEN);
            ++fn_->groupDepth;
        }
        Cursor() = p + 1;
        return;
    }
    case ')': CloseParenthesis(); return;
    case '*':
        if (p[1] == '/') {
            RaiseError(cx_, ErrorNumber::EndCommentWithoutBegin);
            Fail();
            return;
        }
        Operator(TOK_MUL, p + 1);
        return;
    // In "a + b" the name before the sign ends an operand, which gives TOK_ADD. In "(+b" the token
    // before it is TOK_GROUP_OPEN, which gives TOK_PLUS.
    case '+': Operator(EndsOperand(Previous()) ? TOK_ADD : TOK_PLUS, p + 1); return;
    case '-': Operator(EndsOperand(Previous()) ? TOK_SUB : TOK_MINUS, p + 1); return;
    case ',': Operator(TOK_COMMA, p + 1); return;
    case '.':
        // A point with a digit after it, as in ".5", begins a number. Otherwise the TOK_MEMBER
        // made here has no text until Word supplies the name.
        if (IsDigit(p[1])) {
            NumberLiteral();
            return;
        }
        Operator(TOK_MEMBER, p + 1);
        return;
    case '/':
        if (p[1] == '*') {
            commentDepth_ = 1;
            Cursor() = p + 2;
            return;
        }
        Operator(TOK_DIV, p + 1);
        return;
    case ':': Colon(); return;
    case ';': Operator(TOK_SEMICOLON, p + 1); return;
    case '<': Operator(TOK_LT, p + 1); return;
    case '=': Operator(TOK_ASSIGN, p + 1); return;
    case '>': Operator(TOK_GT, p + 1); return;
    case '?':
        ++fn_->conditionalDepth;
        Operator(TOK_QUESTION, p + 1);
        return;
    case '[':
        ++fn_->indexDepth;
        Operator(TOK_INDEX_OPEN, p + 1);
        return;
    case ']': CloseBracket(); return;
    case '^': Operator(TOK_BIT_XOR, p + 1); return;
    case '{': OpenBrace(); return;
    case '|': Operator(TOK_BIT_OR, p + 1); return;
    case '}': CloseBrace(); return;
    case '~': Operator(TOK_BIT_NOT, p + 1); return;
    default:
        if (IsDigit(c))
            NumberLiteral();
        else
            Word();
        return;
    }
}

void Compiler::NumberLiteral() {
    Value* value = NewValue(TypeUndefined, 0);
    // At least one character is consumed even when ParseLiteral fails, so the main loop moves on.
    // The node then keeps the value as the failed parse left it.
    const char* end = Cursor() + 1;
    if (!ParseLiteral(value, cx_, Cursor(), false, &end))
        end = Cursor() + 1;
    literals_.Share(value);
    current_->code = TOK_VALUE;
    current_->operand.value = value;
    Advance();
    Cursor() = const_cast<char*>(end);
}

// The bytes a literal value holds: one for a character, the elements of a
// one-dimensional byte array otherwise.
const uint8_t* LiteralBytes(const Value* value, size_t* count) {
    const DataBlock* block = value->block;
    if (block->dimensions == 0) {
        *count = 1;
        return &block->storage.byteValue;
    }
    *count = block->length;
    return static_cast<const uint8_t*>(block->storage.elements);
}

void Compiler::QuotedLiteral() {
    char* open = Cursor();
    char quote = *open;
    char* close = open + 1;
    while (*close && *close != quote) {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // literal. Between backquotes a backslash is an ordinary character. The test of close[1]
        // keeps the scan from jumping over the end of the buffer.
        if (*close == '\\' && quote != '`' && close[1])
            close += 2;
        else
            ++close;
    }
    if (!*close) {
        RaiseError(cx_, ErrorNumber::UnterminatedString, quote, open);
        Fail();
        return;
    }
    Cursor() = close + 1;

    // Empty single quotes hold no literal: the token keeps an undefined
    // value, which the evaluator reports where it is used.
    Value* literal = NewValue(TypeUndefined, 0);
    ParseLiteral(literal, cx_, open, false, nullptr);

    TokenNode* previous = Previous();
    if (literal->block->type == TypeByte && previous && previous->code == TOK_VALUE &&
        previous->operand.value->block->type == TypeByte) {
        // Adjacent literals are one literal.
        Value* earlier = previous->operand.value;
        // A single character has no elements to extend, so an array of one byte takes its place.
        // For 'a' 'b' the array starts with length 1 and the second byte is written at index 1.
        if (earlier->block->dimensions == 0) {
            Value* array = NewValue(TypeByte, 1);
            WriteBytes(array, &earlier->block->storage.byteValue, 0, 1);
            ReleaseValue(earlier);
            previous->operand.value = earlier = array;
        }
        size_t count = 0;
        const uint8_t* bytes = LiteralBytes(literal, &count);
        int32_t length = static_cast<int32_t>(earlier->block->length);
        // The last byte of a string is overwritten by the first byte of the addition. With "ab"
        // "cd", each three bytes long, writing starts at index 2 and the result is 2 + 3 = 5
        // bytes.
        int32_t start = earlier->block->isString ? length - 1 : length;
        WriteBytes(earlier, bytes, start, count);
        if (literal->block->isString)
            earlier->block->isString = 1;
        ReleaseValue(literal);
        if (earlier->block->isString)
            earlier->isLiteralText = 1;
        // No Advance here: the trailing node was not filled and is still free for the next token.
        return;
    }
    if (literal->block->isString)
        literal->isLiteralText = 1;
    current_->code = TOK_VALUE;
    current_->operand.value = literal;
    Advance();
}

void Compiler::Word() {
    char* start = Cursor();
    char* end = start;
    // Each break character other than a blank has its own case in ScanToken, so a word that gets
    // here has at least one character and the cursor moves forward.
    while (!EndsWord(*end))
        ++end;
    size_t length = static_cast<size_t>(end - start);
    Cursor() = end;

    // Keywords come before definitions, so a definition with the name of a keyword has no effect.
    // Comparing the first letter saves the full comparison for most words.
    for (const Keyword& keyword : Keywords) {
        if (FoldCase(start[0]) == keyword.word[0] &&
            EqualFoldedLength(start, length, keyword.word)) {
            Emit(keyword.code);
            return;
        }
    }

    if (const char* replacement = LookUpDefinition(cx_->defines, start, length)) {
        // A definition that names itself would open reader after reader without end. The limit
        // turns that into an error.
        if (top_->replacementDepth >= MaxReplacementDepth) {
            std::string name(start, length);
            RaiseError(cx_, ErrorNumber::DefinitionTooDeep, name.c_str(), MaxReplacementDepth);
            Fail();
            return;
        }
        // The cursor of the old reader already stands behind the word, so its line goes on there
        // once the replacement is used up.
        top_ = OpenTextReader(top_, replacement);
        return;
    }

    char* name = CopyText(start, length);
    TokenNode* previous = Previous();
    // An operand without text marks a goto or "." still waiting for its name. Deleting it and
    // giving its code to the current node leaves one token, and a second word after ".x" finds the
    // text set and becomes a TOK_NAME.
    if (previous && (previous->code == TOK_GOTO || previous->code == TOK_MEMBER) &&
        !previous->operand.text) {
        // goto L and .x are single tokens carrying the name.
        TokenCode code = previous->code;
        DeleteToken(previous);
        current_->code = code;
    } else {
        current_->code = TOK_NAME;
    }
    current_->operand.text = name;
    Advance();
}

void Compiler::Directive() {
    SourceReader* before = top_;
    if (!RunDirective(&top_, cx_)) {
        Fail();
        return;
    }
    // The counterpart to NextLine: a directive that opened a reader with another name is followed
    // by a file marker, and NextLine adds one again on the way back.
    if (top_ != before && !SameName(top_->fileName, before->fileName)) {
        AddFileMarker();
        AddLineMarker();
    }
}

// Walks back over built tokens of the current function, stepping over every
// complete group, to the nearest wanted token; null at the function's body
// brace (or at a semicolon when asked).
TokenNode* Compiler::WalkBack(bool (*wanted)(TokenCode), bool stopAtSemicolon) const {
    for (TokenNode* token = Previous(); token; token = PrevSignificant(token)) {
        if (token == fn_->bodyOpen)
            return nullptr;
        if (wanted(token->code))
            return token;
        if (stopAtSemicolon && token->code == TOK_SEMICOLON)
            return nullptr;
        // A partnered token that is no opener is the far end of a complete group, so the walk
        // resumes in front of its opener. In "(a[i]" the "]" leads to its "[", and the "(" is
        // found next. An opener without a partner is passed over, which is how "(a[b)" still pairs
        // its parentheses and leaves the open "[" to CheckDepths.
        if (token->partner && !OpensGroup(token->code))
            token = token->partner;
    }
    return nullptr;
}

void Compiler::CloseParenthesis() {
    ++Cursor();
    TokenNode* open = WalkBack(
        [](TokenCode code) { return code == TOK_GROUP_OPEN || code == TOK_CALL_OPEN; }, false);
    if (!open) {
        RaiseError(cx_, ErrorNumber::NoMatchingParen, fn_->functionName.c_str());
        Fail();
        return;
    }
    TokenNode* close = current_;
    if (open->code == TOK_GROUP_OPEN) {
        close->code = TOK_GROUP_CLOSE;
        --fn_->groupDepth;
    } else {
        close->code = TOK_CALL_CLOSE;
        --fn_->callDepth;
        // Only now is it known which commas separate arguments. In f(a, (b, c)) the first becomes
        // TOK_ARG_COMMA and the one in the inner group stays TOK_COMMA. An inner call has had its
        // own commas changed when it closed. The partners are linked after this loop, so the
        // call's own closing token must end it.
        for (TokenNode* token = NextSignificant(open); token && token != close;
             token = NextSignificant(token)) {
            if (token->code == TOK_COMMA)
                token->code = TOK_ARG_COMMA;
            else if (token->partner && OpensGroup(token->code))
                token = token->partner; // commas of nested groups stay
        }
    }
    open->partner = close;
    close->partner = open;
    Advance();
}

void Compiler::CloseBracket() {
    ++Cursor();
    TokenNode* open = WalkBack([](TokenCode code) { return code == TOK_INDEX_OPEN; }, false);
    if (!open) {
        RaiseError(cx_, ErrorNumber::NoMatchingBracket, fn_->functionName.c_str());
        Fail();
        return;
    }
    current_->code = TOK_INDEX_CLOSE;
    // Both directions are needed: WalkBack jumps from the closer to the opener, and the comma loop
    // in CloseParenthesis jumps from the opener to the closer.
    open->partner = current_;
    current_->partner = open;
    --fn_->indexDepth;
    Advance();
}

void Compiler::Colon() {
    ++Cursor();
    TokenNode* previous = Previous();
    if (previous && previous->code == TOK_NAME && StartsStatement(PrevSignificant(previous))) {
        previous->code = TOK_LABEL; // "L:" makes no token of its own
        return;
    }
    if (previous && previous->code == TOK_DEFAULT) {
        Emit(TOK_CASE_COLON);
        return;
    }
    if (previous && previous->code == TOK_CASE) {
        RaiseError(cx_, ErrorNumber::CaseWithoutValue, fn_->functionName.c_str());
        Fail();
        return;
    }
    // The nearest open "?" or "case" of this statement owns the colon. In "case a ? b : c :" the
    // first colon pairs with the "?". For the second, the walk jumps from that colon back over the
    // "?" and reaches "case".
    TokenNode* opener =
        WalkBack([](TokenCode code) { return code == TOK_QUESTION || code == TOK_CASE; }, true);
    // An opener directly before the colon means that "?" has nothing between it and ":".
    if (!opener || opener == previous) {
        RaiseError(cx_, ErrorNumber::NoMatchingConditional, fn_->functionName.c_str());
        Fail();
        return;
    }
    if (opener->code == TOK_QUESTION) {
        current_->code = TOK_COND_COLON;
        current_->partner = opener;
        opener->partner = current_;
        --fn_->conditionalDepth;
        Advance();
    } else {
        Emit(TOK_CASE_COLON);
    }
}

// Accepts only names that contain a lower-case letter, and deletes the commas between them so that
// the names alone remain. The number in the error counts from 1: f(a, 5) fails at parameter 2. An
// empty list skips the loop and passes the test after it.
bool Compiler::CheckParameters(TokenNode* callOpen, TokenNode* callClose) {
    int number = 1;
    TokenNode* token = NextSignificant(callOpen);
    while (token != callClose) {
        if (token->code != TOK_NAME || !HasLowerLetter(token->operand.text))
            break;
        TokenNode* after = NextSignificant(token);
        if (after == callClose)
            return true;
        if (after->code != TOK_ARG_COMMA) {
            ++number;
            break;
        }
        // Stepped past before the comma is deleted, because DeleteToken reuses its next link.
        token = NextSignificant(after);
        DeleteToken(after);
        ++number;
    }
    if (token == callClose)
        return true;
    RaiseError(cx_, ErrorNumber::InvalidParameter, number, callOpen->operand.text);
    return Fail();
}

// Cuts the definition that starts at `callOpen` out of the code outside
// functions into a list of its own, and makes it the current function.
bool Compiler::StartDefinition(TokenNode* callOpen) {
    TokenNode* callClose = callOpen->partner;
    // There is a node before the call in every case, as the implicit brace heads the global list.
    // ResumeGlobalCode appends after this node later.
    globalTail_ = callOpen->prev;
    globalTail_->next = nullptr;
    callOpen->prev = nullptr;

    // The definition's tokens on the line of its name take the position
    // of the list's own line marker (the line of the brace) instead.
    globalTailLine_ = callOpen->sourceLine;
    for (TokenNode* node = callOpen; node && node->sourceLine == globalTailLine_; node = node->next)
        node->sourceLine = 0;

    TokenNode* head = callOpen;
    // CurrentSourcePosition follows prev links within one list, so once cut off the definition can
    // no longer reach the file marker of the global list and needs its own.
    if (top_->fileName) {
        TokenNode* file = NewTokenAfter(nullptr);
        file->code = TOK_FILE;
        file->operand.text = CopyText(top_->fileName);
        TokenNode* line = NewTokenAfter(file);
        line->code = TOK_LINE;
        line->operand.line = top_->lineNumber;
        line->next = callOpen;
        callOpen->prev = line;
        head = file;
    }

    definition_.emplace();
    definition_->functionName = callOpen->operand.text;
    definition_->listHead = head;
    // Points into definition_, so it must be set back to global_ whenever definition_ is reset.
    fn_ = &*definition_;
    return CheckParameters(callOpen, callClose);
}

void Compiler::OpenBrace() {
    ++Cursor();
    TokenNode* previous = Previous();
    // A call at the start of a statement, outside functions and outside any block there, is a
    // definition's head once a brace follows. While a definition is current, fn_ differs from
    // global_, so definitions do not nest.
    if (previous && previous->code == TOK_CALL_CLOSE && fn_ == &global_ &&
        global_.braceDepth == 1 && StartsStatement(PrevSignificant(previous->partner))) {
        // After a bad parameter definition_ stays set, and Finish deletes its list.
        if (!StartDefinition(previous->partner))
            return;
    }
    current_->code = TOK_BLOCK_OPEN;
    // Sets the boundary for WalkBack, so brackets in the body cannot pair with tokens in the
    // parameter list.
    if (fn_->braceDepth == 0)
        fn_->bodyOpen = current_;
    ++fn_->braceDepth;
    Advance();
}

bool Compiler::CheckDepths(const FunctionInProgress& fn) {
    struct Depth {
        int depth;
        BracketGroup group;
        char open, close;
    };
    const Depth depths[] = {
        {fn.braceDepth, BracketGroup::Block, '{', '}'},
        {fn.callDepth, BracketGroup::FunctionCall, '(', ')'},
        {fn.groupDepth, BracketGroup::Grouping, '(', ')'},
        {fn.indexDepth, BracketGroup::Array, '[', ']'},
        {fn.conditionalDepth, BracketGroup::Conditional, '?', ':'},
    };
    // Only the first nonzero count is reported, in the order of the table. The text "(a[b)" ends
    // with groupDepth 0 and indexDepth 1, so the message is about "[".
    for (const Depth& d : depths) {
        if (d.depth != 0) {
            RaiseError(cx_, ErrorNumber::UnmatchedBracket, BracketGroupName(d.group), d.open,
                       fn.functionName.c_str(), d.close);
            return Fail();
        }
    }
    return true;
}

void Compiler::ResumeGlobalCode() {
    // Ends the life of functionName and of the object fn_ points to, so callers must be done with
    // both.
    definition_.reset();
    fn_ = &global_;
    current_ = NewTokenAfter(globalTail_);
    // Code after the definition on its last line has the position the
    // definition started at, as the code before it.
    current_->sourceLine = globalTailLine_;
}

void Compiler::CloseBrace() {
    ++Cursor();
    TokenNode* open = WalkBack([](TokenCode code) { return code == TOK_BLOCK_OPEN; }, false);
    if (!open && fn_ != &global_)
        open = fn_->bodyOpen; // the walk stops at the body brace, which is the match
    if (!open || open == first_) {
        RaiseError(cx_, ErrorNumber::MismatchedBrace, fn_->functionName.c_str());
        Fail();
        return;
    }
    current_->code = TOK_BLOCK_CLOSE;
    open->partner = current_;
    current_->partner = open;
    --fn_->braceDepth;
    // An inner block, or a block in the global code, just continues its list. The body brace ends
    // the list instead, without another trailing node.
    if (open != fn_->bodyOpen || fn_ == &global_) {
        Advance();
        return;
    }
    // The definition is complete.
    TokenNode* list = definition_->listHead;
    // A definition is registered as soon as it closes, so those before a later error remain
    // registered even though the compile fails.
    if (CheckDepths(*definition_)) {
        FunctionDef* def = NewScriptFunction(open);
        RegisterFunction(cx_, def, definition_->functionName.c_str(), true);
    } else {
        DeleteTokenList(list);
    }
    ResumeGlobalCode();
}

void Compiler::Finish() {
    if (commentDepth_ > 0) {
        RaiseError(cx_, ErrorNumber::EndCommentNeverFound);
        Fail();
    }
    if (definition_) {
        RaiseError(cx_, ErrorNumber::FunctionUnfinished, definition_->functionName.c_str());
        Fail();
        DeleteTokenList(definition_->listHead);
        // The trailing node went with the deleted list. The global list needs a new one before its
        // closing brace can be written.
        ResumeGlobalCode();
    }
    current_->code = TOK_BLOCK_CLOSE;
    current_->partner = first_;
    first_->partner = current_;
    --global_.braceDepth;
    // After an error the text was not read to its end, so nonzero counts would only be a
    // consequence of it.
    if (ok_)
        CheckDepths(global_);
    // The global code is registered after an error as well, so success is to be judged by the
    // result of Run and not by the function being there.
    FunctionDef* def = NewScriptFunction(first_);
    RegisterFunction(cx_, def, GlobalInitializationName, true);

    // CurrentSourcePosition prefers errorFile over the current token, so leaving it set would give
    // running code the compile-time position.
    cx_->errorFile = nullptr;
    cx_->errorLine = 0;
    while (top_) {
        SourceReader* parent = top_->parent;
        CloseSourceReader(top_);
        top_ = parent;
    }
}

bool Compiler::Run(std::string* source, bool isFile) {
    if (isFile) {
        top_ = OpenSourceFile(cx_, source->c_str(), nullptr);
        // The caller's string receives the name the reader holds. Without a name the compile
        // counts as failed: the loop in Run is not entered, but Finish still runs and closes the
        // reader.
        if (top_->fileName)
            *source = top_->fileName;
        else
            Fail();
        // With no first line, the cursor is put on the terminating zero, so the loop goes straight
        // to NextLine.
        if (!ReadNextLine(top_))
            top_->cursor = top_->buffer + std::strlen(top_->buffer);
    } else {
        top_ = OpenTextReader(nullptr, source->c_str());
    }

    first_ = NewTokenAfter(nullptr);
    first_->code = TOK_BLOCK_OPEN;
    global_.functionName = GlobalInitializationName;
    global_.bodyOpen = first_;
    // Starts at 1 for the implicit brace, which no character of the source closes. Finish takes it
    // off again.
    global_.braceDepth = 1;
    // Has to exist before the markers are added, since they are written into the trailing node.
    current_ = NewTokenAfter(first_);
    AddFileMarker();
    AddLineMarker();

    while (ok_) {
        char* p = Cursor();
        if (*p == '\0') {
            if (!NextLine())
                break;
        } else if (commentDepth_ > 0) {
            // Comments nest: an inner opening raises the depth from 1 to 2, and it takes two
            // closings to get back to 0. The depth is a member and not tied to a line, so a
            // comment can go on over line ends.
            if (p[0] == '*' && p[1] == '/') {
                --commentDepth_;
                Cursor() = p + 2;
            } else if (p[0] == '/' && p[1] == '*') {
                ++commentDepth_;
                Cursor() = p + 2;
            } else {
                Cursor() = p + 1;
            }
        } else if (IsBlank(*p)) {
            Cursor() = p + 1;
        } else {
            ScanToken();
        }
    }
    Finish();
    return ok_;
}

} // namespace

bool CompileSource(InterpContext* cx, std::string* source, bool isFile) {
    Compiler compiler(cx);
    return compiler.Run(source, isFile);
}
