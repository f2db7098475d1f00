/*
 * Asks the host layer for the names of a file and of the current folder, and falls back on the DOS
 * texts when the answer is empty.
 */
#include "pxr/print/label_names.h"

#include "platform/platform.h"
#include "pxr/print/page_layout.h"

namespace pxr {

std::string host_file_name(const char* dos_name) {
    std::string name = platform().files->host_name(dos_name);
    return name.empty() ? std::string(dos_name) : name;
}

std::string host_folder_text() {
    DosFiles* files = platform().files;
    std::string folder = files->host_folder(files->current_drive());
    if (folder.empty()) {
        return directory_text(false);
    }
    std::string home;
    platform().system->get_env("HOME", &home);
    return with_home_as_tilde(folder, home);
}

std::string with_home_as_tilde(const std::string& folder, std::string home) {
    // A trailing slash would spoil the comparison with the folder.
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    if (home.empty() || home == "/" || folder.compare(0, home.size(), home) != 0) {
        return folder;
    }
    if (folder.size() == home.size()) {
        return "~";
    }
    // The match must end at a slash: with a home of /u/me, /u/me/pics becomes ~/pics, but /u/menu
    // stays.
    return folder[home.size()] == '/' ? "~" + folder.substr(home.size()) : folder;
}

}  // namespace pxr
