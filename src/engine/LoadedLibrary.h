#pragma once

#include <string>

namespace engine {

// A shared library opened at run time and the functions looked up in it: the start does not wait for a library
// that only some runs need. Each missing piece is logged under `label` (as a warning, or as an error when
// `missingIsError`); `Complete` tells whether the library and every function looked up were found, and closes
// the library when not. A complete library stays loaded for the run unless its owner closes its `Handle`.
class LoadedLibrary {
public:
    LoadedLibrary(const char* file, std::string label, bool missingIsError);

    // Sets `fn` to the function named `name`, or to null when the library lacks it.
    template <typename Fn>
    void Find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(Symbol(name));
    }

    bool Complete();
    // The library's handle from dlopen (null when it could not be loaded or was not complete).
    void* Handle() const { return m_handle; }

private:
    void* Symbol(const char* name);
    void Report(const std::string& text) const;

    void* m_handle = nullptr;
    std::string m_label;
    bool m_missingIsError = false;
    bool m_all = true;
};

}  // namespace engine
