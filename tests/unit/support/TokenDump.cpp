/*
 * Turns a token list into one line of words that tests can compare as a string. DumpTokens walks
 * the next links from the given node, so nodes before it are not shown, and hands literal values
 * to DumpValue. The last line shown is remembered across nodes, so a line marker appears only when
 * the line changes.
 */
#include "support/TokenDump.h"

#include "core/eval/Value.h"
#include "core/frontend/TokenNode.h"

#include <cstdio>

namespace {

std::string DumpValue(const Value* value) {
    const DataBlock* block = value->block;
    char buffer[64];
    if (block->dimensions == 0) {
        switch (block->type) {
        case TypeInteger: snprintf(buffer, sizeof buffer, "%d", block->storage.intValue); break;
        case TypeFloat: snprintf(buffer, sizeof buffer, "%gf", block->storage.floatValue); break;
        case TypeByte: snprintf(buffer, sizeof buffer, "'%c'", block->storage.byteValue); break;
        default: snprintf(buffer, sizeof buffer, "undefined"); break;
        }
        return buffer;
    }
    // Only byte arrays are spelled out; the contents of other arrays do not show in the dump.
    if (block->type != TypeByte)
        return "array";
    // The quote tells the two kinds apart: double for a block flagged as a string, single for a
    // plain byte array.
    std::string text = block->isString ? "\"" : "'";
    const auto* bytes = static_cast<const unsigned char*>(block->storage.elements);
    for (uint32_t i = 0; i < block->length; ++i) {
        // Bytes outside printable ASCII become a backslash and their decimal number, so a,
        // newline, b reads a\10b; a backslash in the data is copied as it is.
        if (bytes[i] >= 32 && bytes[i] < 127) {
            text += static_cast<char>(bytes[i]);
        } else {
            snprintf(buffer, sizeof buffer, "\\%d", bytes[i]);
            text += buffer;
        }
    }
    return text + (block->isString ? "\"" : "'");
}

} // namespace

std::string DumpTokens(const TokenNode* node, bool withMarkers) {
    std::string dump;
    uint32_t shownLine = 0;
    for (; node; node = node->next) {
        std::string word;
        // A token read from another line than the one shown last gets a
        // marker word of its own, as a marker node does.
        if (withMarkers && node->sourceLine && node->sourceLine != shownLine) {
            shownLine = node->sourceLine;
            dump += (dump.empty() ? "LINE:" : " LINE:") + std::to_string(shownLine);
        }
        switch (node->code) {
        case TOK_FILE:
            // This continue belongs to the for loop, so a hidden marker leaves neither a word nor
            // a space.
            if (!withMarkers)
                continue;
            // Forgetting the line makes the next token show its marker again, even if the new file
            // is at the same line number.
            shownLine = 0;
            word = std::string("FILE:") + (node->operand.text ? node->operand.text : "-");
            break;
        case TOK_LINE:
            if (!withMarkers)
                continue;
            shownLine = node->operand.line;
            word = "LINE:" + std::to_string(node->operand.line);
            break;
        case TOK_EMPTY: word = "EMPTY"; break;
        case TOK_NAME: word = std::string("NAME:") + node->operand.text; break;
        case TOK_VALUE: word = DumpValue(node->operand.value); break;
        case TOK_LABEL: word = std::string("LABEL:") + node->operand.text; break;
        case TOK_GOTO:
            word = std::string("GOTO:") + (node->operand.text ? node->operand.text : "-");
            break;
        case TOK_CALL_OPEN: word = std::string(node->operand.text) + "("; break;
        // The suffixes here and below keep tokens with the same spelling apart, such as the
        // bracket that closes a call.
        case TOK_CALL_CLOSE: word = ")call"; break;
        case TOK_ARG_COMMA: word = ",arg"; break;
        case TOK_CASE_COLON: word = ":case"; break;
        case TOK_COND_COLON: word = ":cond"; break;
        case TOK_MEMBER:
            word = std::string(".") + (node->operand.text ? node->operand.text : "");
            break;
        case TOK_PLUS: word = "+unary"; break;
        case TOK_MINUS: word = "-unary"; break;
        default: word = TokenText(node); break;
        }
        if (!dump.empty())
            dump += ' ';
        dump += word;
    }
    return dump;
}
