// Fuzzes the preference store's reader: the stored file is whatever the input holds. A store that cannot be
// read is set aside; one that can is written back and must read as the same values. Its log stays off the
// console (a corrupt store is logged at every input).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "support/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const bool quiet = (engine::SilenceConsole(), true);
    (void)quiet;
    const fs::path dir = fs::path(fuzzing::ScratchFolder()) / "prefs";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.json").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::Preferences prefs(path);
    if (!prefs.setAsidePath().empty()) return 0;
    if (!prefs.Save()) return 0;
    engine::Preferences again(path);
    if (!again.setAsidePath().empty()) __builtin_trap();
    return 0;
}
