/*
 * Picks a user and group without privileges and forks a child that takes them on before it runs
 * the given function. The function's outcome travels back to the parent in the child's exit
 * status.
 */
#include "platform/testing/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pxr {

namespace {

constexpr uid_t NOBODY = 65534;

bool privileged() {
    return geteuid() == 0;
}

}  // namespace

uid_t test_user_id() {
    if (!privileged()) {
        return geteuid();
    }
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : NOBODY;
}

gid_t test_group_id() {
    if (!privileged()) {
        return getegid();
    }
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_gid : NOBODY;
}

bool give_to_test_user(const char* host_path) {
    return !privileged() || chown(host_path, test_user_id(), test_group_id()) == 0;
}

int run_as_test_user(const std::function<int()>& body) {
    uid_t uid = test_user_id();
    gid_t gid = test_group_id();
    pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // The order matters: once setuid has given up the superuser's rights, setgroups and setgid
        // would be refused.
        if (privileged() && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            _exit(254);
        }
        int result = 253;
        try {
            result = body() & 0xFF;
        } catch (...) {
        }
        // _exit skips the exit handlers and stdio buffers the child copied from the test process,
        // which would otherwise run or be written twice.
        _exit(result);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pxr
