// Feeds bytes to the language-file reader the language module uses.
//
// One table for the whole run: a table holds 10,000 texts, and making one
// per input was most of an input's cost. The reader only stores entries,
// so what earlier inputs stored does not change what it does with this one.
#include "tddata/LanguModul.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kel::TLangTable table;
    kel::readLanguageFile({data, size}, table);
    return 0;
}
