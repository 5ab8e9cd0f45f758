// The message table: every numbered message of the interpreter, the banner
// and usage texts, the bracket-group names of 1101 and the phrases that end
// 5002. Nothing else spells a message text.
#pragma once

// Each row hands X an enumerator name, its number and a printf format. Expanding the list with
// different X macros builds the enum below and the lookup table in Messages.cpp, so a new message
// needs just one new row. The number appears twice, as the second argument and as the digits that
// open the text, and the two must be kept in step by hand. The conversions fix what a caller has
// to pass: DefinitionTooDeep takes a string and then an int, and a wrong type or order is
// undefined behaviour when the text is formatted. Every row but the last ends in a backslash.
#define ORVAN_ERRORS(X)                                                                            \
    X(SourceOpenFailed, 1, "0001: Unable to open source file \"%s\" for reading.")                 \
    X(CannotEvaluateCode, 2, "0002: Cannot evaluate code type %04X (\"%s\") here.")                \
    X(OutOfMemory, 3, "0003: Insufficient Memory to continue operation.")                          \
    X(UnrecognizedDirective, 1001, "1001: Unrecognized Preprocessor Directive \"%s\".")            \
    X(EndCommentWithoutBegin, 1002,                                                                \
      "1002: End comment (\"*/\") found, but no begin comment (\"/*\").")                          \
    X(EndCommentNeverFound, 1003, "1003: End-comment (\"*/\") never found.")                       \
    X(IncludeInitialMissing, 1004, "1004: Initial \"<\" not found for #INCLUDE directive.")        \
    X(IncludeTerminatorMissing, 1005,                                                              \
      "1005: Terminating \"%c\" not found for #INCLUDE directive.")                                \
    X(IncludeTooManyArguments, 1006, "1006: Too many arguments to #include directive.")            \
    X(DefinitionTooDeep, 1007,                                                                     \
      "1007: Definition \"%s\" is replaced within its own replacement more than %d levels deep.")  \
    X(UnmatchedBracket, 1101, "1101: Unmatched %s \"%c\" in function \"%s\"; \"%c\" expected.")    \
    X(MismatchedBrace, 1102, "1102: Mismatched \"}\" in function \"%s\".")                         \
    X(NoMatchingParen, 1103, "1103: No matching \"(\" for \")\" in function \"%s\".")              \
    X(NoMatchingBracket, 1104, "1104: No matching array \"[\" for \"]\" in function \"%s\".")      \
    X(UnterminatedString, 1105, "1105: No terminating <%c> for string %s.")                        \
    X(InitializerCommaExpected, 1106,                                                              \
      "1106: Comma (,) expected between elements of array initialization.")                        \
    X(CaseWithoutValue, 1201, "1201: CASE statement without value in function \"%s\".")            \
    X(NoMatchingConditional, 1202,                                                                 \
      "1202: No matching conditional \"?\" or CASE for \":\" in function \"%s\".")                 \
    X(ConditionalMissingColon, 1203, "1203: Conditional missing \":\".")                           \
    X(WhileNotFoundAfterDo, 1204, "1204: \"while\" not found after \"do\" statement.")             \
    X(BadForStatement, 1205,                                                                       \
      "1205: for statement must meet format \"for(initialization;test;inc/dec-crement) "           \
      "statement\".")                                                                              \
    X(SwitchNeedsExpression, 1206, "1206: Need expression after switch statement.")                \
    X(SwitchNeedsBrace, 1207, "1207: \"{\" must follow switch statement.")                         \
    X(CaseNotEvaluated, 1208, "1208: Could not evaluate CASE expression.")                         \
    X(GotoNeedsLabel, 1209, "1209: Need Goto Label.")                                              \
    X(InvalidParameter, 1401, "1401: Invalid parameter %d declaration for function: %s.")          \
    X(FunctionUnfinished, 1402, "1402: Function %s is unfinished.")                                \
    X(FunctionNotFound, 1403, "1403: Could not locate function \"%s\".")                           \
    X(ParameterNotPassed, 1404,                                                                    \
      "1404: Expected parameter %d has not been passed to function \"%s\".")                       \
    X(LabelNotFound, 1405, "1405: Label \"%s\" not found to go to.")                               \
    X(CallArgumentFailed, 1501, "1501: Error evaluating call argument %d.")                        \
    X(IndexNotEvaluated, 1502, "1502: Could not evaluate array index")                             \
    X(ConditionNotEvaluated, 1503, "1503: Could not evaluate conditional expression.")             \
    X(ExpressionNotEvaluated, 1504,                                                                \
      "1504: Could not evaluate expression. Check variables and function return values.")          \
    X(ParenthesesNotEvaluated, 1505, "1505: Expression in parentheses did not evaluate.")          \
    X(UnaryOperandNotEvaluated, 1506,                                                              \
      "1506: Code following unary operator (\"%s\") did not evaluate.")                            \
    X(ConditionalNotEvaluated, 1507, "1507: Conditional expression did not evaluate.")             \
    X(LogicalNotEvaluated, 1508, "1508: AND (&&) or OR (||) expression did not evaluate.")         \
    X(InitializerElementFailed, 1509, "1509: Element in array initialization did not evaluate.")   \
    X(RecursiveStructureAssign, 1510, "1510: Recursive structure assign (e.g. foo.x = foo)")       \
    X(NotAnArray, 1601, "1601: Variable is not an array.")                                         \
    X(MemberNameMissing, 1602, "1602: Structure member name not provided.")                        \
    X(NotAStructure, 1603, "1603: Variable is not a structure.")                                   \
    X(InvalidOnArray, 1604, "1604: Operation not valid on an array.")                              \
    X(InvalidOnStructure, 1605, "1605: Operation not valid on a structure.")                       \
    X(StructureTruth, 1606, "1606: Cannot evaluate Boolean value of a structure.")                 \
    X(VariableUndefined, 1607, "1607: Variable \"%s\" is undefined.")                              \
    X(NoValue, 1608, "1608: Function returned no value (void), or variable is undefined.")         \
    X(LowerDimension, 1609, "1609: Cannot set Array to lower dimension.")                          \
    X(ElementTypeChange, 1610, "1610: Cannot change variable type if it is an element of array.")  \
    X(ElementDimensionDiffers, 1611,                                                               \
      "1611: An element of an array has a different dimension than its first element.")            \
    X(InvalidOnFloat, 1612, "1612: Operation not valid with floating-point number.")               \
    X(CannotAddArrays, 1701, "1701: Cannot add arrays.")                                           \
    X(DivideByZero, 1702, "1702: Cannot divide by zero.")                                          \
    X(ArrayDifferenceStorage, 1703,                                                                \
      "1703: Array differences only allowed for offsets into the same array.")                     \
    X(NotAnLvalue, 1704, "1704: Variable must be an Lvalue.")                                      \
    X(BinaryNeedsFirstOperand, 1705, "1705: Binary Op needs first operand.")                       \
    X(InvalidParameterCount, 5001, "5001: Invalid parameter count %d passed to function \"%s\".")  \
    X(ParameterError, 5002, "5002: Error with parameter%s %sin function \"%s\": %s.")              \
    X(SpanMaximumNegative, 5100, "5100: Array span Maximum index must be 0 or positive.")          \
    X(SpanMinimumPositive, 5101, "5101: Array span Minimum index must be 0 or negative.")          \
    X(InvalidFileVariable, 5102, "5102: File variable is not valid")                               \
    X(UnknownPrintfType, 5103, "5103: Unknown Format Type Specifier \"%c\" in ?printf string.")    \
    X(ZeroWidth, 5104, "5104: Zero width is invalid.")                                             \
    X(ScanBracketMissing, 5105, "5105: \"]\" character not found in scanf format string.")         \
    X(UnknownScanfType, 5106, "5106: Unrecognized Type character \"%c\" in ?scanf format.")        \
    X(AssertionFailed, 5107, "5107: Assertion Failed:")                                            \
    X(InvalidVaList, 5108, "5108: Invalid VA_LIST.")                                               \
    X(NotInVaList, 5109, "5109: variable not in va_xxx parameter list")                            \
    X(InvalidFposT, 5110, "5110: Invalid fpos_t structure to fsetpos().")                          \
    X(QsortCompareNotInteger, 5111, "5111: qsort compare function must return an integer.")        \
    X(QsortCountTooBig, 5112, "5112: qsort element count is bigger than array.")                   \
    X(UnknownSpawnMode, 5113, "5113: Unrecognized spawn() mode %d.")                               \
    X(SpawnParameterNotString, 5114, "5114: Cannot convert the %d spawn parameter to a string.")   \
    X(PointerParameter, 5115,                                                                      \
      "5115: Parameter to pointer() must be numeric or 1-dimensional numeric array.")              \
    X(InvalidDataDescription, 5116,                                                                \
      "5116: Data description variable is invalid for data conversion.")                           \
    X(BlobTooSmall, 5117,                                                                          \
      "5117: The BLOb is not big enough to contain data; offset too low or size too big.")         \
    X(MemoryNotReadable, 5118, "5118: Memory at address 0x%08X is not readable (%u bytes).")       \
    X(MemoryNotWritable, 5119, "5119: Memory at address 0x%08X is not writable (%u bytes).")       \
    X(DllLoadFailed, 6100, "6100: Error %d loading dll module \"%s\".")                            \
    X(DllParameterType, 6101,                                                                      \
      "6101: Invalid type for parameter %d; must be number, unknown, byte array or blob.")         \
    X(DllConvention, 6102, "6102: Calling convention must be CDECL, PASCAL, or STDCALL.")          \
    X(DllProcedureMissing, 6103, "6103: Error %d getting procedure address.")                      \
    X(SuspendTimer, 6001, "6001: Not enough timer resources available for Suspend().")             \
    X(EnvironmentFileOpen, 6002, "6002: Unable to open environment-variable update file \"%s\"")   \
    X(EnvironmentLineBreak, 6003,                                                                  \
      "6003: Environment variable \"%s\" holds a line break and is left out of update file "       \
      "\"%s\".")                                                                                   \
    X(EnvironmentFileWrite, 6004, "6004: Unable to write environment-variable update file \"%s\"") \
    X(EnvironmentParse, 6090, "6090: Error parsing Environment Variable \"%s\".")                  \
    X(StackTooLow, 8000, "8000: Stack space is too low to continue.")

// The values are the numbers the user sees, so InvalidParameterCount is 5001. That makes the enum
// too sparse to index an array, and MessageText searches for the row instead. The order of rows
// does not affect the values: DllLoadFailed, 6100, stands before SuspendTimer, 6001. A scoped enum
// does not convert to int by itself, so code that needs the number must cast. With int as its
// base, any int can be cast to this type; one that matches no row gives a null text.
enum class ErrorNumber : int {
    // Given here and not in the list, so it has no row and MessageText returns null for it.
    // Numbers in the list should stay distinct and nonzero: a repeated value would still compile,
    // and the lookup would return the text of the first row that has it.
    None = 0,
// Keeps the first two arguments of a row and drops the text: the OutOfMemory row becomes
// "OutOfMemory = 3,". The comma has to come from here because the list puts nothing between its
// rows, and C++ allows one after the last enumerator. The helper macro is undefined right after
// use so that it does not reach the files that include this header, while ORVAN_ERRORS stays
// defined for Messages.cpp to expand again.
#define ORVAN_ERROR_ENUM(name, number, text) name = number,
    ORVAN_ERRORS(ORVAN_ERROR_ENUM)
#undef ORVAN_ERROR_ENUM
};

// The format text of a numbered message; null for ErrorNumber::None or an
// unknown number.
const char* MessageText(ErrorNumber number);

// The position line printed after a message.
extern const char PositionLineFormat[];

// Bracket groups named in 1101, in the order in which the depths are checked.
enum class BracketGroup { Block, FunctionCall, Grouping, Array, Conditional };
// Uses the group's value as an index without a range check, so pass only a declared enumerator:
// Grouping is 2 and gives "grouping". The result is a string literal, which the caller must not
// free. It fits the first %s of 1101: with Grouping, '(', "main" and ')' the message reads 1101:
// Unmatched grouping "(" in function "main"; ")" expected. A new group needs its name at the same
// position in GroupNames.
const char* BracketGroupName(BracketGroup group);

// Phrases that end message 5002.
enum class ParameterPhrase {
    // Value 0, the index of the first phrase. The others count up from here, so an enumerator
    // inserted in the middle shifts those after it, and the texts in Phrases must shift with them.
    NotArray,
    // Gives "Must be numeric", the widest of the three number phrases; Long and WholeNumber are
    // worded more narrowly.
    Numeric,
    // Gives "Must be LONG", which names a type, whereas WholeNumber describes the value.
    Long,
    // Index 3, ahead of the general Array at 4. Swapping the two would tell the user the wrong
    // requirement without failing the count check.
    CharacterArray,
    // The opposite of NotArray: it asks for an array and says nothing about its elements, which
    // CharacterArray does.
    Array,
    // Index 5, "Must be a structure".
    Structure,
    // The last value, 6, so Phrases needs 7 entries. The static_assert in Messages.cpp holds that
    // count as a literal, which has to be raised together with the enum and the array when a
    // phrase is added.
    WholeNumber,
};
// Returns the literal at the phrase's index, without a range check. The phrases have no full stop
// because the format of 5002 adds one after its last %s. The second %s of that format touches the
// word "in", so a text put there must bring its own trailing blank: "", "2 ", "f" and the Numeric
// phrase give 5002: Error with parameter 2 in function "f": Must be numeric.
const char* ParameterPhraseText(ParameterPhrase phrase);

// Banner and usage lines; "%s" where the program's name goes.
extern const char BannerVersionFormat[];
// A null pointer ends the array, and a loop has to stop there because this declaration gives no
// size. The entries differ in how many strings they take: the BatchSpec line needs three, the
// extension and two markers, the standard input line needs two, and the "arg1 ..." line none. A
// caller therefore has to match the arguments to the line. Each entry ends in its own newline, so
// none should be added when printing.
extern const char* const UsageLines[];
