// Runs a test body as a user without privileges, so that the host's permission checks apply
// (the superuser the tests may run as passes them all). Called from a test's main thread.
#pragma once

#include <sys/types.h>

#include <functional>

namespace pxr {

// The user the body runs as: the current one, or "nobody" under the superuser. Files the
// body must write are given to this user first (give_to_test_user).
uid_t test_user_id();
gid_t test_group_id();
// Makes the file or folder the test user's (nothing to do when the tests run unprivileged).
bool give_to_test_user(const char* host_path);

// Runs body in a forked child as the test user and returns the value it returned (0 to 252),
// 253 when it threw, 254 when the user could not be taken, -1 when the child did not end
// normally.
int run_as_test_user(const std::function<int()>& body);

}  // namespace pxr
