// Feeds bytes to the language-list reader, then names every listed file.
//
// One table for the whole run (a table holds 10,000 texts; making one per
// input was most of an input's cost). Before each input it gets the
// built-in list back, the only part of it the reader looks at: the reader
// keeps the previous count and index when a list ends early.
#include "tddata/LanguModul.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kel::TLangTable builtIn;
    static kel::TLangTable table;
    table.LangCodes = builtIn.LangCodes;
    table.LangCount = builtIn.LangCount;
    table.LangIndex = builtIn.LangIndex;
    for (int i = 1; i <= kel::kLangCodeSlots; ++i)
        table.setText(kel::kLangNameBase + i, builtIn.text(kel::kLangNameBase + i));
    kel::readLanguageList({data, size}, table);
    kel::TLanguModul modul(table);
    modul.LanguageFolder = "/nonexistent/";
    for (int i = 0; i <= table.LangCount + 1; ++i)
        modul.GetLanguageFileName(i);
    return 0;
}
