// Private temporary files: created with mkstemps in the temporary folder (named with the
// extension OpenImageIO picks its plugin by), removed on destruction.
#include "TemporaryFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Holds one file on disk for the lifetime of an object. The constructor creates it and records its
// path only on success, so an empty path marks failure, and writing, reading and removal all check
// for it. Each write replaces the whole content.
TemporaryFile::TemporaryFile(const std::string& extension) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  const std::string suffix = extension.empty() ? std::string() : "." + extension;
  std::string name = (dir / "tintamar-XXXXXX").string() + suffix;
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  // mkstemps fills in the X's in place, so it needs a writable, zero-terminated buffer, and the
  // suffix length to find them: 4 for ".png".
  const int fd = mkstemps(buf.data(), int(suffix.size()));
  if (fd < 0) return;
  close(fd);
  path_ = buf.data();
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}

bool TemporaryFile::write(const void* data, size_t size) {
  if (path_.empty()) return false;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  // Flushing before the answer brings out errors that buffered data would otherwise hide until the
  // stream closes.
  return bool(out.flush());
}

std::optional<std::vector<uint8_t>> TemporaryFile::read() const {
  if (path_.empty()) return std::nullopt;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}
