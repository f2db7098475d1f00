// The machine's memory and what this process holds of it.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host_system.h"

namespace pxr {

uint64_t HostSystem::physical_memory() {
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * page_size : 0;
}

// The resident pages of /proc/self/statm (its second field).
uint64_t HostSystem::resident_memory() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    unsigned long long size = 0, resident = 0;
    bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    long page_size = sysconf(_SC_PAGESIZE);
    return read && page_size > 0 ? static_cast<uint64_t>(resident) * page_size : 0;
}

// glibc keeps a freed block below its mapping threshold in the arena of the thread that took
// it, and raises the threshold to the size of every mapped block freed (up to 32 MiB): a
// decoder's buffers of tens of megabytes then stay with each of the threads that once
// decoded. A fixed threshold maps every block from 256 KiB on and unmaps it when it is freed;
// malloc_trim gives back the free pages the arenas hold now.
void HostSystem::hand_back_freed_memory() {
    constexpr int MAPPED_FROM = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, MAPPED_FROM);
    malloc_trim(0);
}

}  // namespace pxr
