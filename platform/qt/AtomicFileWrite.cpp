// Atomic file replacement with POSIX calls: mkstemp beside the target, write, fsync, close,
// read back, the caller's check, rename; every failure removes the temporary file.
#include "AtomicFileWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Carries one save through its steps on an Attempt, whose destructor is the single cleanup path:
// whichever return is taken, it closes a descriptor still open and unlinks the temporary file
// unless ok was set. Each step also asks options.injectFailure, so a test's failure and a system
// error leave through the same fail() and early return. The step names go into the error sentence;
// Count stands for no failed step and yields "?".
const char* atomicWriteStepName(AtomicWriteStep step) {
  switch (step) {
    case AtomicWriteStep::CreateTemporary: return "create the temporary file";
    case AtomicWriteStep::Write: return "write";
    case AtomicWriteStep::Flush: return "flush to disk";
    case AtomicWriteStep::Close: return "close";
    case AtomicWriteStep::ReadBack: return "read back";
    case AtomicWriteStep::Verify: return "check";
    case AtomicWriteStep::Rename: return "rename";
    case AtomicWriteStep::Count: break;
  }
  return "?";
}

namespace {

struct Attempt {
  const AtomicWriteOptions& options;
  AtomicWriteResult result;
  std::string temporary;
  int fd = -1;

  explicit Attempt(const AtomicWriteOptions& o) : options(o) {}
  ~Attempt() {
    if (fd >= 0) ::close(fd);
    // An empty name means that mkostemp() has not succeeded, so there is nothing to remove.
    if (!result.ok && !temporary.empty()) ::unlink(temporary.c_str());
  }
  bool injected(AtomicWriteStep step) const { return options.injectFailure && options.injectFailure(step); }
  bool fail(AtomicWriteStep step, int err) {
    result.failedStep = step;
    result.error = std::string("Could not ") + atomicWriteStepName(step) + ": " +
                   (err ? std::strerror(err) : "the data read back differs");
    return false;
  }
};

std::string resolvedTarget(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // rename() would replace the link itself, so a link is followed to its file first; other paths
  // are returned as they came.
  if (std::filesystem::is_symlink(p, ec)) {
    const auto canonical = std::filesystem::weakly_canonical(p, ec);
    if (!ec) return canonical.string();
  }
  return path;
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    // write() may take fewer bytes than asked, so p and n advance by what was taken until nothing
    // is left.
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool readBackEquals(const std::string& path, const uint8_t* data, size_t size, int* err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  std::vector<uint8_t> buf(1 << 16);
  size_t at = 0;
  bool same = true;
  for (;;) {
    const ssize_t r = ::read(fd, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      same = false;
      break;
    }
    if (r == 0) break;
    // The length test must come first: it keeps memcmp() from reading past data when the file is
    // longer. With size 70000, reads of 65536 and 4464 bytes leave at equal to size.
    if (at + size_t(r) > size || std::memcmp(buf.data(), data + at, size_t(r)) != 0) {
      same = false;
      break;
    }
    at += size_t(r);
  }
  ::close(fd);
  // A file that ends early has matched so far, so only the total catches it. A mismatch leaves
  // *err alone, and the caller's 0 selects the wording about differing data.
  return same && at == size;
}

}  // namespace

AtomicWriteResult writeFileAtomically(const std::string& path, const void* data, size_t size,
                                      const AtomicWriteOptions& options) {
  Attempt a(options);
  const auto* bytes = static_cast<const uint8_t*>(data);
  const std::string target = resolvedTarget(path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    a.fail(AtomicWriteStep::CreateTemporary, EISDIR);
    a.result.error = "Only a regular file can be replaced.";
    return a.result;
  }

  const std::filesystem::path tp(target);
  // The temporary file shares the target's folder because rename() cannot cross file systems.
  // /a/b.txt gives /a/.b.txt.XXXXXX, and a bare b.txt gives ./.b.txt.XXXXXX.
  const std::string folder = tp.has_parent_path() ? tp.parent_path().string() : std::string(".");
  std::string name = folder + "/." + tp.filename().string() + ".XXXXXX";
  // mkostemp() writes the chosen name over the X characters, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  if (a.injected(AtomicWriteStep::CreateTemporary)) {
    a.fail(AtomicWriteStep::CreateTemporary, EACCES);
    return a.result;
  }
  a.fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (a.fd < 0) {
    a.fail(AtomicWriteStep::CreateTemporary, errno);
    return a.result;
  }
  a.temporary = templ.data();
  // mkstemp makes 0600; a document is as readable as any file the user makes, or as the old one.
  mode_t mode = 0666;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask() can be read only by setting it, so the old mask is put back at once; 0666 with mask
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(a.fd, mode);

  if (a.injected(AtomicWriteStep::Write) || !writeAll(a.fd, bytes, size)) {
    a.fail(AtomicWriteStep::Write, a.injected(AtomicWriteStep::Write) ? ENOSPC : errno);
    return a.result;
  }
  if (a.injected(AtomicWriteStep::Flush) || ::fsync(a.fd) != 0) {
    a.fail(AtomicWriteStep::Flush, a.injected(AtomicWriteStep::Flush) ? EIO : errno);
    return a.result;
  }
  const int fd = a.fd;
  // Cleared before close() so that the destructor does not close the same number a second time.
  // The real close() runs even when a failure is injected, so the descriptor is not left open.
  a.fd = -1;
  if (::close(fd) != 0 || a.injected(AtomicWriteStep::Close)) {
    a.fail(AtomicWriteStep::Close, a.injected(AtomicWriteStep::Close) ? EIO : errno);
    return a.result;
  }
  int err = 0;
  if (a.injected(AtomicWriteStep::ReadBack) || !readBackEquals(a.temporary, bytes, size, &err)) {
    a.fail(AtomicWriteStep::ReadBack, err);
    return a.result;
  }
  if (a.injected(AtomicWriteStep::Verify) || (options.verify && !options.verify(a.temporary))) {
    a.fail(AtomicWriteStep::Verify, 0);
    a.result.error = "The file written could not be read back as it should.";
    return a.result;
  }
  if (options.beforeRename) options.beforeRename();
  if (a.injected(AtomicWriteStep::Rename) || ::rename(a.temporary.c_str(), target.c_str()) != 0) {
    a.fail(AtomicWriteStep::Rename, a.injected(AtomicWriteStep::Rename) ? EXDEV : errno);
    return a.result;
  }
  // The rename is durable once the folder's entry is on disk.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target has already been replaced, so a folder that cannot be opened or synced does not
  // make the save fail.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // Set only after rename(): until then the destructor must remove the temporary file.
  a.result.ok = true;
  a.result.failedStep = AtomicWriteStep::Count;
  return a.result;
}
