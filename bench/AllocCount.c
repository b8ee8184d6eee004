/* A preload (LD_PRELOAD) that counts a program's heap allocations for the benchmark:
 * every malloc, calloc, realloc and aligned allocation, and the bytes asked for, go into
 * two counters in the file PRYN_ALLOC_COUNT names, which the benchmark maps and reads
 * while the program runs. Without that variable nothing is counted. glibc only: the
 * allocations themselves are glibc's own (__libc_malloc and friends). */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

/* [0]: allocations, [1]: bytes; null until mapped, (void*)-1 when not counting. */
static uint64_t* counters;

static void Count(size_t bytes) {
  if (!counters) {
    /* getenv, open and mmap allocate nothing, so this may run inside malloc. */
    const char* path = getenv("PRYN_ALLOC_COUNT");
    uint64_t* mapped = (uint64_t*)-1;
    const int fd = path ? open(path, O_RDWR | O_CLOEXEC) : -1;
    if (fd >= 0) {
      void* p = mmap(NULL, 2 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) mapped = p;
      close(fd);
    }
    counters = mapped;
  }
  if (counters == (uint64_t*)-1) return;
  __atomic_fetch_add(&counters[0], 1, __ATOMIC_RELAXED);
  __atomic_fetch_add(&counters[1], bytes, __ATOMIC_RELAXED);
}

void* malloc(size_t n) {
  Count(n);
  return __libc_malloc(n);
}

void* calloc(size_t count, size_t n) {
  Count(count * n);
  return __libc_calloc(count, n);
}

void* realloc(void* old, size_t n) {
  Count(n);
  return __libc_realloc(old, n);
}

void* memalign(size_t alignment, size_t n) {
  Count(n);
  return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void** result, size_t alignment, size_t n) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, n);
  if (!p && n) return ENOMEM;
  *result = p;
  return 0;
}
