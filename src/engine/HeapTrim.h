#pragma once
// Hands the pages of the client's freed heap memory back to the system.
//
// glibc's allocator gives memory back only from the top of a heap, and only once the free top exceeds its trim
// threshold, which it raises to twice the largest block it has served by its own mapping and then freed (a
// screen-sized copy makes it megabytes). What is freed below a block still in use stays resident: the lobby's
// scene after the game scene loaded, the parsed certificates of the login's TLS handshakes, the inflated text of
// the first map chunks, vectors that doubled. malloc_trim releases the whole pages of every free chunk, wherever
// it lies; the blocks stay where they are, so nothing in use moves and the next allocation there only faults a
// fresh zero page in.
#include <cstddef>
#include <optional>

namespace engine {

// The allocator's settings for the client's process, set once at its start, before any thread is made.
void SetClientAllocatorSettings();

// The bytes the allocator holds free in its arenas (in use by nobody, resident or not).
size_t HeapFreeBytes();
// Gives the whole free pages of every arena back to the system.
void TrimHeap();

// When to trim: at most once every interval (monotonic seconds), and only when at least minFreeBytes lie free;
// the first check after a scene loaded trims at once when that much is free (a scene's load frees the last
// one's objects and its templates' parsed text).
class HeapTrimSchedule {
public:
    explicit HeapTrimSchedule(double intervalSeconds = 10.0, size_t minFreeBytes = size_t{1} << 20)
        : m_interval(intervalSeconds), m_minFree(minFreeBytes) {}

    // A scene finished loading.
    void SceneLoaded() { m_sceneLoaded = true; }
    // Whether a check of the free bytes is due at now; a check that is due starts the next interval.
    bool CheckDue(double now);
    // Whether freeBytes (read when CheckDue said so) are worth a trim.
    bool WorthTrimming(size_t freeBytes) const { return freeBytes >= m_minFree; }

private:
    double m_interval;
    size_t m_minFree;
    std::optional<double> m_lastCheck;
    bool m_sceneLoaded = false;
};

}  // namespace engine
