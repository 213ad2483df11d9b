// Loads the benchmark photograph fetched by bench/fetch-photos.
// Benchmarks skip themselves when the photograph is missing.
#pragma once
#include <string>

namespace bench {
// Full path of a photograph in bench/photos, or "" when it has not been fetched.
std::string photoPath(const std::string& name);
}
