/*
 * Drives the emulated EMS and XMS managers as a DOS program would, through register structures,
 * and checks the returned registers and the bytes in emulated memory. The helpers fill a fresh
 * register set for one call and return it, so that a test reads results and error codes from the
 * copy. Each test makes its own managers, but the page frame and the conventional memory are
 * reached through far_pointer, outside the manager objects, so tests write their patterns before
 * comparing them.
 */
#include "platform/memory_managers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ems_manager.h"
#include "platform/real_memory.h"
#include "platform/xms_driver.h"

namespace pxr {
namespace {

// The meaning of the arguments depends on the function: for 44h, bx is the logical page, dx the
// handle and al the physical page; for 43h, bx is the page count and the new handle comes back in
// dx.
EmsRegs ems_call(EmsManager& ems, uint8_t ah, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
    EmsRegs r;
    r.ah = ah;
    r.al = al;
    r.bx = bx;
    r.dx = dx;
    ems.int67(r);
    return r;
}

// Start of physical page 0; physical page p begins p * 16384 bytes further on.
uint8_t* frame() {
    return far_pointer(EMS_FRAME_SEGMENT, 0);
}

TEST(EmulatedEms, ReportsStatusFrameAndPageCounts) {
    // 8192 KB in pages of 16 KB make the 512 pages expected below.
    auto ems = make_ems(8192);
    ASSERT_TRUE(ems->installed());
    EXPECT_EQ(ems_call(*ems, 0x40).ah, 0);
    EmsRegs f = ems_call(*ems, 0x41);
    EXPECT_EQ(f.ah, 0);
    EXPECT_EQ(f.bx, EMS_FRAME_SEGMENT);
    EmsRegs count = ems_call(*ems, 0x42);
    EXPECT_EQ(count.bx, 512);
    EXPECT_EQ(count.dx, 512);
    EmsRegs alloc = ems_call(*ems, 0x43, 26);
    ASSERT_EQ(alloc.ah, 0);
    count = ems_call(*ems, 0x42);
    EXPECT_EQ(count.bx, 512 - 26);
    EXPECT_EQ(count.dx, 512);
    EXPECT_EQ(ems_call(*ems, 0x45, 0, alloc.dx).ah, 0);
    EXPECT_EQ(ems_call(*ems, 0x42).bx, 512);
}

TEST(EmulatedEms, RefusesBadRequests) {
    auto ems = make_ems(64);  // 4 pages
    // Three of the four pages are taken, which sets the limits for the cases: 5 pages exceed the
    // total, 2 exceed the one left, and logical page 3 is just past the handle's 0 to 2.
    uint16_t handle = ems_call(*ems, 0x43, 3).dx;
    struct Case {
        const char* what;
        uint8_t ah, al;
        uint16_t bx, dx;
        uint8_t error;
    };
    const Case cases[] = {
        {"zero pages", 0x43, 0, 0, 0, EMS_ERR_ZERO_PAGES},
        {"more than exist", 0x43, 0, 5, 0, EMS_ERR_TOO_MANY_PAGES},
        {"more than are free", 0x43, 0, 2, 0, EMS_ERR_NOT_ENOUGH_PAGES},
        {"map unknown handle", 0x44, 0, 0, 99, EMS_ERR_BAD_HANDLE},
        {"map past the handle's pages", 0x44, 0, 3, handle, EMS_ERR_BAD_LOGICAL_PAGE},
        {"map beyond the frame", 0x44, 4, 0, handle, EMS_ERR_BAD_PHYSICAL_PAGE},
        {"free unknown handle", 0x45, 0, 0, 99, EMS_ERR_BAD_HANDLE},
        {"unknown function", 0x4F, 0, 0, 0, EMS_ERR_BAD_FUNCTION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ems_call(*ems, c.ah, c.bx, c.dx, c.al).ah, c.error) << c.what;
    }
    // The refused calls must have taken and freed nothing: one page is still free.
    EXPECT_EQ(ems_call(*ems, 0x42).bx, 1);
}

TEST(EmulatedEms, AbsentManagerAnswersNothing) {
    auto ems = make_ems(0);
    EXPECT_FALSE(ems->installed());
    for (uint8_t f = 0x40; f <= 0x45; ++f) {
        // bx is 1 so that the allocation among these functions asks for a valid count and fails
        // only because the manager is absent.
        EXPECT_NE(ems_call(*ems, f, 1).ah, 0) << int(f);
    }
}

TEST(EmulatedEms, FrameShowsTheLastMappedPageAndKeepsWhatWasWritten) {
    auto ems = make_ems(8192);
    uint16_t h = ems_call(*ems, 0x43, 3).dx;
    for (uint16_t page = 0; page < 3; ++page) {
        // All three pages pass through physical page 0, so each mapping must save what was written
        // to the page before it.
        ASSERT_EQ(ems_call(*ems, 0x44, page, h, 0).ah, 0);
        std::memset(frame(), 'a' + page, 16384);
    }
    EXPECT_EQ(frame()[0], 'c');
    ASSERT_EQ(ems_call(*ems, 0x44, 0, h, 0).ah, 0);
    EXPECT_EQ(frame()[0], 'a');
    EXPECT_EQ(frame()[16383], 'a');
    ASSERT_EQ(ems_call(*ems, 0x44, 1, h, 0).ah, 0);
    EXPECT_EQ(frame()[100], 'b');
    // The same page in a second physical page: the later mapping holds the only live copy.
    frame()[5] = 'X';
    ASSERT_EQ(ems_call(*ems, 0x44, 1, h, 2).ah, 0);
    EXPECT_EQ(frame()[2 * 16384 + 5], 'X');
    // 'Y' is written only through physical page 2. Mapping logical page 2 there pushes page 1 out,
    // and its return in physical page 0 must show both letters.
    frame()[2 * 16384 + 6] = 'Y';
    ASSERT_EQ(ems_call(*ems, 0x44, 2, h, 2).ah, 0);
    ASSERT_EQ(ems_call(*ems, 0x44, 1, h, 0).ah, 0);
    EXPECT_EQ(frame()[5], 'X');
    EXPECT_EQ(frame()[6], 'Y');
}

TEST(EmulatedEms, FreedPagesComeBackCleared) {
    auto ems = make_ems(8192);
    uint16_t h = ems_call(*ems, 0x43, 1).dx;
    ems_call(*ems, 0x44, 0, h, 0);
    std::memset(frame(), 0x77, 16384);
    ems_call(*ems, 0x45, 0, h);
    uint16_t again = ems_call(*ems, 0x43, 1).dx;
    EXPECT_EQ(ems_call(*ems, 0x44, 0, again, 0).ah, 0);
    EXPECT_EQ(frame()[0], 0);
    // The freed handle number may be given out again, in which case it is valid; otherwise it must
    // be refused.
    EXPECT_EQ(ems_call(*ems, 0x44, 0, h, 0).ah, h == again ? 0 : EMS_ERR_BAD_HANDLE);
}

// ---------------------------------------------------------------- XMS

XmsRegs xms_call(XmsDriver& xms, uint8_t ah, uint16_t dx = 0) {
    XmsRegs r;
    r.ax = static_cast<uint16_t>(ah << 8);
    r.dx = dx;
    xms.call(r);
    return r;
}

// A move structure in conventional memory and the call that uses it.
XmsRegs xms_move(XmsDriver& xms, uint32_t length, uint16_t src_handle, uint32_t src_offset,
                 uint16_t dst_handle, uint32_t dst_offset) {
    uint8_t* m = far_pointer(0x0900, 0);
    // The structure is packed: the source offset sits at byte 6, so values are copied bytewise
    // instead of through wider pointers.
    auto put32 = [](uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); };
    auto put16 = [](uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); };
    put32(m, length);
    put16(m + 4, src_handle);
    put32(m + 6, src_offset);
    put16(m + 10, dst_handle);
    put32(m + 12, dst_offset);
    XmsRegs r;
    r.ax = 0x0B00;
    r.ds = 0x0900;
    r.si = 0;
    xms.call(r);
    return r;
}

TEST(EmulatedXms, MultiplexChecksAndVersion) {
    struct Case {
        uint32_t kb;
        uint16_t version;
        uint16_t al;
    };
    const Case cases[] = {{8192, 0x0300, 0x80}, {8192, 0x0150, 0x80}, {0, 0x0300, 0x00}};
    for (const Case& c : cases) {
        auto xms = make_xms(c.kb, c.version);
        XmsRegs check;
        check.ax = 0x4300;
        xms->int2f(check);
        EXPECT_EQ(check.ax & 0xFF, c.al);
        if (c.al == 0x80) {
            XmsRegs entry;
            entry.ax = 0x4310;
            xms->int2f(entry);
            // ES:BX is joined into one segment-and-offset value, segment in the high half, to
            // match the form of XMS_ENTRY_POINT.
            EXPECT_EQ((uint32_t{entry.es} << 16) | entry.bx, XMS_ENTRY_POINT);
            EXPECT_EQ(xms_call(*xms, 0x00).ax, c.version);
        } else {
            // Without a manager even a request for 1 KB must fail.
            EXPECT_EQ(xms_call(*xms, 0x09, 1).ax, 0);
        }
    }
}

TEST(EmulatedXms, BlocksComeFromTheChosenSize) {
    auto xms = make_xms(1024);
    EXPECT_EQ(xms_call(*xms, 0x08).dx, 1024);
    XmsRegs a = xms_call(*xms, 0x09, 407);
    ASSERT_EQ(a.ax, 1);
    EXPECT_EQ(xms_call(*xms, 0x08).dx, 1024 - 407);
    // 1024 - 406 is 618 KB, one more than the 617 still free.
    XmsRegs b = xms_call(*xms, 0x09, 1024 - 406);
    EXPECT_EQ(b.ax, 0);
    EXPECT_EQ(b.bx & 0xFF, XMS_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(xms_call(*xms, 0x0A, a.dx).ax, 1);
    EXPECT_EQ(xms_call(*xms, 0x08).dx, 1024);
    // A second release of the same handle must be refused, not counted as free memory again.
    XmsRegs again = xms_call(*xms, 0x0A, a.dx);
    EXPECT_EQ(again.ax, 0);
    EXPECT_EQ(again.bx & 0xFF, XMS_ERR_BAD_HANDLE);
}

TEST(EmulatedXms, MovesBetweenConventionalMemoryAndBlocks) {
    auto xms = make_xms(1024);
    uint16_t h = xms_call(*xms, 0x09, 2).dx;
    uint8_t* line = far_pointer(0x2000, 0x0010);
    for (int i = 0; i < 640; ++i) {
        // The low byte of i * 7 repeats only after 256 steps, so a copy shifted by a few bytes
        // would not compare equal.
        line[i] = static_cast<uint8_t>(i * 7);
    }
    // Offset 0x0010, segment 0x2000 in the far address form.
    ASSERT_EQ(xms_move(*xms, 640, 0, 0x20000010, h, 1280).ax, 1);
    uint8_t* back = far_pointer(0x3000, 0);
    // Cleared before each copy back, so that bytes left by an earlier move cannot satisfy the
    // comparison.
    std::memset(back, 0, 640);
    ASSERT_EQ(xms_move(*xms, 640, h, 1280, 0, 0x30000000).ax, 1);
    EXPECT_EQ(std::memcmp(line, back, 640), 0);
    // Block to block, and the last bytes of the block.
    uint16_t h2 = xms_call(*xms, 0x09, 1).dx;
    // 384 + 640 is exactly 1024: a move may end at the block's end.
    ASSERT_EQ(xms_move(*xms, 640, h, 1280, h2, 1024 - 640).ax, 1);
    std::memset(back, 0, 640);
    ASSERT_EQ(xms_move(*xms, 640, h2, 1024 - 640, 0, 0x30000000).ax, 1);
    EXPECT_EQ(std::memcmp(line, back, 640), 0);
}

TEST(EmulatedXms, RefusesMovesOutsideTheirMemory) {
    auto xms = make_xms(1024);
    uint16_t h = xms_call(*xms, 0x09, 1).dx;
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t sh;
        uint32_t so;
        uint16_t dh;
        uint32_t doff;
        uint8_t error;
    };
    // Each row breaks one rule. 1022 + 4 passes the 1024-byte block by two; 0xFFFFFFFE is even, so
    // it gets past the length check and fails on the range; FFFF:FFF0 is linear 0x10FFE0, and 64
    // bytes from there run beyond 0x10FFEF, the last address a far pointer can form.
    const Case cases[] = {
        {"odd length", 3, 0, 0x20000000, h, 0, XMS_ERR_BAD_LENGTH},
        {"unknown source", 2, 77, 0, h, 0, XMS_ERR_BAD_SOURCE_HANDLE},
        {"unknown destination", 2, h, 0, 77, 0, XMS_ERR_BAD_DEST_HANDLE},
        {"source past the block", 2, h, 1024, 0, 0x20000000, XMS_ERR_BAD_SOURCE_OFFSET},
        {"destination end past the block", 4, 0, 0x20000000, h, 1022, XMS_ERR_BAD_DEST_OFFSET},
        {"huge length", 0xFFFFFFFE, h, 0, 0, 0x20000000, XMS_ERR_BAD_SOURCE_OFFSET},
        {"conventional end past memory", 64, h, 0, 0, 0xFFFFFFF0, XMS_ERR_BAD_DEST_OFFSET},
    };
    for (const Case& c : cases) {
        XmsRegs r = xms_move(*xms, c.length, c.sh, c.so, c.dh, c.doff);
        EXPECT_EQ(r.ax, 0) << c.what;
        EXPECT_EQ(r.bx & 0xFF, c.error) << c.what;
    }
}

}  // namespace
}  // namespace pxr
