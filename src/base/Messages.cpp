/*
 * Turns the message list and the enums of the header into texts. The numbered rows are expanded
 * from ORVAN_ERRORS, so enumerator and text cannot drift apart, and are found by a linear search.
 * Bracket groups and phrases are indexed directly by enum value, which ties their arrays to the
 * enum order.
 */
#include "base/Messages.h"

#include <iterator>

namespace {

struct MessageRow {
    ErrorNumber number;
    const char* text;
};

// The macro's number argument goes unused here, because the enumerator already carries it.
constexpr MessageRow Rows[] = {
#define ORVAN_ERROR_ROW(name, number, text) {ErrorNumber::name, text},
    ORVAN_ERRORS(ORVAN_ERROR_ROW)
#undef ORVAN_ERROR_ROW
};

constexpr const char* GroupNames[] = {"block", "function call", "grouping", "array", "conditional"};

// The texts follow ParameterPhrase order: WholeNumber is 6 and picks "Must be a whole number".
constexpr const char* Phrases[] = {
    "Must not be an array",           "Must be numeric",  "Must be LONG",
    "Must be an array of characters", "Must be an array", "Must be a structure",
    "Must be a whole number",
};

} // namespace

const char PositionLineFormat[] = "Error near: File \"%s\", Line Number %u";

const char BannerVersionFormat[] = "%s: Vok interpreter version %d.%02d.%s";

// Each line takes the program's name as its arguments where it shows it; the
// caller supplies the extension and marker texts of lines 3 and 4.
const char* const UsageLines[] = {
    "\n\nSYNTAX: %s <Code> | <<VokFileSpec | BatchSpec> arg1 arg2 arg3 ...>\nWhere:\n",
    "   Code          - Text code to be interpreted by %s\n",
    "   VokFileSpec   - Executable text file ending with the extension \"%s\"\n",
    "   BatchSpec     - File ending with extension \"%s\" will be executed between\n"
    "                   \"%s\" and \"%s\".\n",
    "   arg1 ...      - arguments passed to main(argc,argv) in the Exec or Batch\n\n",
    "Examples: %s HelloW.vok\n",
    "          %s printf(\"Hello World!\\n\")\n",
    "\nOptions:  %s -h | --help | /?   this text\n",
    "          %s --version          the version\n",
    "          %s %s arg1 ...         the script read from standard input\n",
    "A first line that starts with \"#!\" is a comment, for executable scripts.\n",
    nullptr,
};

const char* MessageText(ErrorNumber number) {
    for (const MessageRow& row : Rows) {
        if (row.number == number)
            return row.text;
    }
    // Reached for None, which has no row; FatalError turns this null into an empty text.
    return nullptr;
}

const char* BracketGroupName(BracketGroup group) { return GroupNames[static_cast<int>(group)]; }

const char* ParameterPhraseText(ParameterPhrase phrase) {
    return Phrases[static_cast<int>(phrase)];
}

// These asserts check only the number of entries; two swapped texts would still compile.
static_assert(std::size(GroupNames) == 5, "ORDER BRACKETS: one name per BracketGroup");
static_assert(std::size(Phrases) == 7, "ORDER PHRASES: one text per ParameterPhrase");
