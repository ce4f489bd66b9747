#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codec.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "riff/chunk_walk.h"
#include "riff/riff_header.h"
#include "state/envelope.h"
#include "state/state_folder.h"

namespace quillmar::riff {

/// The six texts in code page 932, in the order of kTextInfoIds.
std::array<std::string, 6> EncodeInfoTexts(const platform::Codec& codec, const InfoTexts& texts);

using Envelope = state::Envelope;

struct RiffRewrite {
  enum class Outcome {
    BlockOnly,   // nothing but the IID3 block changes: the caller writes it in place
    Rewritten,   // the file was rebuilt and renamed over the track
    Refused,     // `message` says why; the file was not changed
    NotRiffMp3,  // it begins with "RIFF" but is not of form RMP3: a track like any other
  } outcome = Outcome::Refused;
  std::u32string message;
  platform::FileIdentity identity;  // Rewritten: of the new file
  Envelope undo;                    // Rewritten: how to put the old file back
};

/// What a rewrite or conversion needs around the file replace.
struct ReplaceContext {
  platform::Files& files;
  const state::StateFolder* state = nullptr;  // records the hidden new name when held
  std::function<void(int)> takeOldFile;
  /// Told how to put the old file back, just before the rebuilt one replaces it.
  std::function<void(const Envelope&)> beforeReplace = {};
};

/// Enter on the RIFF MP3 `track` (expected to be `expected`): its INFO text
/// sub-chunks get `texts` whole and its IID3 sub-chunk `block` (128 bytes);
/// the file must end in that IID3 block.
RiffRewrite RewriteRiffTags(const ReplaceContext& ctx, const platform::Codec& codec, const std::filesystem::path& track,
                            const std::u32string& trackText, const platform::FileIdentity& expected,
                            const InfoTexts& texts, std::string_view block);

/// Replaces `track` (expected to be `expected`) by `pieces`, ranges read
/// from the track itself; the new file's identity in `identity`.
std::error_code ReplaceWithPieces(const ReplaceContext& ctx, const std::filesystem::path& track,
                                  const platform::FileIdentity& expected, const std::vector<Piece>& pieces,
                                  platform::FileIdentity& identity);

/// Bytes of `pieces` around their one longest source range, for putting the
/// source back: `source` is the file the pieces were made from (its bytes
/// read through `fd`). False when the envelope would be too large to keep.
bool EnvelopeOf(int fd, std::int64_t sourceLength, const std::vector<Piece>& pieces, Envelope& out);

/// Puts back the file that `undo` was made from, when `track` is still
/// `expected` and holds the bytes it records; NotExpectedFile() otherwise.
std::error_code PutEnvelopeBack(const ReplaceContext& ctx, const std::filesystem::path& track,
                                const platform::FileIdentity& expected, const Envelope& undo,
                                platform::FileIdentity& identity);

/// The ID3v1 block Enter writes for INFO texts (code page 932 bytes, kTextInfoIds
/// order; a missing one empty) and the genre byte `genre`.
std::string BlockFromInfo(const platform::Codec& codec, const std::array<std::optional<std::string>, 6>& texts,
                          std::uint8_t genre);

struct PlainConversion {
  bool converted = false;
  bool notRiffMp3 = false;  // refused: not a RIFF MP3 at all
  std::u32string message;   // when not converted
  platform::FileIdentity identity;
  Envelope undo;  // how to put the RIFF file back
};

/// "RIFF→ID3" of the track `track` (expected to be `expected`): the data
/// chunk's bytes and the IID3 block when it starts with "TAG", else the
/// block `fromInfo` makes of the INFO texts; built beside the track and
/// renamed over it.
PlainConversion ConvertToPlainMp3(
    const ReplaceContext& ctx, const std::filesystem::path& track, const std::u32string& trackText,
    const platform::FileIdentity& expected,
    const std::function<std::string(const std::array<std::optional<std::string>, 6>&)>& fromInfo);

}  // namespace quillmar::riff
