#include "engine/HeapTrim.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The free bytes are glibc's allocator's: a build with AddressSanitizer has an allocator of its own.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_TRIM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_TRIM_OWN_ALLOCATOR 1
#endif
#endif

namespace {

using engine::HeapTrimSchedule;

// The checks come once an interval has passed since the last one (the first at once), and at the first frame
// after a scene loaded whatever the interval; a check is worth a trim only with enough free bytes.
TEST(HeapTrimTest, ChecksOncePerIntervalAndAfterEachSceneLoad) {
    struct Step {
        double now;
        bool sceneLoaded;
        bool due;
    };
    const Step steps[] = {
        {100.0, false, true},   // the first frame
        {100.5, false, false},  // within the interval
        {109.9, false, false},
        {110.0, false, true},   // a whole interval since the last check
        {110.1, true, true},    // a scene loaded: checked at once
        {110.2, false, false},  // and the interval starts again from that check
        {119.0, false, false},
        {120.1, false, true},
        {120.1, true, true},    // two loads in one frame: one check
        {120.2, true, true},
    };
    HeapTrimSchedule schedule(10.0, 1000);
    for (const Step& s : steps) {
        if (s.sceneLoaded) schedule.SceneLoaded();
        EXPECT_EQ(schedule.CheckDue(s.now), s.due) << "at " << s.now;
    }
    EXPECT_FALSE(schedule.WorthTrimming(999));
    EXPECT_TRUE(schedule.WorthTrimming(1000));
}

// The allocator reports what is freed as free, and a trim leaves every block in use as it was.
TEST(HeapTrimTest, FreedBlocksCountAsFreeAndATrimKeepsTheBlocksInUse) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(std::make_unique<char[]>(16 * 1024));
        std::fill_n(blocks.back().get(), 16 * 1024, char(i));
    }
    const size_t before = engine::HeapFreeBytes();
    for (size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();  // every other block: holes below the top
#if defined(__GLIBC__) && !defined(HEAP_TRIM_OWN_ALLOCATOR)
    EXPECT_GE(engine::HeapFreeBytes(), before + 128 * 16 * 1024 / 2);
#else
    (void)before;
#endif
    engine::TrimHeap();
    for (size_t i = 1; i < blocks.size(); i += 2)
        for (size_t k = 0; k < 16 * 1024; k += 1024) ASSERT_EQ(blocks[i][k], char(i)) << i;
}

}  // namespace
