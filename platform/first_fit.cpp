/*
 * Manages a range of addresses with two ordered maps, where place() cuts a block from the low end
 * of a hole and remove() turns it back into a hole joined to its neighbours.
 */
#include "platform/first_fit.h"

#include <iterator>

namespace pxr {

void FirstFitSpace::reset(uint32_t begin, uint32_t end) {
    begin_ = begin;
    end_ = end > begin ? end : begin;
    blocks_.clear();
    holes_.clear();
    if (end_ > begin_) {
        holes_[begin_] = end_ - begin_;
    }
}

bool FirstFitSpace::place(uint32_t size, uint32_t* start) {
    for (auto hole = holes_.begin(); hole != holes_.end(); ++hole) {
        if (hole->second < size) {
            continue;
        }
        uint32_t at = hole->first;
        uint32_t rest = hole->second - size;
        holes_.erase(hole);
        if (rest > 0) {
            holes_[at + size] = rest;
        }
        blocks_[at] = size;
        *start = at;
        return true;
    }
    return false;
}

void FirstFitSpace::remove(uint32_t start) {
    auto block = blocks_.find(start);
    if (block == blocks_.end()) {
        return;
    }
    uint32_t size = block->second;
    blocks_.erase(block);
    auto after = holes_.find(start + size);
    if (after != holes_.end()) {
        size += after->second;
        holes_.erase(after);
    }
    // The hole just below this position is the only one that can end at `start`. Removing a block
    // at 150 of size 30 between holes at 100 (size 50) and 180 (size 20) leaves one hole at 100 of
    // size 100.
    auto next = holes_.lower_bound(start);
    if (next != holes_.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == start) {
            before->second += size;
            return;
        }
    }
    holes_[start] = size;
}

uint32_t FirstFitSpace::top() const {
    if (blocks_.empty()) {
        return begin_;
    }
    const auto& [start, size] = *blocks_.rbegin();
    return start + size;
}

}  // namespace pxr
