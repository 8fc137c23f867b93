#pragma once
// What the fuzz targets share: one headless engine for the whole run, with the build's data, in-memory
// preferences and a silent console, and a scratch folder for targets that read files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace fuzzing {

// The engine of the run (made on first use, never destroyed: the fuzzer ends the process).
engine::Engine& SharedEngine();

// Loads an empty scene of that name to put objects in.
void LoadEmptyScene(const std::string& name);

// A folder of this process for files a target writes and reads back.
const std::string& ScratchFolder();

// Takes bytes off the front of a fuzz input.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() {
        if (m_size == 0) return 0;
        --m_size;
        return *m_data++;
    }
    std::string_view Rest() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace fuzzing
