// Token codes of the compiled program.
//
// Codes below 256 are structural; operator codes carry their precedence class
// in the high byte (1 assignment ... 14 postfix) so that `code >> 8` is the
// binding strength the evaluator uses. The texts are what TokenText returns
// for messages; a null text means the code has none.
//
// ORDER TOKENS: the evaluator and the tokenizer rely on the numeric values.
#pragma once

#include <cstdint>

// Gives each token its number and text in two X-macro lists, which the enum below expands into
// constants and the functions after it classify by number alone. The values are written out, so
// the order of rows does not matter but the ranges do: everything here stays below 256, and 3 and
// 20 are free but fall under the limits LastMarkerCode and LastStatementCode. A new row above 20
// is neither a marker nor a statement starter. Texts are not unique: "(" belongs to three codes,
// so a text does not lead back to one code.
#define ORVAN_STRUCTURAL_TOKENS(X)                                                                 \
    X(TOK_FILE, 1, nullptr)                                                                        \
    X(TOK_LINE, 2, nullptr)                                                                        \
    X(TOK_EMPTY, 4, nullptr)                                                                       \
    X(TOK_NAME, 5, nullptr)                                                                        \
    X(TOK_VALUE, 6, nullptr)                                                                       \
    X(TOK_LOCAL, 7, nullptr)                                                                       \
    X(TOK_GROUP_CLOSE, 8, ")")                                                                     \
    X(TOK_INDEX_CLOSE, 9, "]")                                                                     \
    X(TOK_BLOCK_OPEN, 10, "{")                                                                     \
    X(TOK_BLOCK_CLOSE, 11, "}")                                                                    \
    X(TOK_CALL_CLOSE, 12, ")")                                                                     \
    X(TOK_LABEL, 13, ":")                                                                          \
    X(TOK_SEMICOLON, 14, ";")                                                                      \
    X(TOK_BREAK, 15, "BREAK")                                                                      \
    X(TOK_CONTINUE, 16, "CONTINUE")                                                                \
    X(TOK_GOTO, 17, "GOTO")                                                                        \
    X(TOK_CASE_COLON, 18, ":")                                                                     \
    X(TOK_RETURN, 19, "RETURN")                                                                    \
    X(TOK_IF, 21, "IF")                                                                            \
    X(TOK_ELSE, 22, "ELSE")                                                                        \
    X(TOK_SWITCH, 23, "SWITCH")                                                                    \
    X(TOK_CASE, 24, "CASE")                                                                        \
    X(TOK_DEFAULT, 25, "DEFAULT")                                                                  \
    X(TOK_WHILE, 26, "WHILE")                                                                      \
    X(TOK_DO, 27, "DO")                                                                            \
    X(TOK_FOR, 28, "FOR")                                                                          \
    X(TOK_GROUP_OPEN, 29, "(")                                                                     \
    X(TOK_CALL_OPEN, 30, "(")                                                                      \
    X(TOK_CALL_RESOLVED, 31, "(")                                                                  \
    X(TOK_ARG_COMMA, 32, ",")                                                                      \
    X(TOK_COMMA, 33, ",")                                                                          \
    X(TOK_COND_COLON, 34, ":")

// The low byte only tells operators of one class apart. TOK_SUB is 0x0B02, the second code of
// class 11, and TOK_MUL is 0x0C01 in class 12, so comparing high bytes ranks "*" above "-". An
// operator with two meanings needs two rows: "-" between operands is TOK_SUB, as a sign it is
// TOK_MINUS, 0x0D04, in class 13. A new operator takes a free low byte within its class; moving a
// row to another class changes how strongly it binds.
#define ORVAN_OPERATOR_TOKENS(X)                                                                   \
    X(TOK_ASSIGN, 0x0101, "=")                                                                     \
    X(TOK_MUL_ASSIGN, 0x0102, "*=")                                                                \
    X(TOK_DIV_ASSIGN, 0x0103, "/=")                                                                \
    X(TOK_MOD_ASSIGN, 0x0104, "%=")                                                                \
    X(TOK_ADD_ASSIGN, 0x0105, "+=")                                                                \
    X(TOK_SUB_ASSIGN, 0x0106, "-=")                                                                \
    X(TOK_AND_ASSIGN, 0x0107, "&=")                                                                \
    X(TOK_XOR_ASSIGN, 0x0108, "^=")                                                                \
    X(TOK_OR_ASSIGN, 0x0109, "|=")                                                                 \
    X(TOK_SHL_ASSIGN, 0x010A, "<<=")                                                               \
    X(TOK_SHR_ASSIGN, 0x010B, ">>=")                                                               \
    X(TOK_QUESTION, 0x0201, "?")                                                                   \
    X(TOK_LOGICAL_OR, 0x0301, "||")                                                                \
    X(TOK_LOGICAL_AND, 0x0401, "&&")                                                               \
    X(TOK_BIT_OR, 0x0501, "|")                                                                     \
    X(TOK_BIT_XOR, 0x0601, "^")                                                                    \
    X(TOK_BIT_AND, 0x0701, "&")                                                                    \
    X(TOK_EQ, 0x0801, "==")                                                                        \
    X(TOK_NE, 0x0802, "!=")                                                                        \
    X(TOK_LT, 0x0901, "<")                                                                         \
    X(TOK_LE, 0x0902, "<=")                                                                        \
    X(TOK_GT, 0x0903, ">")                                                                         \
    X(TOK_GE, 0x0904, ">=")                                                                        \
    X(TOK_SHL, 0x0A01, "<<")                                                                       \
    X(TOK_SHR, 0x0A02, ">>")                                                                       \
    X(TOK_ADD, 0x0B01, "+")                                                                        \
    X(TOK_SUB, 0x0B02, "-")                                                                        \
    X(TOK_MUL, 0x0C01, "*")                                                                        \
    X(TOK_DIV, 0x0C02, "/")                                                                        \
    X(TOK_MOD, 0x0C03, "%")                                                                        \
    X(TOK_NOT, 0x0D01, "!")                                                                        \
    X(TOK_BIT_NOT, 0x0D02, "~")                                                                    \
    X(TOK_PLUS, 0x0D03, "+")                                                                       \
    X(TOK_MINUS, 0x0D04, "-")                                                                      \
    X(TOK_INC, 0x0D05, "++")                                                                       \
    X(TOK_DEC, 0x0D06, "--")                                                                       \
    X(TOK_INDEX_OPEN, 0x0E01, "[")                                                                 \
    X(TOK_MEMBER, 0x0E02, ".")

using TokenCode = int16_t;

// The enum is unscoped with a fixed 16-bit type, so its constants work directly as TokenCode
// values in comparisons and shifts. A value above 0x7FFF would not compile; the highest one now is
// 0x0E02.
enum : TokenCode {
// Takes the name and value of a row and drops the text, which is there for other expansions of the
// same lists.
#define ORVAN_TOKEN_ENUM(name, value, text) name = value,
    // Both lists go into one enum, so a name used twice fails to compile. Two names with the same
    // value would compile, so unique values have to be kept by hand.
    ORVAN_STRUCTURAL_TOKENS(ORVAN_TOKEN_ENUM) ORVAN_OPERATOR_TOKENS(ORVAN_TOKEN_ENUM)
#undef ORVAN_TOKEN_ENUM
};

// Nodes with a code of this value or below are position markers (or unused
// codes) that navigation steps over.
constexpr TokenCode LastMarkerCode = 3;

// Codes up to this value are "statement starters" for the label, definition
// and case rules of the tokenizer.
constexpr TokenCode LastStatementCode = 20;

// TOK_ADD, 0x0B01, gives 11 and TOK_ASSIGN, 0x0101, gives 1. Structural codes give 0, below every
// operator, and that includes both comma codes and the colon of a conditional.
constexpr int PrecedenceClass(TokenCode code) { return code >> 8; }
// The lowest operator is TOK_ASSIGN with 257 and the highest structural code is 34, so the limit
// lies in the gap between the two lists.
constexpr bool IsOperator(TokenCode code) { return code > 0xFF; }

// The plain operator behind a compound assignment, or 0.
constexpr TokenCode PlainOperator(TokenCode code) {
    // The pairs are spelled out because no arithmetic links them: 0x0102 leads to 0x0C01, but
    // 0x0105 leads to 0x0B01. A compound assignment added to the list needs its own case here, or
    // it gets the same answer as a plain "=".
    switch (code) {
    case TOK_MUL_ASSIGN: return TOK_MUL;
    case TOK_DIV_ASSIGN: return TOK_DIV;
    case TOK_MOD_ASSIGN: return TOK_MOD;
    case TOK_ADD_ASSIGN: return TOK_ADD;
    case TOK_SUB_ASSIGN: return TOK_SUB;
    case TOK_AND_ASSIGN: return TOK_BIT_AND;
    case TOK_XOR_ASSIGN: return TOK_BIT_XOR;
    case TOK_OR_ASSIGN: return TOK_BIT_OR;
    // The result carries the plain operator's class, here 10 instead of 1, so the binding strength
    // of the assignment itself must come from the original code.
    case TOK_SHL_ASSIGN: return TOK_SHL;
    case TOK_SHR_ASSIGN: return TOK_SHR;
    // TOK_ASSIGN ends here too, so 0 does not mean that the code is no assignment; class 1 is what
    // all the assignments share. No token has the value 0, which keeps it distinct from every real
    // operator.
    default: return 0;
    }
}
