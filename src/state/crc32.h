#pragma once

#include <cstdint>
#include <string_view>

namespace quillmar::state {

/// CRC-32 (the polynomial of zlib and PNG) carried on over `bytes`: `crc` is
/// the running register, so a whole checksum is ~Crc32(~0u, bytes).
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

/// The same by table lookups alone, as on a processor without carry-less
/// multiplication.
std::uint32_t Crc32ByTable(std::uint32_t crc, std::string_view bytes);

}  // namespace quillmar::state
