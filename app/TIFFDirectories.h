// A bounds-checked walk over the directories (pages) of a classic TIFF held in memory: how many
// pages, page 0's Software and Artist texts, and where each directory's link to the next lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TIFFDirectories {
  bool valid = false;  // a classic TIFF header and at least one complete directory
  size_t pageCount = 0;
  std::optional<std::string> software;  // tag 305 of page 0, without its terminating NUL
  std::optional<std::string> artist;    // tag 315 of page 0
  // Byte offset of each directory's "next directory" field, page order.
  std::vector<size_t> nextLinkOffsets;
  bool bigEndian = false;
};

// Stops at the first directory that does not fit the data, at a loop, or after maxPages.
TIFFDirectories readTIFFDirectories(const uint8_t* data, size_t size, size_t maxPages = 64);

// Whether data begins like a TIFF ("II*\0" or "MM\0*"; BigTIFF too).
bool hasTIFFSignature(const uint8_t* data, size_t size);

// A copy of the data whose directory chain ends after the first pages pages (1 <= pages <=
// pageCount); empty when it cannot be made.
std::vector<uint8_t> tiffWithFirstPages(const uint8_t* data, size_t size, const TIFFDirectories& dirs, size_t pages);
