// The processors this process may run on: those of its affinity mask (what nproc counts),
// else the online ones.
#include <sched.h>
#include <unistd.h>

#include "platform/host_system.h"

namespace pxr {

uint32_t HostSystem::processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<uint32_t>(CPU_COUNT(&set));
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<uint32_t>(online) : 1;
}

}  // namespace pxr
