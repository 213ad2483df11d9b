// Which reader may see a file: the format its first bytes name, or else the one its extension
// names. A file with neither is offered to no reader, never to every reader in turn.
#pragma once

#include <cstdint>
#include <string>

// OpenImageIO's format name ("png", "tiff", "openexr"...) for the file's content, or "".
std::string imageFormatOfContent(int fd, uint64_t size);
// The format name for the name's extension among the image formats read, or "".
std::string imageFormatOfName(const std::string& name);
