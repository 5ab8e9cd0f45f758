#include "conhost/TerminalKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every code ReadKey would deliver for [bytes] typed at once and followed by
// a pause, decoding as the key read does.
std::vector<int32_t> Codes(const std::string& bytes) {
    std::vector<int32_t> codes;
    size_t at = 0;
    while (at < bytes.size()) {
        auto* start = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        DecodedKey key;
        KeyDecode decoded = DecodeTerminalKey(start, bytes.size() - at, true, &key);
        EXPECT_NE(decoded, KeyDecode::NeedMore) << "at the end, at " << at;
        if (decoded == KeyDecode::NeedMore || key.consumed == 0)
            break;
        for (uint8_t i = 0; i < key.codeCount; ++i)
            codes.push_back(key.codes[i]);
        at += key.consumed;
    }
    return codes;
}

TEST(TerminalKeys, SequencesGiveTheConsoleCodes) {
    struct Case {
        const char* bytes;
        std::vector<int32_t> codes;
    } cases[] = {
        {"a", {97}},
        {"aZ9", {97, 90, 57}},
        {"\r", {13}},
        {"\x03", {3}},
        {"\x7f", {8}},
        {"\xe9", {0xe9}},
        // xterm normal and application cursor modes, and the Linux console
        {"\x1b[D", {0, 75}},
        {"\x1b[Z", {9}}, // Shift+Tab, as the console gives it
        {"\x1b[C", {0, 77}},
        {"\x1b[A", {0, 72}},
        {"\x1b[B", {0, 80}},
        {"\x1bOD", {0, 75}},
        {"\x1bOA", {0, 72}},
        {"\x1b[H", {0, 71}},
        {"\x1b[F", {0, 79}},
        {"\x1bOH", {0, 71}},
        {"\x1b[1~", {0, 71}},
        {"\x1b[7~", {0, 71}},
        {"\x1b[4~", {0, 79}},
        {"\x1b[8~", {0, 79}},
        {"\x1b[2~", {0, 82}},
        {"\x1b[3~", {0, 83}},
        {"\x1b[5~", {0, 73}},
        {"\x1b[6~", {0, 81}},
        {"\x1b[E", {0, 76}},
        {"\x1bOM", {0, 28}},
        // F1 to F12 in their usual spellings
        {"\x1bOP", {0, 59}},
        {"\x1bOQ", {0, 60}},
        {"\x1bOR", {0, 61}},
        {"\x1bOS", {0, 62}},
        {"\x1b[11~", {0, 59}},
        {"\x1b[15~", {0, 63}},
        {"\x1b[17~", {0, 64}},
        {"\x1b[18~", {0, 65}},
        {"\x1b[19~", {0, 66}},
        {"\x1b[20~", {0, 67}},
        {"\x1b[21~", {0, 68}},
        {"\x1b[23~", {0, 87}},
        {"\x1b[24~", {0, 88}},
        {"\x1b[[A", {0, 59}},
        {"\x1b[[E", {0, 63}},
        // modifiers leave the scan code as it is
        {"\x1b[1;5D", {0, 75}},
        {"\x1b[3;2~", {0, 83}},
        {"\x1b[1;2P", {0, 59}},
        // keys run together
        {"\x1b[Dx\x1bOP", {0, 75, 120, 0, 59}},
        {"\x1b[A\x1b[A", {0, 72, 0, 72}},
        // complete sequences for no key are dropped
        {"\x1b[200~x", {120}},
        {"\x1b[I", {}},
        {"\x1b[99~", {}},
        {"\x1bOz", {}},
        {"\x1b[?1;2c", {}},
        // Escape alone, doubled or before another key stands for itself
        {"\x1b", {27}},
        {"\x1b\x1b", {27, 27}},
        {"\x1bx", {27, 120}},
        {"\x1b\x1b[D", {27, 0, 75}},
        // unfinished at the pause: taken byte by byte
        {"\x1b[", {27, 91}},
        {"\x1bO", {27, 79}},
        {"\x1b[1;5", {27, 91, 49, 59, 53}},
        {"\x1b[[", {27, 91, 91}},
        // no key sends this many bytes: not a sequence
        {"\x1b[11111111111111111~",
         {27, 91, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 126}},
        // a control byte inside breaks the sequence off
        {"\x1b[1\x03", {27, 91, 49, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeys, AnUnfinishedSequenceWaitsForMoreBytes) {
    const char* prefixes[] = {"\x1b",     "\x1b[",  "\x1bO",  "\x1b[1", "\x1b[1;",
                              "\x1b[1;5", "\x1b[2", "\x1b[[", "\x1b[?"};
    for (const char* prefix : prefixes) {
        DecodedKey key;
        std::string bytes = prefix;
        EXPECT_EQ(DecodeTerminalKey(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), false, &key),
                  KeyDecode::NeedMore)
            << testing::PrintToString(bytes);
    }
}

TEST(TerminalKeys, OnlyTheFirstKeyIsConsumed) {
    const std::string bytes = "\x1b[3~\x1b";
    DecodedKey key;
    ASSERT_EQ(DecodeTerminalKey(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                false, &key),
              KeyDecode::Key);
    EXPECT_EQ(key.consumed, 4);
    ASSERT_EQ(key.codeCount, 2);
    EXPECT_EQ(key.codes[1], 83);
}

} // namespace
