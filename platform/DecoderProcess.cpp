// Decoder helpers started with posix_spawn (no fork of a large program) one ahead of need,
// given a file over a socket, waited on with a deadline, their answer read from shared memory.
#include "DecoderProcess.h"

#include "DecodedImageMemory.h"
#include "FileDescriptor.h"
#include "ImageFileMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Helper {
  pid_t pid = -1;
  UniqueFd socket;
};

// The byte a helper sends once its answer is complete.
constexpr char kAnswerAnnounced = 'A';

ImageFileResult stopped(const std::string& message) {
  return imageFileFailure(ImageFileError::DecoderStopped, message);
}

bool executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<Helper> spawnHelper() {
  const std::string path = decoderHelperPath();
  if (path.empty()) return std::nullopt;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
  UniqueFd ours(pair[0]);
  UniqueFd theirs(pair[1]);
  // Moved above the standard descriptors first, so the dup2 below never lands on itself.
  UniqueFd high(::fcntl(theirs.get(), F_DUPFD_CLOEXEC, 10));
  if (!high) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, high.get(), kDecoderSocketFd);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  Helper h;
  const int spawned = ::posix_spawn(&h.pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return std::nullopt;
  h.socket = std::move(ours);
  return h;
}

// Helpers started ahead of need: files opened one after another find one whose libraries have
// loaded while the last file was read. An idle helper ends by itself when this process does
// (its socket closes).
class SpareHelper {
 public:
  static constexpr size_t kSpares = 2;

  std::optional<Helper> take() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (!spares_.empty()) {
        Helper h = std::move(spares_.front());
        spares_.pop_front();
        return h;
      }
    }
    return spawnHelper();
  }
  void refill() {
    std::lock_guard<std::mutex> hold(mutex_);
    while (spares_.size() < kSpares) {
      std::optional<Helper> h = spawnHelper();
      if (!h) break;
      spares_.push_back(std::move(*h));
    }
  }

 private:
  std::mutex mutex_;
  std::deque<Helper> spares_;
};

SpareHelper& spareHelper() {
  static SpareHelper spare;
  return spare;
}

bool sendRequest(const Helper& h, const DecoderRequest& request, int fileFd, int answerFd) {
  iovec iov{const_cast<DecoderRequest*>(&request), sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int fds[2] = {fileFd, answerFd};
  std::memcpy(CMSG_DATA(c), fds, sizeof fds);
  ssize_t n;
  do n = ::sendmsg(h.socket.get(), &msg, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == ssize_t(sizeof request);
}

// The helper is reaped on a thread of its own once it has announced its answer: it is only
// unmapping its memory by then.
void reapLater(pid_t pid) {
  try {
    std::thread([pid] { reap(pid); }).detach();
  } catch (const std::system_error&) {
    reap(pid);
  }
}

enum class Waited { Announced, Exited, TimedOut };

// Waits until the helper announces its answer on its socket or ends, at most until the
// deadline. *status is set when it ended.
Waited waitUntil(const Helper& h, std::chrono::steady_clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t done = ::waitpid(h.pid, status, WNOHANG);
    if (done == h.pid) return Waited::Exited;
    if (done < 0 && errno != EINTR) return Waited::Exited;  // not our child any more: nothing to wait for
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Waited::TimedOut;
    pollfd p{h.socket.get(), POLLIN, 0};
    // An ending helper closes the socket (POLLHUP); the poll is also cut short now and then, in
    // case a helper's descendant keeps the socket open after the helper has gone.
    if (::poll(&p, 1, int(std::min<int64_t>(left.count() + 1, 100))) > 0) {
      char announced = 0;
      ssize_t n;
      do n = ::recv(h.socket.get(), &announced, 1, MSG_DONTWAIT);
      while (n < 0 && errno == EINTR);
      if (n == 1 && announced == kAnswerAnnounced) return Waited::Announced;
      if (n == 0) {
        // Closed: the helper is ending (or has ended); its status says how.
        while (::waitpid(h.pid, status, 0) < 0 && errno == EINTR) {
        }
        return Waited::Exited;
      }
    }
  }
}

}  // namespace

UniqueFd answerMemoryFile(const char* name) {
  UniqueFd fd(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd || ::ftruncate(fd.get(), off_t(kDecodedMemoryBytes)) != 0) return UniqueFd();
  ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);  // without it the helper's exit is awaited
  return fd;
}

std::string decoderHelperPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string beside = (self.parent_path() / kDecoderHelperName).string();
    if (executable(beside)) return beside;
  }
#ifdef TINTAMAR_DECODER_BUILD_PATH
  if (executable(TINTAMAR_DECODER_BUILD_PATH)) return TINTAMAR_DECODER_BUILD_PATH;
#endif
  return "";
}

void prepareImageDecoder() { spareHelper().refill(); }

void announceDecoderAnswer(int socket) {
  const char announced = kAnswerAnnounced;
  ssize_t n;
  do n = ::send(socket, &announced, 1, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
}

bool receiveDecoderRequest(int socket, DecoderRequest& request, int& fileFd, int& answerFd) {
  iovec iov{&request, sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(socket, &msg, MSG_WAITALL | MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  if (n != ssize_t(sizeof request) || !c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS ||
      c->cmsg_len != CMSG_LEN(2 * sizeof(int)) || request.magic != DecoderRequest::kMagic ||
      request.nameBytes >= sizeof request.name)
    return false;
  int fds[2];
  std::memcpy(fds, CMSG_DATA(c), sizeof fds);
  fileFd = fds[0];
  answerFd = fds[1];
  return true;
}

HelperEnd runDecoderHelper(const DecoderRequest& request, int fileFd, int answerFd, double timeoutSeconds) {
  // A spare that died meanwhile refuses the request: a new one gets it.
  std::optional<Helper> helper = spareHelper().take();
  if (helper && !sendRequest(*helper, request, fileFd, answerFd)) {
    ::kill(helper->pid, SIGKILL);
    reap(helper->pid);
    helper = spawnHelper();
    if (helper && !sendRequest(*helper, request, fileFd, answerFd)) {
      ::kill(helper->pid, SIGKILL);
      reap(helper->pid);
      helper.reset();
    }
  }
  spareHelper().refill();
  if (!helper) return HelperEnd::NotStarted;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000.0));
  int status = 0;
  switch (waitUntil(*helper, deadline, &status)) {
    case Waited::Announced:
      // The answer's pages are mapped here: only a file the helper cannot shrink may be read
      // while the helper still runs (a mapped page past the end would fault).
      if (const int seals = ::fcntl(answerFd, F_GET_SEALS); seals >= 0 && (seals & F_SEAL_SHRINK)) {
        reapLater(helper->pid);
        return HelperEnd::Done;
      }
      while (::waitpid(helper->pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    case Waited::TimedOut:
      ::kill(helper->pid, SIGKILL);
      reap(helper->pid);
      return HelperEnd::TimedOut;
    case Waited::Exited: break;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU ? HelperEnd::OutOfCPU : HelperEnd::Failed;
  return HelperEnd::Done;
}

ImageFileResult decodeInHelper(int fd, const std::string& name, const ImageFileReadOptions& options) {
  const std::string shown = name.empty() ? std::string("the pasted image") : name;
  const double timeout = std::isfinite(options.timeoutSeconds) && options.timeoutSeconds > 0
                             ? std::min(options.timeoutSeconds, 86400.0) : 30.0;

  // The answer's memory file is sized here: the helper may not grow files. Unwritten, it costs nothing.
  UniqueFd answer = answerMemoryFile("tintamar-decoded");
  if (!answer)
    return imageFileFailure(ImageFileError::TooLarge, "There is not enough memory to open “" + shown + "”.");

  DecoderRequest request;
  request.flags = (options.allPages ? uint32_t(DecoderRequest::AllPages) : 0u) |
                  (options.requireRGB ? uint32_t(DecoderRequest::RequireRGB) : 0u);
  request.cpuSeconds = int64_t(std::ceil(timeout)) + 1;
  request.nameBytes = uint32_t(std::min(name.size(), sizeof request.name - 1));
  std::memcpy(request.name, name.data(), request.nameBytes);

  switch (runDecoderHelper(request, fd, answer.get(), timeout)) {
    case HelperEnd::Done: break;
    case HelperEnd::NotStarted:
      return stopped(std::string("Tintamar's image decoder (") + kDecoderHelperName + ") could not be started, so “" +
                     shown + "” cannot be read.");
    case HelperEnd::TimedOut: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", timeout);
      return stopped("Reading “" + shown + "” took longer than " + seconds + " seconds, so it was stopped.");
    }
    case HelperEnd::OutOfCPU: return stopped("Reading “" + shown + "” took too long, so it was stopped.");
    case HelperEnd::Failed:
      return stopped("The decoder stopped while reading “" + shown +
                     "” (it crashed or ran out of memory); the file is probably damaged.");
  }
  return readDecodedImages(answer.get(), shown);
}
