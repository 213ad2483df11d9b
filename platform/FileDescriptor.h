// Owned file descriptors, and the two ways an image reaches a reader: a regular file opened
// without blocking, or bytes in memory placed in an anonymous memory file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

enum class OpenFileProblem { None, Missing, Unreadable, Folder, NotRegular };

struct OpenedFile {
  UniqueFd fd;
  OpenFileProblem problem = OpenFileProblem::None;
  std::string reason;  // strerror text, or what kind of file it is
};

// Opens path read-only without waiting (a FIFO does not block) and keeps it only when the
// opened descriptor is a regular file: the check is on what was opened, not on the name.
OpenedFile openRegularFile(const std::string& path);

// An anonymous memory file (memfd) holding the bytes, positioned at its start.
UniqueFd memoryFileWith(const void* data, size_t size);

// Reads up to size bytes at offset; returns how many were read (short at the end of the file).
size_t readAt(int fd, void* buffer, size_t size, uint64_t offset);
// The size of the file, or 0 when it cannot be told.
uint64_t fileSize(int fd);
