// The installer's personal copy of a program: written under a hidden name beside its place
// and renamed there, so that a copy is whole or absent.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/host_system.h"

namespace pxr {

namespace {

namespace fs = std::filesystem;

// Returns false every time, so a caller can set the reason and leave in one statement. The error
// comes as an argument because cleanup calls such as close() may overwrite errno first.
bool fail(std::string* reason, int error) {
    *reason = std::strerror(error);
    return false;
}

// Copies the bytes of `from` into a new file `to` of the given mode.
bool copy_bytes(const std::string& from, const std::string& to, mode_t mode, std::string* reason) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return fail(reason, errno);
    }
    // O_EXCL makes this fail if the name already exists, which is why the caller unlinks a
    // leftover first.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        int error = errno;
        close(in);
        return fail(reason, error);
    }
    char buffer[65536];
    ssize_t got = 0;
    bool ok = true;
    while (ok && (got = read(in, buffer, sizeof buffer)) > 0) {
        ok = write(out, buffer, static_cast<size_t>(got)) == got;
    }
    int error = errno;
    // The umask may have taken bits from the mode given to open(), so it is set again here.
    ok = ok && got == 0 && fchmod(out, mode) == 0;
    if (!ok) {
        error = errno;
    }
    close(in);
    // Some file systems report a failed write only at close(), so its result counts too, but an
    // earlier error is kept.
    if (close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok || fail(reason, error != 0 ? error : EIO);
}

}  // namespace

bool HostSystem::make_program_copy(const std::string& from, const std::string& to,
                                   const std::string& link_name, std::string* reason) {
    fs::path place(to);
    std::error_code error;
    fs::create_directories(place.parent_path(), error);
    if (error) {
        *reason = error.message();
        return false;
    }
    // symlink_status does not follow links: even a dangling link counts as present. Whatever is
    // already there is left as it is.
    if (!fs::exists(fs::symlink_status(place))) {
        struct stat source;
        if (stat(from.c_str(), &source) != 0) {
            return fail(reason, errno);
        }
        std::string fresh =
            (place.parent_path() / ("." + place.filename().string() + ".new")).string();
        unlink(fresh.c_str());
        // The mask drops set-id bits and write access for group and others: 0775 becomes 0755,
        // 04711 becomes 0711.
        if (!copy_bytes(from, fresh, source.st_mode & 0755, reason)) {
            unlink(fresh.c_str());
            return false;
        }
        if (rename(fresh.c_str(), to.c_str()) != 0) {
            int failure = errno;
            unlink(fresh.c_str());
            return fail(reason, failure);
        }
    }
    fs::path link = place.parent_path() / link_name;
    if (!fs::exists(fs::symlink_status(link))) {
        // The link holds only the file name, so it still resolves if the folder is moved.
        fs::create_symlink(place.filename(), link, error);
        if (error) {
            *reason = error.message();
            return false;
        }
    }
    return true;
}

}  // namespace pxr
