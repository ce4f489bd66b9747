#include "platform/background_sync.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace quillmar::platform {

#if defined(__linux__) && defined(__x86_64__)

namespace {

constexpr std::size_t kMaxKeep = 32;

// Everything the process left behind reads. It shares this process's memory
// while this one goes on to end (destructors, frees): it touches nothing but
// this block and its own stack below, and calls no library function, not
// even for errno.
struct Job {
  int fd;
  int rangeFrom[kMaxKeep + 3];
  unsigned rangeTo[kMaxKeep + 3];
  int ranges;
  bool hasFolder;
  char folder[4096];
  bool terminal;
  std::size_t failureSize;
  char failure[8192];
};

Job job;
alignas(64) unsigned char stack[16384];
unsigned char busy;

// Inlined even unoptimised, so that the sanitizers' checks never run there.
__attribute__((always_inline)) inline long Call(long n, long a = 0, long b = 0, long c = 0) {
  long r;
  asm volatile("syscall" : "=a"(r) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return r;
}

__attribute__((noinline, no_sanitize("address", "undefined"), no_stack_protector)) int Child(void*) {
  (void)Call(SYS_setsid);
  for (int i = 0; i < job.ranges; ++i) {
    if (Call(SYS_close_range, job.rangeFrom[i], job.rangeTo[i], 0) == 0) continue;
    const long last = job.rangeTo[i] < 1023 ? static_cast<long>(job.rangeTo[i]) : 1023;
    for (long fd = job.rangeFrom[i]; fd <= last; ++fd) (void)Call(SYS_close, fd);
  }
  bool ok = job.fd < 0 || Call(SYS_fdatasync, job.fd) == 0;
  if (ok && job.hasFolder) {
    const long dir = Call(SYS_open, reinterpret_cast<long>(job.folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && Call(SYS_fsync, dir) == 0;
    if (dir >= 0) (void)Call(SYS_close, dir);
  }
  if (!ok && job.terminal)
    (void)Call(SYS_write, 2, reinterpret_cast<long>(job.failure), static_cast<long>(job.failureSize));
  // Free for the next job only once nothing here uses the stack any more:
  // the store and the end in one piece.
  asm volatile("movb $0, %[busy]\n\tsyscall"
               :
               : "a"(static_cast<long>(SYS_exit)), "D"(ok ? 0L : 1L), [busy] "m"(busy)
               : "rcx", "r11", "memory");
  __builtin_unreachable();
}

}  // namespace

int StartBackgroundSync(const BackgroundSync& j) {
  if (j.folder.size() >= sizeof job.folder || j.failure.size() > sizeof job.failure || j.keepCount > kMaxKeep)
    return -1;
  if (__atomic_exchange_n(&busy, 1, __ATOMIC_ACQUIRE) != 0) return -1;
  job.fd = j.fd;
  int keep[kMaxKeep + 2];
  std::size_t n = 0;
  for (std::size_t i = 0; i < j.keepCount; ++i) keep[n++] = j.keep[i];
  if (j.fd >= 0) keep[n++] = j.fd;
  if (j.terminal) keep[n++] = 2;
  std::sort(keep, keep + n);
  job.ranges = 0;
  int next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i] > next) {
      job.rangeFrom[job.ranges] = next;
      job.rangeTo[job.ranges++] = static_cast<unsigned>(keep[i] - 1);
    }
    next = std::max(next, keep[i] + 1);
  }
  job.rangeFrom[job.ranges] = next;
  job.rangeTo[job.ranges++] = ~0u;
  job.hasFolder = !j.folder.empty();
  if (!j.folder.empty()) std::memcpy(job.folder, j.folder.data(), j.folder.size());
  job.folder[j.folder.size()] = '\0';
  job.terminal = j.terminal;
  job.failureSize = j.failure.size();
  if (!j.failure.empty()) std::memcpy(job.failure, j.failure.data(), j.failure.size());
  const int pid = ::clone(Child, stack + sizeof stack, CLONE_VM | SIGCHLD, nullptr);
  if (pid < 0) __atomic_store_n(&busy, 0, __ATOMIC_RELEASE);
  return pid;
}

#else

int StartBackgroundSync(const BackgroundSync&) { return -1; }

#endif

}  // namespace quillmar::platform
