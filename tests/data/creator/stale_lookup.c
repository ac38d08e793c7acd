/* Loaded before the C library into a second station, this makes one file name look
   missing to every lookup by path, as a network share's stale cache of the directory
   does to a station for a while after another station made the file. Opening the file
   still reaches the real one. The name is in FB_STALE_NAME. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int looksMissing(const char *path) {
  const char *name = getenv("FB_STALE_NAME");
  if (!name || !path)
    return 0;
  const char *slash = strrchr(path, '/');
  if (strcmp(slash ? slash + 1 : path, name) != 0)
    return 0;
  errno = ENOENT;
  return 1;
}

#define PASS_ON(function, ...)                                            \
  static __typeof__(function) *real;                                      \
  if (!real)                                                              \
    real = (__typeof__(function) *)dlsym(RTLD_NEXT, #function);           \
  return real(__VA_ARGS__)

int stat(const char *path, struct stat *status) {
  if (looksMissing(path))
    return -1;
  PASS_ON(stat, path, status);
}

int stat64(const char *path, struct stat64 *status) {
  if (looksMissing(path))
    return -1;
  PASS_ON(stat64, path, status);
}

int lstat(const char *path, struct stat *status) {
  if (looksMissing(path))
    return -1;
  PASS_ON(lstat, path, status);
}

int statx(int directory, const char *path, int flags, unsigned int mask, struct statx *status) {
  if (looksMissing(path))
    return -1;
  PASS_ON(statx, directory, path, flags, mask, status);
}

int access(const char *path, int mode) {
  if (looksMissing(path))
    return -1;
  PASS_ON(access, path, mode);
}
