#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "id3v2/id3v2_texts.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace quillmar::id3v2 {

enum class Id3v2Outcome {
  NoTag,      // the file has no ID3v2 tag; only the ID3v1 block was written
  Unchanged,  // the tag already holds the texts; only the ID3v1 block was written
  Written,    // the tag (created, where there was none) and the ID3v1 block were written in one replace
  LeftAlone,  // the tag could not be written (`why`); the ID3v1 block was written
};

struct Id3v2Write {
  Id3v2Outcome outcome = Id3v2Outcome::NoTag;
  std::error_code why;
};

/// Writes `block` as tag::WriteBlockAtEnd does and, when the file begins with an
/// ID3v2 tag whose texts differ from `texts`, that tag too: the new file is
/// built beside the track (new tag, the bytes between the old tag and the
/// ID3v1 block copied in the kernel, `block`) and renamed over it, if the
/// track is still the file that was read. A tag that cannot be rewritten is
/// left as it is and the block is written in place. An error means nothing
/// was written. Returns the file's new length in `length`. The replace and
/// the copy go through `files`. With `expected` (the file as it was loaded),
/// the track must still be that file (else platform::NotExpectedFile()), a
/// track loaded through a link keeps its tag, and the identity after the
/// write goes back into it.
std::error_code WriteBlockAndId3v2(platform::Files& files, const std::filesystem::path& path, std::string_view block,
                                   const Id3v2Texts& texts, std::int64_t& length, Id3v2Write& result,
                                   platform::LoadedFile* expected = nullptr,
                                   const platform::ReplaceOptions& options = {});

/// The same for what an Enter writes: only the changed texts of `edit`, the
/// Shift-JIS frames repaired, and with `edit.create` a new tag in front of a
/// file without one (never in front of a RIFF MP3) by the same replace.
std::error_code WriteBlockAndId3v2(platform::Files& files, const std::filesystem::path& path, std::string_view block,
                                   const Id3v2Edit& edit, std::int64_t& length, Id3v2Write& result,
                                   platform::LoadedFile* expected = nullptr,
                                   const platform::ReplaceOptions& options = {});

/// The bytes of the ID3v2 tag the file begins with, as long as its header
/// says; empty when it has none that fits in front of its last 128 bytes.
std::string ReadId3v2Bytes(const std::filesystem::path& path);

/// Undoes WriteBlockAndId3v2: the file at `path`, which must still be
/// `expected` and begin with `newTag` and end in `newBlock` (else
/// platform::NotExpectedFile()), is replaced by one that begins with `oldTag`
/// and ends in `oldBlock`, the bytes between kept. `after` becomes the new
/// file's identity.
std::error_code PutBackId3v2(platform::Files& files, const std::filesystem::path& path,
                             const platform::FileIdentity& expected, std::string_view newTag, std::string_view oldTag,
                             std::string_view newBlock, std::string_view oldBlock, platform::FileIdentity& after);

}  // namespace quillmar::id3v2
