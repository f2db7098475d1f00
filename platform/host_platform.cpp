/*
 * Builds the host objects from environment settings and installs them as the program's platform.
 * The objects are owned by one static structure, while the Platform handed to set_platform() holds
 * plain pointers into it. Order matters: the terminal is built from the video and system objects,
 * and the platform is filled in once everything exists.
 */
#include "platform/host_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/bios_video.h"
#include "platform/host_files.h"
#include "platform/host_files_impl.h"
#include "platform/host_paper.h"
#include "platform/host_printer.h"
#include "platform/host_signals.h"
#include "platform/host_system.h"
#include "platform/host_terminal.h"
#include "platform/memory_managers.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

uint32_t kilobytes_from_env(const char* name, uint32_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    // The whole value must be a decimal number up to 1048576: "640" is taken, while "640K" stops
    // at the K and gives the fallback. "0" is valid and does not mean the default.
    return (end != nullptr && *end == '\0' && n <= 1048576ul) ? static_cast<uint32_t>(n) : fallback;
}

bool monochrome_requested() {
    const char* v = std::getenv("PXR_MONO");
    const char* term = std::getenv("TERM");
    // Either condition is enough, so PXR_MONO=0 does not switch off a TERM that contains "mono".
    return (v != nullptr && std::string(v) == "1") ||
           (term != nullptr && std::string(term).find("mono") != std::string::npos);
}

std::string host_cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

// Members are destroyed in reverse order, so the terminal goes before the video and system objects
// it was built from.
struct HostObjects {
    std::unique_ptr<HostSystem> system;
    std::unique_ptr<BiosVideo> video;
    std::unique_ptr<DosFiles> files;
    std::unique_ptr<HostTerminal> terminal;
    std::unique_ptr<Printer> printer;
    std::unique_ptr<Paper> paper;
    std::unique_ptr<EmsManager> ems;
    std::unique_ptr<XmsDriver> xms;
};

}  // namespace

void install_host_platform() {
    static HostObjects host;
    install_signal_handlers();
    conventional_reset(kilobytes_from_env("PXR_CONV_KB", DEFAULT_CONVENTIONAL_KB));
    host.system = std::make_unique<HostSystem>();
    host.video = std::make_unique<BiosVideo>(monochrome_requested() ? 7 : 3);
    host.files = make_host_files(drive_map_from_environment());
    // Programs run from the shell key start in the folder the selector shows.
    auto* files = static_cast<HostFiles*>(host.files.get());
    // The folder is asked for at each call, not fixed here; the captured pointer stays good
    // because host is static.
    host.system->set_working_directory_source([files] { return files->current_host_directory(); });
    host.terminal = make_host_terminal(*host.video, *host.system);
    host.printer = make_host_printer(host_cwd());
    host.paper = std::make_unique<HostPaper>();
    host.ems = make_ems(kilobytes_from_env("PXR_EMS_KB", 8192));
    host.xms = make_xms(kilobytes_from_env("PXR_XMS_KB", 8192));

    Platform p;
    p.files = host.files.get();
    // One terminal object serves as both keyboard and display.
    p.keyboard = host.terminal.get();
    p.display = host.terminal.get();
    p.printer = host.printer.get();
    p.paper = host.paper.get();
    p.system = host.system.get();
    p.video = host.video.get();
    p.ems = host.ems.get();
    p.xms = host.xms.get();
    set_platform(p);
}

}  // namespace pxr
