// Key numbers and character bytes the SDL backend gives the engine.

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/charset.h"
#include "platform/sdl/keys.h"

namespace brixel::sdl {
namespace {

TEST(SdlKeys, MapsToWindowsVirtualKeys) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode position;
        std::uint32_t expected;
    };
    // Letters expect their capital's code whatever the case of the symbol, so SDLK_a gives 65. The
    // position counts only when the symbol is no Latin one: 0x0432 at the place of D gives 68,
    // while Q at the place of A stays 81. Zero means that the key has no number here.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_q, SDL_SCANCODE_A, 81},  // AZERTY: the symbol decides
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F2, SDL_SCANCODE_F2, 113},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 103},
        // A Cyrillic layout: the key in the position of Latin D.
        {0x0432, SDL_SCANCODE_D, 68},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        EXPECT_EQ(VirtualKeyOf(c.key, c.position), c.expected);
    }
}

TEST(SdlKeys, ControlKeysTypeTheirCharacter) {
    EXPECT_EQ(ControlCharacterOf(8), 8);
    EXPECT_EQ(ControlCharacterOf(9), 9);
    EXPECT_EQ(ControlCharacterOf(13), 13);
    EXPECT_EQ(ControlCharacterOf(27), 27);
    // 46 is also the code of a full stop, so passing the key number through would type one.
    EXPECT_EQ(ControlCharacterOf(46), 0);  // Delete types nothing
    EXPECT_EQ(ControlCharacterOf(65), 0);  // letters arrive as text
    // With the second argument set, a letter gives its place in the alphabet: 'Z' is 90, and 90 -
    // 64 = 26.
    EXPECT_EQ(ControlCharacterOf('Z', true), 26);  // Ctrl+Z
    EXPECT_EQ(ControlCharacterOf('A', true), 1);
    EXPECT_EQ(ControlCharacterOf(13, true), 13);
}

TEST(SdlText, Utf8BecomesWindows1252Bytes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;
    };
    // Whatever has no printable Windows-1252 byte is dropped without a substitute, and the text
    // after it must survive. In "\xE2\x82" "A" the unfinished sequence goes but the A stays.
    // Overlong forms must not decode: C0 AF would give a slash and E0 80 8A a line feed. Some
    // literals are split because a following letter such as b would be read as part of the hex
    // escape.
    const Case cases[] = {
        {"ascii", "Abc 1!", "Abc 1!"},
        {"latin-1", "\xC3\xA9\xC3\xBF\xC2\xA0", "\xE9\xFF\xA0"},
        {"euro and quotes", "\xE2\x82\xAC\xE2\x80\x9C\xC5\x92", "\x80\x93\x8C"},
        {"no such byte", "a\xE4\xB8\xAD" "b", "ab"},
        {"outside the basic plane", "\xF0\x9F\x98\x80x", "x"},
        {"controls", "a\x01\x7F\xC2\x85" "b", "ab"},
        {"truncated at the end", "a\xC3", "a"},
        {"broken by a plain byte", "\xE2\x82" "A", "A"},
        {"stray continuation", "\x80z", "z"},
        {"overlong slash", "\xC0\xAF" "q", "q"},
        {"overlong control", "\xE0\x80\x8A" "q", "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.expected);
    }
}

TEST(SdlText, EveryPrintableByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0x20; b <= 0xFF; ++b) {
        // 7F is a control character, and the other five bytes have no character assigned in
        // Windows-1252, so none of them could come back.
        if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
    // The round trip alone would also pass if both directions shared the same wrong table, so one
    // known pair is checked by itself.
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

}  // namespace
}  // namespace brixel::sdl
