// Locates the benchmark photographs fetched by bench/fetch-photos, so a benchmark can skip
// cleanly when they have not been fetched.
#include "photo.h"

#include <filesystem>

namespace bench {
std::string photoPath(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(TINTAMAR_BENCH_PHOTOS) / name;
  return std::filesystem::exists(p) ? p.string() : std::string();
}
}  // namespace bench
