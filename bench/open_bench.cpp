// Opening every file of a large photo folder through the host file layer, as printing a tagged
// list does: one listing of the folder, then for each listed name an open, a read of its first
// 4 KB and a close. The folder is made beside a set of real photographs (bench/photos.sh
// prints where they are), their hard links under camera names that are valid 8.3 names and
// phone names that need an alias, and removed afterwards. Prints the best of three runs for
// each folder size, and how many times the host folder was read for one pass.
//
//   open_bench PHOTO_FOLDER [FILES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<fs::path> photographs(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".JPG") {
            found.push_back(entry.path());
        }
    }
    return found;
}

// IMG_0001.JPG, ... and IMG_20240101_000001.jpg, ..., each a hard link to a photograph (a copy
// where the folder takes no links).
bool fill_folder(const fs::path& folder, const std::vector<fs::path>& photos, int files) {
    for (int i = 0; i < files; ++i) {
        char name[40];
        if (i % 2 == 0) {
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i / 2);
        } else {
            std::snprintf(name, sizeof name, "IMG_20240101_%06d.jpg", i / 2);
        }
        const fs::path& photo = photos[static_cast<size_t>(i) % photos.size()];
        std::error_code error;
        fs::create_hard_link(photo, folder / name, error);
        if (error && !fs::copy_file(photo, folder / name, error)) {
            std::fprintf(stderr, "open_bench: cannot make %s: %s\n", name, error.message().c_str());
            return false;
        }
    }
    return true;
}

std::vector<std::string> listed_names(DosFiles& files) {
    std::vector<std::string> names;
    DosFindResult found;
    uint32_t id = 0;
    if (files.find_first("*.JPG", 0, &found, &id)) {
        do {
            names.push_back(found.file_name);
        } while (files.find_next(id, &found));
        files.find_close(id);
    }
    return names;
}

// One pass through the host file layer; false when a listed file does not open.
bool open_every_file(DosFiles& files, const std::vector<std::string>& names) {
    static char header[4096];
    for (const std::string& name : names) {
        uint16_t handle = files.open_file(name.c_str(), OPEN_READ);
        if (handle == 0) {
            std::fprintf(stderr, "open_bench: %s does not open\n", name.c_str());
            return false;
        }
        files.read_file(handle, header, sizeof header);
        files.close_file(handle);
    }
    return true;
}

// The folder reads of the same pass: one listing and one resolution per file.
unsigned long folder_reads_of_a_pass(const std::string& folder) {
    HostNames names;
    for (const DosNameEntry& entry : names.list(folder)) {
        names.match_component(folder, entry.dos_name);
    }
    return names.folder_reads();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_bench PHOTO_FOLDER [FILES]\n");
        return 2;
    }
    std::vector<fs::path> photos = photographs(argv[1]);
    if (photos.empty()) {
        std::fprintf(stderr, "open_bench: no photographs (*.JPG) in %s\n", argv[1]);
        return 1;
    }
    std::vector<int> sizes = {1000, 5000};
    if (argc > 2) {
        sizes = {std::atoi(argv[2])};
    }
    std::printf(
        "opening every file of a photo folder through the host file layer "
        "(%zu photographs), best of 3:\n",
        photos.size());
    std::printf("  %8s %8s %12s %10s %12s\n", "files", "opened", "folder reads", "total ms",
                "us per file");
    for (int files : sizes) {
        fs::path folder = fs::path(argv[1]).parent_path() / ("open-bench-" + std::to_string(files));
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directory(folder);
        bool made = fill_folder(folder, photos, files);
        double best = 0;
        size_t opened = 0;
        for (int run = 0; made && run < 3; ++run) {
            DriveMap map;
            map.roots[2] = folder.string();
            std::unique_ptr<DosFiles> host = make_host_files(map);
            auto start = Clock::now();
            std::vector<std::string> names = listed_names(*host);
            made = open_every_file(*host, names);
            double ms = ms_since(start);
            opened = names.size();
            best = run == 0 || ms < best ? ms : best;
        }
        unsigned long reads = made ? folder_reads_of_a_pass(folder.string()) : 0;
        fs::remove_all(folder, ignored);
        if (!made) {
            return 1;
        }
        std::printf("  %8d %8zu %12lu %10.1f %12.1f\n", files, opened, reads, best,
                    1000.0 * best / static_cast<double>(opened));
    }
    return 0;
}
