// Replacing a file so that it is either the old file or the complete new one: a temporary file in
// the target's folder, written, flushed, read back and checked, then renamed over the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The steps of one write, in order; a test can make any of them fail.
enum class AtomicWriteStep : int {
  CreateTemporary,  // the temporary file beside the target
  Write,            // the bytes
  Flush,            // fsync, so the data is on disk before the name points at it
  Close,
  ReadBack,         // the temporary file read again and compared with the bytes
  Verify,           // the caller's own check of the temporary file (a decoder, say)
  Rename,           // the only step that touches the target
  Count
};

const char* atomicWriteStepName(AtomicWriteStep step);

struct AtomicWriteOptions {
  // Called with the temporary file's path after the read-back; false fails the write.
  std::function<bool(const std::string& temporaryPath)> verify;
  // Tests only: true makes that step fail as if the system had refused it.
  std::function<bool(AtomicWriteStep)> injectFailure;
  // Tests only: called just before the rename (to kill the process mid-save, say).
  std::function<void()> beforeRename;
};

struct AtomicWriteResult {
  bool ok = false;
  AtomicWriteStep failedStep = AtomicWriteStep::Count;
  std::string error;  // a sentence naming what failed, with the system's reason
};

// On failure the target is untouched and the temporary file is gone. A new file gets the mode
// that open() with 0666 and the umask gives; an existing target's mode is kept. A symbolic link
// as target is replaced in the folder of the file it points to. Only regular files are replaced.
AtomicWriteResult writeFileAtomically(const std::string& path, const void* data, size_t size,
                                      const AtomicWriteOptions& options = {});
