// Lock rules the compiler checks: Clang's thread-safety annotations (-Wthread-safety, errors
// in our own Clang builds; the `thread_safety` test runs the check on every build), empty for
// other compilers, and a mutex and a scoped lock that carry them. A field PXR_GUARDED_BY(m)
// is read and written only while m is held, a function PXR_REQUIRES(m) is called only then.
// Any thread.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define PXR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PXR_THREAD_ANNOTATION(x)
#endif

#define PXR_CAPABILITY(x) PXR_THREAD_ANNOTATION(capability(x))
#define PXR_SCOPED_CAPABILITY PXR_THREAD_ANNOTATION(scoped_lockable)
#define PXR_GUARDED_BY(x) PXR_THREAD_ANNOTATION(guarded_by(x))
#define PXR_REQUIRES(...) PXR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define PXR_ACQUIRE(...) PXR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define PXR_RELEASE(...) PXR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define PXR_EXCLUDES(...) PXR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace pxr {

class PXR_CAPABILITY("mutex") Mutex {
  public:
    void lock() PXR_ACQUIRE() { mutex_.lock(); }
    void unlock() PXR_RELEASE() { mutex_.unlock(); }
    std::mutex& native() { return mutex_; }

  private:
    std::mutex mutex_;
};

// Holds the mutex for its scope. wait() gives it up while it waits for the condition
// variable and holds it again when it returns; a caller waits in a loop over its condition,
// written where the lock is known to be held: while (!ready) hold.wait(cv).
class PXR_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) PXR_ACQUIRE(mutex) : lock_(mutex.native()) {}
    ~MutexLock() PXR_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    void wait(std::condition_variable& condition) { condition.wait(lock_); }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace pxr
