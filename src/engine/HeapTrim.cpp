#include "engine/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void SetClientAllocatorSettings() {
#if defined(__GLIBC__)
    // One arena for every thread. Each thread that allocates while another holds the main arena gets an arena of
    // its own (a 64 MiB reservation), trimmed only at its top: the HTTP worker's TLS handshakes (the
    // certificates parsed, the key exchange) left 1.7 MB of 2.3 MB free and resident in its arena through the
    // whole session. The client's other threads (the HTTP worker, the game connection's reader, the pings,
    // the sound callback) allocate little and seldom, so they rarely wait for the main thread's arena.
    mallopt(M_ARENA_MAX, 1);
#endif
}

size_t HeapFreeBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}

void TrimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool HeapTrimSchedule::CheckDue(double now) {
    if (m_sceneLoaded || !m_lastCheck || now - *m_lastCheck >= m_interval) {
        m_sceneLoaded = false;
        m_lastCheck = now;
        return true;
    }
    return false;
}

}  // namespace engine
