#pragma once
// Heap and resident memory of the benchmark process. The heap is counted by the process's own malloc family
// (MemoryProbe.cpp forwards every call to the C library's allocator): while a count runs, every block made or
// freed adds or takes its size, beside the heap in use when the count began (mallinfo2), so the peak between
// two readings is exact. Resident memory is read from /proc/self.
#include <cstddef>

namespace bench {

class HeapCount {
public:
    // Starts counting from the heap in use now (one count at a time; a new one restarts it).
    HeapCount();
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    // Bytes of heap in use now, and the most in use at once since the count began or ResetPeak.
    size_t inUse() const;
    size_t peak() const;
    void ResetPeak();
};

// Bytes resident now (VmRSS) and the most resident since the process began or ResetPeakResident (VmHWM).
size_t ResidentBytes();
size_t PeakResidentBytes();
// The peak resident size starts again from the resident size now (false where the system does not allow it).
bool ResetPeakResident();
// Bytes resident in mappings of files whose path contains `part` (e.g. "dri" for graphics drivers).
size_t ResidentInMappingsOf(const char* part);

inline double Mb(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace bench
