// Owned descriptors; opening only regular files, checked on the descriptor; memory files for
// bytes held in memory.
#include "FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

OpenedFile openRegularFile(const std::string& path) {
  OpenedFile r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    const int e = errno;
    r.problem = (e == ENOENT || e == ENOTDIR) ? OpenFileProblem::Missing : OpenFileProblem::Unreadable;
    r.reason = std::strerror(e);
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    r.problem = OpenFileProblem::Unreadable;
    r.reason = std::strerror(errno);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.problem = OpenFileProblem::Folder;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.problem = OpenFileProblem::NotRegular;
    r.reason = S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
    return r;
  }
  // Regular files never block; reads after this point are plain blocking reads.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  r.fd = std::move(fd);
  return r;
}

UniqueFd memoryFileWith(const void* data, size_t size) {
  UniqueFd fd(::memfd_create("tintamar-image", MFD_CLOEXEC));
  if (!fd) return fd;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd.get(), p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return UniqueFd();
    done += size_t(n);
  }
  ::lseek(fd.get(), 0, SEEK_SET);
  return fd;
}

size_t readAt(int fd, void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

uint64_t fileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
}
