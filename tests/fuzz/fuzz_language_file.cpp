// Feeds bytes to the language-file reader the language module uses.
#include "tddata/LanguModul.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::TLangTable table;
    kel::readLanguageFile({data, size}, table);
    return 0;
}
