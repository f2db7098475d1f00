// The keys of one resource file (type and number of every counted resource) and where its
// counted resources end, read in one walk. A run of appends to the file (RESBOX /A) then
// tells clashes, finds the lowest free number of a type and appends without walking the file
// again for every resource: adding n resources costs one walk and n appends, not n squared
// header reads. The file must not be changed through other handles meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "common/resfile.h"

namespace pxr {

class ResKeys {
  public:
    // Walks the file once. False when the header or a resource header cannot be read: the
    // keys read before the failure are kept (res_find finds those too), and append fails, as
    // res_append would.
    bool load(uint16_t handle);
    // As res_find's success for (type, number).
    bool holds(const char type[4], uint32_t number) const;
    // As res_first_free_number: the lowest number of the type that no resource uses, or
    // RES_NO_NUMBER.
    uint32_t first_free_number(const char type[4]);
    // As res_append: the 10-byte header and the data where the counted resources end, then
    // the file header with the count one higher; the keys follow. The file is left positioned
    // after its header.
    int append(uint16_t handle, const char type[4], uint32_t number, uint16_t size,
               const void* data);

  private:
    using Type = std::array<char, 4>;
    struct Numbers {
        std::set<uint32_t> used;
        uint32_t lowest_free = 0;  // nothing below it is free: numbers are only ever added
    };

    static Type type_of(const char type[4]);
    void add_key(const char type[4], uint32_t number);

    std::map<Type, Numbers> numbers_;
    ResFileHeader header_ = {};
    uint32_t end_ = 0;  // where the next resource goes
    bool complete_ = false;
};

}  // namespace pxr
