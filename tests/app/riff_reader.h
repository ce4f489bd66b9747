#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmar::testing {

/// A RIFF file read back chunk by chunk, by rules of the format alone.
struct RiffChunk {
  std::string id;
  std::uint32_t size = 0;
  std::string data;  // `size` bytes; the pad byte is checked, not kept
};
struct RiffRead {
  std::string error;  // empty when the file is well formed
  std::string form;
  std::vector<RiffChunk> chunks;     // top level: data, LIST
  std::string listType;              // "INFO"
  std::vector<RiffChunk> subChunks;  // inside LIST
};

inline std::uint32_t Le32At(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

/// Reads chunks from `b[at, end)`; false with `error` set on a fault.
inline bool ReadChunks(const std::string& b, std::size_t at, std::size_t end, std::vector<RiffChunk>& out,
                       std::string& error) {
  while (at < end) {
    if (end - at < 8) return error = "truncated chunk header at " + std::to_string(at), false;
    RiffChunk c{b.substr(at, 4), Le32At(b, at + 4), {}};
    at += 8;
    if (c.size > end - at) return error = c.id + " overruns its parent", false;
    c.data = b.substr(at, c.size);
    at += c.size;
    if (c.size % 2) {
      if (at >= end) return error = c.id + " lacks its pad byte", false;
      if (b[at] != '\0') return error = c.id + " has a non-zero pad byte", false;
      ++at;
    }
    out.push_back(std::move(c));
  }
  return true;
}

inline RiffRead ReadRiff(const std::string& b) {
  RiffRead r;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return r.error = "no RIFF header", r;
  if (Le32At(b, 4) != b.size() - 8) return r.error = "RIFF size is not the length - 8", r;
  r.form = b.substr(8, 4);
  if (!ReadChunks(b, 12, b.size(), r.chunks, r.error)) return r;
  for (const auto& c : r.chunks) {
    if (c.id != "LIST") continue;
    if (c.data.size() < 4) return r.error = "LIST without a type", r;
    r.listType = c.data.substr(0, 4);
    if (!ReadChunks(c.data, 4, c.data.size(), r.subChunks, r.error)) return r;
  }
  return r;
}

}  // namespace quillmar::testing
