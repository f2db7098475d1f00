#include "platform/real_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace pxr {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

class ArenaTest : public ::testing::Test {
  protected:
    ArenaTest() { conventional_reset(64); }
    ~ArenaTest() override { conventional_reset(DEFAULT_CONVENTIONAL_KB); }
};

// The arena is measured as a far heap: paragraphs, first fit, free memory above the highest
// block only.
TEST_F(ArenaTest, MeasuresAsAFarHeap) {
    EXPECT_EQ(far_free_bytes(), 64u * 1024);
    uint8_t* a = far_alloc(100);  // 7 paragraphs
    uint8_t* b = far_alloc(16);
    EXPECT_EQ(far_block_size(a), 100u);
    EXPECT_EQ(far_offset(a), 0);
    EXPECT_EQ(far_free_bytes(), 64u * 1024 - 112 - 16);
    far_free(a);
    EXPECT_EQ(far_block_size(a), 0u);
    EXPECT_EQ(far_free_bytes(), 64u * 1024 - 112 - 16) << "a hole below b is not counted";
    uint8_t* c = far_alloc(112);
    EXPECT_EQ(far_free_bytes(), 64u * 1024 - 112 - 16) << "the lowest hole is taken first";
    uint8_t* d = far_alloc(far_free_bytes());
    ASSERT_NE(d, nullptr) << "exactly what is left can be had";
    EXPECT_EQ(far_free_bytes(), 0u);
    EXPECT_EQ(far_alloc(1), nullptr);
    for (uint8_t* block : {b, c, d}) {
        far_free(block);
    }
    EXPECT_EQ(far_free_bytes(), 64u * 1024);
}

TEST_F(ArenaTest, SizesThatCannotBeHadFail) {
    for (uint32_t size : {64u * 1024 + 1, 0xFFFFFFF0u, 0xFFFFFFF1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(far_alloc(size), nullptr) << size;
    }
    EXPECT_EQ(far_free_bytes(), 64u * 1024);
}

// However small the blocks, the arena is used up before its layout: the guards never cost
// the programs memory. Filling it block by block stays quick.
TEST_F(ArenaTest, SmallBlocksFillTheWholeArena) {
    conventional_reset(636);
    std::vector<uint8_t*> blocks;
    for (uint8_t* p = far_alloc(1); p != nullptr; p = far_alloc(1)) {
        blocks.push_back(p);
    }
    EXPECT_EQ(far_free_bytes(), 0u);
    EXPECT_EQ(blocks.size(), 636u * 1024 / 16);
    for (size_t i = 0; i < blocks.size(); i += 2) {
        far_free(blocks[i]);
    }
    EXPECT_NE(far_alloc(16), nullptr) << "a freed block's place is used again";
}

TEST_F(ArenaTest, BlocksAreZeroedAndDoNotOverlap) {
    uint8_t* a = far_alloc(48);
    for (int i = 0; i < 48; ++i) {
        a[i] = 0xEE;
    }
    far_free(a);
    uint8_t* b = far_alloc(40);
    uint8_t* c = far_alloc(40);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(b[i], 0) << i;
    }
    EXPECT_TRUE(b + 40 <= c || c + 40 <= b);
    EXPECT_EQ(far_offset(b), 0);
    EXPECT_EQ(far_offset(c), 0);
}

// In the sanitizer build a read or write just outside a block, or into a freed one, is
// reported.
TEST_F(ArenaTest, SanitizerSeesAccessOutsideBlocks) {
    if (!SANITIZED) {
        GTEST_SKIP() << "only the sanitizer build poisons the arena";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    uint8_t* a = far_alloc(32);
    uint8_t* b = far_alloc(32);
    volatile uint8_t* va = a;
    volatile uint8_t* vb = b;
    EXPECT_DEATH(va[32] = 1, "use-after-poison");
    EXPECT_DEATH((void)vb[-1], "use-after-poison");
    uint8_t* odd = far_alloc(5);
    volatile uint8_t* vo = odd;
    vo[4] = 1;
    EXPECT_DEATH(vo[5] = 1, "use-after-poison") << "the rest of a paragraph";
    far_free(b);
    EXPECT_DEATH((void)vb[0], "use-after-poison");
}

}  // namespace
}  // namespace pxr
