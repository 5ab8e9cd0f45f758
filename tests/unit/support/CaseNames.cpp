/*
 * Builds a test case name from its index and the letters and digits of a text.
 */
#include "support/CaseNames.h"

namespace {

constexpr size_t LongestText = 48;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string CaseName(size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    // Starting with a gap separates index and text: 3 with "x = 1;" gives "3_x_1", and trailing
    // punctuation adds nothing.
    bool gap = true;
    for (char c : text) {
        if (name.size() >= LongestText)
            break;
        if (IsNameCharacter(c)) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}
