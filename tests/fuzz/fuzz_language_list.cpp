// Feeds bytes to the language-list reader, then names every listed file.
#include "tddata/LanguModul.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::TLangTable table;
    kel::readLanguageList({data, size}, table);
    kel::TLanguModul modul(table);
    modul.LanguageFolder = "/nonexistent/";
    for (int i = 0; i <= table.LangCount + 1; ++i)
        modul.GetLanguageFileName(i);
    return 0;
}
