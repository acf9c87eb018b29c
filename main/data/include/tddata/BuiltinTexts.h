#pragma once
// The German texts the main program carries built in. They fill the text
// table at start-up, before any window exists; a language file then replaces
// them number by number. Numbers without a built-in text start empty.

#include <span>

namespace kel {

struct TBuiltinText {
    int Number;       // text number, 1..2012
    const char* Text; // UTF-8, exactly as shown (trailing blanks included)
};

// All built-in texts in ascending order of their numbers (375 entries).
std::span<const TBuiltinText> builtinTexts();

// The German texts the program shows beyond that table (numbers from 3000
// on: reasons, notices and questions it added), in ascending order. They
// enter the text table with the built-in ones, and language files translate
// them the same way.
std::span<const TBuiltinText> addedTexts();

} // namespace kel
