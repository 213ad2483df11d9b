// The image helper: waits for one request, decodes a file (or encodes the program's pages) under
// resource limits, hands the result back in the shared memory file that came with it, and exits.
#include "DecodedImageMemory.h"
#include "DecoderProcess.h"
#include "ImageDecoder.h"
#include "ImageEncoder.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds cannot limit their address space (the shadow memory alone is terabytes):
// huge allocations fail instead.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=2048:hard_rss_limit_mb=4096";
}
#endif

namespace {

// What the decoders may take besides the pixels they hand back, and the encoders besides the
// pages they are given (a JPEG 2000 encoder holds several copies of the image).
constexpr uint64_t kDecoderMemory = uint64_t(1) << 30;
constexpr uint64_t kEncoderMemory = uint64_t(3) << 30;

void setLimit(int resource, rlim_t soft, rlim_t hard) {
  rlimit r{soft, hard};
  ::setrlimit(resource, &r);
}

#if !defined(__SANITIZE_ADDRESS__)
uint64_t addressSpaceInUse() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  if (f) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return uint64_t(pages) * uint64_t(::sysconf(_SC_PAGESIZE));
}
#endif

// Each bitmap's pages widen the limit by their size, and no more.
void reserveAddressSpace(uint64_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
  rlimit r{};
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
    r.rlim_cur = std::min<rlim_t>(r.rlim_cur + bytes, r.rlim_max);
    ::setrlimit(RLIMIT_AS, &r);
  }
#else
  (void)bytes;
#endif
}

long cpuBudget(const DecoderRequest& request) {
  // The budget is for this request: a spare has already spent CPU time loading its libraries.
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  const long spent = long(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
  return long(std::clamp<int64_t>(request.cpuSeconds, 1, 86400 * 2)) + spent;
}

void limitAddressSpace(uint64_t beyondUse) {
#if !defined(__SANITIZE_ADDRESS__)
  rlimit as{};
  if (::getrlimit(RLIMIT_AS, &as) == 0)
    setLimit(RLIMIT_AS, std::min<rlim_t>(rlim_t(addressSpaceInUse() + beyondUse), as.rlim_max), as.rlim_max);
#else
  (void)beyondUse;
#endif
}

// Encodes the pages in fileFd. The encoder writes a temporary file of its own (its writers take
// file names), so this request may write files; it runs with the encoder's threads.
int encode(const DecoderRequest& request, int fileFd, int answerFd) {
  const ImageFileResult pages = readDecodedImages(fileFd, "the image");
  if (!pages.ok() || request.encodeType < int32_t(ImageFileType::TIFF) || request.encodeType > int32_t(ImageFileType::BMP))
    return writeEncodedAnswer(answerFd, std::nullopt, "The image could not be handed to the encoder.", nullptr) ? 0 : 3;
  setLimit(RLIMIT_CORE, 0, 0);
  const long cpu = cpuBudget(request);
  setLimit(RLIMIT_CPU, rlim_t(cpu), rlim_t(cpu) + 1);
  limitAddressSpace(kEncoderMemory);

  ImageEncodeOptions options;
  options.type = ImageFileType(request.encodeType);
  options.lzw = request.encodeLZW != 0;
  options.jpegQuality = request.encodeQuality;
  if (!pages.textTags.empty()) options.attributes = pages.textTags.front();
  std::vector<const BitmapImageRep*> list;
  for (const auto& image : pages.images) list.push_back(image.get());
  std::string error;
  const auto bytes = list.size() == 1 ? encodeImageInProcess(*list.front(), options, &error)
                                      : encodeTIFFPagesInProcess(list, options, &error);
  return writeEncodedAnswer(answerFd, bytes, error, reserveAddressSpace) ? 0 : 3;
}

// Ends the helper. A complete answer is announced on the socket first: the program reads it at
// once instead of waiting for this process to unmap its libraries and pages (a tenth of a second).
// _exit: no destructors or exit handlers run after the answer is complete.
[[noreturn]] void finish(int status) {
  if (status == 0) announceDecoderAnswer(kDecoderSocketFd);
  ::_exit(status);
}

}  // namespace

int main() {
  // Descriptors the program left open by mistake are not the helper's to read.
  ::syscall(SYS_close_range, 4u, ~0u, 0u);
  // Started ahead of need: the libraries load and the readers are listed while nothing waits,
  // then one request comes.
  (void)OIIO::get_string_attribute("input_format_list");
  DecoderRequest request;
  int fileFd = -1;
  int answerFd = -1;
  if (!receiveDecoderRequest(kDecoderSocketFd, request, fileFd, answerFd)) ::_exit(4);
  const std::string name(request.name, request.nameBytes);
  ImageFileReadOptions options;
  options.allPages = request.flags & DecoderRequest::AllPages;
  options.requireRGB = request.flags & DecoderRequest::RequireRGB;

  // No file is written while decoding: a library that tries gets an error, not a signal. A
  // standard error that is a file (a redirected log) would be such a file.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct stat st {};
  if (::fstat(2, &st) == 0 && S_ISREG(st.st_mode)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
  }
  struct stat out {};
  if (::fstat(answerFd, &out) != 0 || !S_ISREG(out.st_mode) || uint64_t(out.st_size) < kDecodedMemoryBytes)
    ::_exit(2);
  if (request.flags & DecoderRequest::Encode) finish(encode(request, fileFd, answerFd));

  // One thread and one malloc arena: each further arena would reserve 64 MB of address space.
  OIIO::attribute("threads", 1);
  ::mallopt(M_ARENA_MAX, 1);
  setLimit(RLIMIT_CORE, 0, 0);
  const long cpu = cpuBudget(request);
  setLimit(RLIMIT_CPU, rlim_t(cpu), rlim_t(cpu) + 1);
  setLimit(RLIMIT_FSIZE, 0, 0);
  limitAddressSpace(kDecoderMemory);

  SharedPixelStore store(answerFd, kDecodedMemoryBytes);
  store.reserve = reserveAddressSpace;
  const ImageFileResult result = decodeImageDescriptor(fileFd, name, options, &store);
  finish(writeDecodedImages(answerFd, result, store) ? 0 : 3);
}
