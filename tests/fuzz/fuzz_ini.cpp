// Ini text from any bytes: reading, listing, writing and rewriting must never
// crash, a rewrite of unchanged text must be stable, and a value written into
// any section found must read back.
#include "support/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::IniDocument doc = kel::IniDocument::fromBytes(std::span<const uint8_t>(data, size));
    const std::string once = doc.toBytes();
    if (kel::IniDocument::fromBytes(once).toBytes() != once)
        std::abort();
    for (const std::string& section : doc.sectionNames()) {
        for (const std::string& key : doc.keyNames(section))
            (void)doc.value(section, key);
    }
    const auto sections = doc.sectionNames();
    const std::string section = sections.empty() ? std::string("S") : sections.front();
    doc.writeString(section, "FuzzKey", "v");
    // A section name holding "]" cannot be found again by its own text; the
    // rest must read back what was written.
    if (section.find(']') == std::string::npos && doc.value(section, "fuzzkey") != std::optional<std::string>("v"))
        std::abort();
    doc.deleteKey(section, "FuzzKey");
    doc.eraseSection(section);
    (void)doc.toBytes();
    return 0;
}
