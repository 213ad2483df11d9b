// Running the image helper: one process per file read or image encoded, under limits and a
// wall-clock timeout, so a decoder that crashes, hangs or runs out of memory costs only that
// file, and the program itself never loads the image libraries.
#pragma once

#include "FileDescriptor.h"
#include "ImageFile.h"

#include <cstdint>
#include <string>

// Decodes the regular file open on fd (left open) in a helper. name as for
// decodeImageDescriptor. A helper that dies or overruns gives DecoderStopped.
ImageFileResult decodeInHelper(int fd, const std::string& name, const ImageFileReadOptions& options);

// Starts helpers ahead of the first file, so that file does not wait for their libraries to
// load. Each file uses a helper so started and starts another.
void prepareImageDecoder();

// A memory file for a helper's answer: kDecodedMemoryBytes long (sparse) and sealed against
// shrinking, so it may be read as soon as the helper announces its answer. Invalid on failure.
UniqueFd answerMemoryFile(const char* name);

struct DecoderRequest;
// How a helper given one request ended.
enum class HelperEnd { Done, NotStarted, TimedOut, OutOfCPU, Failed };
// Hands request (with fileFd and answerFd) to a helper and waits for it, at most timeoutSeconds.
HelperEnd runDecoderHelper(const DecoderRequest& request, int fileFd, int answerFd, double timeoutSeconds);

// The helper executable: beside the running program, else where the build put it; "" if neither.
std::string decoderHelperPath();

inline constexpr const char* kDecoderHelperName = "tintamar-decoder";
// The helper's end of the socket on which its one request arrives.
inline constexpr int kDecoderSocketFd = 3;

// What a helper is asked to do; the file's descriptor and the answer's memory file come with it.
struct DecoderRequest {
  static constexpr uint32_t kMagic = 0x54445251;
  // Encode: the file holds pages as writeImagesForEncoding lays them out, to be encoded.
  enum Flags : uint32_t { AllPages = 1, RequireRGB = 2, Encode = 4 };
  uint32_t magic = kMagic;
  uint32_t flags = 0;
  int64_t cpuSeconds = 30;
  // Encode only: an ImageFileType, LZW for TIFF, and the JPEG quality.
  int32_t encodeType = 0;
  uint32_t encodeLZW = 1;
  double encodeQuality = 0.9;
  uint32_t nameBytes = 0;
  char name[4096] = {};
};

// The helper's side: waits for the request; false when the program went away or sent nonsense.
bool receiveDecoderRequest(int socket, DecoderRequest& request, int& fileFd, int& answerFd);
// The helper's side: says the answer is complete (the helper then only exits).
void announceDecoderAnswer(int socket);
