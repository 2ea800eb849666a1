// Preloaded into the program by a test: every write to "service0.dat" fails
// with an I/O error, as on a failing disk.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool is_service_file(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return false;
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return slash && std::strcmp(slash + 1, "service0.dat") == 0;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (is_service_file(fd)) {
    errno = EIO;
    return -1;
  }
  using real_pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static auto real = reinterpret_cast<real_pwrite>(dlsym(RTLD_NEXT, "pwrite"));
  return real(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  return pwrite(fd, buffer, count, offset);
}
