#include "MemoryProbe.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

// The C library's own entry points: the process's malloc family below forwards to the next one in the lookup
// order (a heap profiler's, when one is preloaded, else the C library's), and to these while it looks that up.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

long long HeapOfMallinfo() {
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<long long>(mi.uordblks + mi.hblkhd);
}

size_t StatusField(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    size_t kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::strtoull(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

}  // namespace

// A build with AddressSanitizer keeps its own allocator: the count then reads mallinfo2 at each reading, and
// the peak is the highest of those readings.
#if !defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_HEAP 1
namespace {

struct Next {
    void* (*malloc)(size_t) = __libc_malloc;
    void* (*calloc)(size_t, size_t) = __libc_calloc;
    void* (*realloc)(void*, size_t) = __libc_realloc;
    void* (*memalign)(size_t, size_t) = __libc_memalign;
    void (*free)(void*) = __libc_free;
};

// Looked up once, on the first call (dlsym itself may allocate: those calls take the C library's).
const Next& NextAllocator() {
    static thread_local bool looking = false;
    static Next next;
    static std::atomic<bool> found{false};
    if (found.load(std::memory_order_acquire) || looking) return next;
    looking = true;
    Next n;
    if (auto* f = dlsym(RTLD_NEXT, "malloc")) n.malloc = reinterpret_cast<void* (*)(size_t)>(f);
    if (auto* f = dlsym(RTLD_NEXT, "calloc")) n.calloc = reinterpret_cast<void* (*)(size_t, size_t)>(f);
    if (auto* f = dlsym(RTLD_NEXT, "realloc")) n.realloc = reinterpret_cast<void* (*)(void*, size_t)>(f);
    if (auto* f = dlsym(RTLD_NEXT, "memalign")) n.memalign = reinterpret_cast<void* (*)(size_t, size_t)>(f);
    if (auto* f = dlsym(RTLD_NEXT, "free")) n.free = reinterpret_cast<void (*)(void*)>(f);
    next = n;
    found.store(true, std::memory_order_release);
    looking = false;
    return next;
}

// The heap a block takes: what malloc_usable_size reports and the chunk's size word (as mallinfo2 counts).
long long Size(void* p) { return p ? static_cast<long long>(malloc_usable_size(p) + sizeof(size_t)) : 0; }

void Made(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const long long now = g_inUse.fetch_add(Size(p), std::memory_order_relaxed) + Size(p);
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Freed(void* p) {
    if (p && g_counting.load(std::memory_order_relaxed)) g_inUse.fetch_sub(Size(p), std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = NextAllocator().malloc(n);
    Made(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = NextAllocator().calloc(n, size);
    Made(p);
    return p;
}
void* realloc(void* old, size_t n) {
    const long long before = g_counting.load(std::memory_order_relaxed) ? Size(old) : 0;
    void* p = NextAllocator().realloc(old, n);
    if (!p && n != 0) return p;  // the old block stands
    if (g_counting.load(std::memory_order_relaxed)) {
        g_inUse.fetch_sub(before, std::memory_order_relaxed);
        Made(p);
    }
    return p;
}
void free(void* p) {
    Freed(p);
    NextAllocator().free(p);
}
void* memalign(size_t align, size_t n) {
    void* p = NextAllocator().memalign(align, n);
    Made(p);
    return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return memalign(4096, n); }
void* pvalloc(size_t n) { return memalign(4096, (n + 4095) & ~size_t{4095}); }
}
#endif

namespace bench {

HeapCount::HeapCount() {
    g_counting.store(false);
    const long long base = HeapOfMallinfo();
    g_inUse.store(base);
    g_peak.store(base);
    g_counting.store(true);
}

HeapCount::~HeapCount() { g_counting.store(false); }

size_t HeapCount::inUse() const {
#if !defined(BENCH_COUNTS_HEAP)
    g_inUse.store(HeapOfMallinfo());
    if (g_inUse.load() > g_peak.load()) g_peak.store(g_inUse.load());
#endif
    return static_cast<size_t>(g_inUse.load());
}
size_t HeapCount::peak() const {
    inUse();
    return static_cast<size_t>(g_peak.load());
}
void HeapCount::ResetPeak() { g_peak.store(g_inUse.load()); }

size_t ResidentBytes() { return StatusField("VmRSS"); }
size_t PeakResidentBytes() { return StatusField("VmHWM"); }

bool ResetPeakResident() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

size_t ResidentInMappingsOf(const char* part) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return 0;
    char line[512];
    bool inside = false;
    size_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        // A mapping's head line starts with its address range ("5581a000-5581b000 r-xp ..."), a field's with
        // its name and a colon ("Rss:   12 kB").
        const char* space = std::strchr(line, ' ');
        const char* colon = std::strchr(line, ':');
        if (space && (!colon || colon > space)) {
            inside = std::strstr(line, part) != nullptr;
            continue;
        }
        if (inside && std::strncmp(line, "Rss:", 4) == 0) kb += std::strtoull(line + 4, nullptr, 10);
    }
    std::fclose(f);
    return kb * 1024;
}

}  // namespace bench
