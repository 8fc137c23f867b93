/*
 * Opens a shared library and looks names up in it, folding every failure into m_all, so that a
 * caller makes all its lookups first and asks Complete once at the end.
 */
#include "engine/LoadedLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "engine/Log.h"

namespace engine {

LoadedLibrary::LoadedLibrary(const char* file, std::string label, bool missingIsError)
    : m_label(std::move(label)), m_missingIsError(missingIsError) {
    m_handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        Report(" cannot be loaded: " + std::string(dlerror()));
        m_all = false;
    }
}

void* LoadedLibrary::Symbol(const char* name) {
    // A null handle means m_all is already false, so the names are not reported one by one.
    if (!m_handle) return nullptr;
    void* fn = dlsym(m_handle, name);
    if (!fn) {
        Report(std::string(" has no ") + name);
        m_all = false;
    }
    return fn;
}

bool LoadedLibrary::Complete() {
    if (m_all) return true;
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
    return false;
}

void LoadedLibrary::Report(const std::string& text) const {
    if (m_missingIsError) LogError(m_label + text);
    else LogWarning(m_label + text);
}

}  // namespace engine
