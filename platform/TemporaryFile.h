// A private temporary file that is removed when it goes out of scope; OpenImageIO's
// readers and writers work on file names, so in-memory data passes through one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TemporaryFile {
 public:
  // Creates an empty file named with the given extension (without the dot); path() is "" on failure.
  explicit TemporaryFile(const std::string& extension);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  bool write(const void* data, size_t size);
  std::optional<std::vector<uint8_t>> read() const;

 private:
  std::string path_;
};
