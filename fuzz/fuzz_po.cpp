// Fuzzes the reader of the PO term tables.
#include <cstdint>
#include <string>

#include "engine/Localization.h"
#include "support/FuzzHarness.h"

// Parses the whole input as one table, with no leading byte to pick a form, then looks up each
// parsed entry by its id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int malformed = 0;
    auto catalog = engine::PoCatalog::Parse(text, &malformed);
    for (const auto& [id, translation] : catalog.entries()) (void)catalog.Find(id);
    return 0;
}
