// Running the image decoder helper: one process per file, under limits and a wall-clock
// timeout, so a decoder that crashes, hangs or runs out of memory costs only that file.
#pragma once

#include "ImageFile.h"

#include <cstdint>
#include <string>

// Decodes the regular file open on fd (left open) in a helper. name as for
// decodeImageDescriptor. A helper that dies or overruns gives DecoderStopped.
ImageFileResult decodeInHelper(int fd, const std::string& name, const ImageFileReadOptions& options);

// Starts helpers ahead of the first file, so that file does not wait for their libraries to
// load. Each file uses a helper so started and starts another.
void prepareImageDecoder();

// The helper executable: beside the running program, else where the build put it; "" if neither.
std::string decoderHelperPath();

inline constexpr const char* kDecoderHelperName = "tintamar-decoder";
// The helper's end of the socket on which its one request arrives.
inline constexpr int kDecoderSocketFd = 3;

// What a helper is asked to do; the file's descriptor and the answer's memory file come with it.
struct DecoderRequest {
  static constexpr uint32_t kMagic = 0x54445251;
  enum Flags : uint32_t { AllPages = 1, RequireRGB = 2 };
  uint32_t magic = kMagic;
  uint32_t flags = 0;
  int64_t cpuSeconds = 30;
  uint32_t nameBytes = 0;
  char name[4096] = {};
};

// The helper's side: waits for the request; false when the program went away or sent nonsense.
bool receiveDecoderRequest(int socket, DecoderRequest& request, int& fileFd, int& answerFd);
