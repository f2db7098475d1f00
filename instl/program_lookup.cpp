/*
 * Finds the program to edit and turns host paths into DOS ones. find_program tries the current
 * folder, then PATH in order, and keeps both path forms together, so that files are opened by one
 * and messages show the other.
 */
#include "instl/program_lookup.h"

#include <algorithm>

#include "instl/block_fields.h"
#include "instl/program_file.h"
#include "platform/platform.h"
#include "platform/setting_lists.h"

namespace pxr::instl {

namespace {

ProgramLocation in_current_folder() {
    return {PROGRAM_FILE, PROGRAM_FILE};
}

}  // namespace

std::string dos_path_on_drive_c(const std::string& host_path) {
    std::string dos = host_path;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return !host_path.empty() && host_path[0] == '/' ? "C:" + dos : dos;
}

ProgramLocation find_program() {
    DosFiles& files = *platform().files;
    std::string path;
    // Without a PATH the plain name is returned unchecked, so the caller's open reports a missing
    // program.
    if (files.exists(PROGRAM_FILE) || !platform().system->get_env("PATH", &path)) {
        return in_current_folder();
    }
    for (const std::string& folder : split_list(path, ':')) {
        if (folder.empty()) {
            continue;  // the current folder, already looked at
        }
        std::string shown = folder + (folder.back() == '/' ? "" : "/") + PROGRAM_FILE;
        std::string dos = dos_path_on_drive_c(shown);
        if (files.exists(dos.c_str())) {
            return {dos, shown};
        }
    }
    return in_current_folder();
}

std::string stored_folder_form(const std::string& host_folder) {
    if (host_folder.empty() || host_folder[0] != '/') {
        return std::string();
    }
    std::string dos = dos_path_on_drive_c(host_folder);
    // Only ASCII letters are raised; other bytes, such as those of UTF-8 names, stay as they are.
    std::transform(dos.begin(), dos.end(), dos.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (dos.back() != '\\') {
        dos.push_back('\\');
    }
    // Strictly less, to leave room for the ending zero: with PATH_SIZE 81, 80 characters still
    // fit.
    return dos.size() < PATH_SIZE ? dos : std::string();
}

}  // namespace pxr::instl
