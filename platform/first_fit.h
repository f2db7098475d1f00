// Address-ordered first-fit placement of blocks in a range of addresses, as a DOS far heap
// places them: a new block goes into the lowest hole that holds it. The holes are kept
// beside the blocks, so that placing costs the number of holes below the one chosen, not the
// number of blocks. Used by the conventional arena (real_memory.cpp) from the programs' main
// thread only.
#pragma once

#include <cstdint>
#include <map>

namespace pxr {

class FirstFitSpace {
  public:
    // Forgets every block; the whole range [begin, end) is one hole.
    void reset(uint32_t begin, uint32_t end);
    // Places a block of `size` bytes (non-zero) in the lowest hole that holds it; false when
    // none does.
    bool place(uint32_t size, uint32_t* start);
    // Gives back the block placed at `start`; anything else is ignored.
    void remove(uint32_t start);
    // The end of the highest block, or the beginning of the range when there is none.
    uint32_t top() const;
    uint32_t end() const { return end_; }

  private:
    uint32_t begin_ = 0;
    uint32_t end_ = 0;
    std::map<uint32_t, uint32_t> blocks_;  // start -> size
    std::map<uint32_t, uint32_t> holes_;   // start -> size, never two adjacent
};

}  // namespace pxr
