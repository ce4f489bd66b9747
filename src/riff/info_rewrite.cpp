/*
 * Rebuilds a RIFF MP3 with new INFO texts or turns it into a plain MP3, and can undo either.
 * RewriteRiffTags and ConvertToPlainMp3 take the same path: open the track, compare its identity
 * with the expected one, walk its chunks, describe the new file as pieces, take an envelope and
 * pass the pieces to ReplaceWithPieces. The envelope keeps the differing bytes on both sides of
 * the longest range shared by the old and new file. PutEnvelopeBack uses it to build the old file
 * out of the new one, through the same replace.
 */
#include "riff/info_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"
#include "tag/field_texts.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

/// Closes a descriptor at the end of a scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

/// Envelopes past this are not kept: the undo of such a step is not offered.
constexpr std::size_t kMaxEnvelope = 16 * 1024 * 1024;

}  // namespace

// The texts are matched to their sub-chunks by index alone, so this order has to stay that of
// kTextInfoIds: comment, genre and year are 3, 4 and 5.
std::array<std::string, 6> EncodeInfoTexts(const platform::Codec& codec, const InfoTexts& t) {
  return {codec.Encode(t.title),   codec.Encode(t.artist), codec.Encode(t.album),
          codec.Encode(t.comment), codec.Encode(t.genre),  codec.Encode(t.year)};
}

std::error_code ReplaceWithPieces(const ReplaceContext& ctx, const std::filesystem::path& track,
                                  const platform::FileIdentity& expected, const std::vector<Piece>& pieces,
                                  platform::FileIdentity& identity) {
  platform::ReplaceWriter write = [&](int src, int dst) {
    return WritePieces(src, dst, pieces, [&](int s, std::uint64_t from, std::uint64_t n, int d, std::uint64_t at) {
      return ctx.files.CopyRange(s, from, n, d, at);
    });
  };
  platform::ReplaceOptions options;
  // Kept outside the callback because the callback captures it by reference and runs during
  // ReplaceFile, after the block below has ended.
  std::error_code recordError;
  if (ctx.state && ctx.state->held()) {
    // Start-up removes a new file that a kill left under this name.
    options.beforeNaming = [&](const std::filesystem::path& hidden) {
      // The path is stored absolute, since a later start may have another working directory.
      recordError = state::RecordHiddenName(*ctx.state, std::filesystem::absolute(hidden));
      return recordError;
    };
  }
  options.takeOldFile = ctx.takeOldFile;
  const std::error_code ec = ctx.files.ReplaceFile(track, expected, write, options);
  // Dropped whether the replace succeeded or failed, so this must come before the return on `ec`.
  if (ctx.state && ctx.state->held()) state::ForgetHiddenName(*ctx.state);
  if (ec) return ec;
  // The new file is already in place, so a failed identity lookup is not reported as a failed
  // replace.
  std::error_code how;
  identity = platform::PathIdentity(track, how);
  return {};
}

// Example: a source of 1000 bytes becomes the range 100 to 799 followed by a 128-byte block. The
// range is the middle (700 bytes), frontBefore gets bytes 0 to 99, tailBefore bytes 800 to 999,
// frontAfter stays empty and tailAfter is the block. `out` is assigned only at the end, so it
// keeps its old value when this returns false.
bool EnvelopeOf(int fd, std::int64_t sourceLength, const std::vector<Piece>& pieces, Envelope& out) {
  // pieces.size() means that no source range has been found yet. Of ranges equally long, the first
  // wins.
  std::size_t longest = pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].bytes.empty() && (longest == pieces.size() || pieces[i].count > pieces[longest].count)) longest = i;
  Envelope e;
  auto read = [&](std::int64_t at, std::int64_t n, std::string& into) {
    std::string part;
    // ReadAt's result is true on failure. An empty range counts as read without a call.
    if (n > 0 && platform::ReadAt(fd, static_cast<std::uint64_t>(at), static_cast<std::size_t>(n), part)) return false;
    into += part;
    return true;
  };
  // Without any source range these values put the whole source into frontBefore and leave
  // tailBefore empty; the loop below then puts all new bytes into frontAfter.
  std::int64_t from = sourceLength, count = 0;
  if (longest < pieces.size()) {
    from = pieces[longest].from;
    count = pieces[longest].count;
  }
  // The old and the new bytes are each held to the limit, before anything is read into memory. In
  // the example above they are 300 and 128 bytes.
  if (sourceLength - count > static_cast<std::int64_t>(kMaxEnvelope) ||
      PiecesLength(pieces) - count > static_cast<std::int64_t>(kMaxEnvelope))
    return false;
  if (!read(0, from, e.frontBefore) || !read(from + count, sourceLength - from - count, e.tailBefore)) return false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == longest) continue;
    std::string& into = i < longest ? e.frontAfter : e.tailAfter;
    // Source ranges other than the longest are copied into the envelope as bytes, since only one
    // range can serve as the middle.
    if (!pieces[i].bytes.empty()) into += pieces[i].bytes;
    else if (!read(pieces[i].from, pieces[i].count, into)) return false;
  }
  e.middle = count;
  out = std::move(e);
  return true;
}

std::error_code PutEnvelopeBack(const ReplaceContext& ctx, const std::filesystem::path& track,
                                const platform::FileIdentity& expected, const Envelope& undo,
                                platform::FileIdentity& identity) {
  Fd f{platform::OpenKeepingAccessTime(track.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) return platform::NotExpectedFile();
  std::error_code ec;
  const platform::FileIdentity now = platform::FdIdentity(f.fd, ec);
  const auto front = undo.frontAfter.size(), tail = undo.tailAfter.size();
  // The new file must be exactly front, middle and tail long, 0 + 700 + 128 = 828 in the example
  // of EnvelopeOf. Only the two ends are compared byte by byte below; for the middle the identity
  // has to do.
  if (ec || now != expected || now.size != front + static_cast<std::uint64_t>(undo.middle) + tail)
    return platform::NotExpectedFile();
  std::string a, b;
  if (platform::ReadAt(f.fd, 0, front, a) || platform::ReadAt(f.fd, front + undo.middle, tail, b) ||
      a != undo.frontAfter || b != undo.tailAfter)
    return platform::NotExpectedFile();
  std::vector<Piece> pieces;
  // An empty side is left out because a Piece with empty `bytes` is read as a source range.
  if (!undo.frontBefore.empty()) pieces.push_back({undo.frontBefore, 0, 0});
  // The range is taken from the present track, where the middle starts after frontAfter, not at
  // the offset it had in the old file.
  if (undo.middle > 0) pieces.push_back({{}, static_cast<std::int64_t>(front), undo.middle});
  if (!undo.tailBefore.empty()) pieces.push_back({undo.tailBefore, 0, 0});
  return ReplaceWithPieces(ctx, track, expected, pieces, identity);
}

RiffRewrite RewriteRiffTags(const ReplaceContext& ctx, const platform::Codec& codec, const std::filesystem::path& track,
                            const std::u32string& trackText, const platform::FileIdentity& expected,
                            const InfoTexts& texts, std::string_view block) {
  RiffRewrite r;
  auto refuse = [&](const std::u32string& why) {
    r.outcome = RiffRewrite::Outcome::Refused;
    r.message = U"Cannot write the tag of " + trackText + U": " + why + U".\r\nThe file was not changed.";
    return r;
  };
  Fd f{platform::OpenKeepingAccessTime(track.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) {
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link.
    if (errno == ELOOP) return refuse(U"it is a symbolic link");
    return refuse(platform::ErrorText({errno, std::generic_category()}));
  }
  std::error_code ec;
  const platform::FileIdentity now = platform::FdIdentity(f.fd, ec);
  if (ec) return refuse(platform::ErrorText(ec));
  // The outcome stays Refused, its default; only the message differs from that of refuse().
  if (now != expected) {
    r.message = tag::ChangedOnDiskMessage(trackText);
    return r;
  }
  auto walked = WalkRiffMp3File(f.fd, static_cast<std::int64_t>(now.size));
  if (auto* refused = std::get_if<WalkRefusal>(&walked)) {
    if (!refused->notRiffMp3) return refuse(platform::FromUtf8(refused->why));
    r.outcome = RiffRewrite::Outcome::NotRiffMp3;
    return r;
  }
  const RiffMp3& file = std::get<RiffMp3>(walked);
  // The tag block has to be the file's last 128 bytes, either as the block after the RIFF chunk or
  // as an IID3 sub-chunk whose data ends exactly at the file's length.
  if (file.trailingBlock.empty() && (!file.iid3 || file.infoChunks[*file.iid3].DataEnd() != file.length))
    return refuse(U"its tag block is not the IID3 chunk at its end");
  const auto bytes = EncodeInfoTexts(codec, texts);
  // Nothing is written on this path: the caller still has to put `block` in place, and `undo` and
  // `identity` stay empty.
  if (OnlyBlockChanges(file, bytes)) {
    r.outcome = RiffRewrite::Outcome::BlockOnly;
    return r;
  }
  const std::vector<Piece> pieces = RewriteInfo(file, bytes, block);
  // The RIFF size field has 32 bits and does not count its own 8-byte header, so a file of
  // 4294967303 bytes still passes and one byte more is refused.
  if (PiecesLength(pieces) - 8 > std::int64_t{0xFFFFFFFF}) return refuse(U"it would be larger than 4 GiB");
  Envelope undo;
  // An envelope that is too large or cannot be read does not stop the rewrite; it only leaves the
  // result without an undo.
  const bool undoable = EnvelopeOf(f.fd, file.length, pieces, undo);
  // Called before the replace, so the caller already has the undo when the new file takes over the
  // name.
  if (undoable && ctx.beforeReplace) ctx.beforeReplace(undo);
  if (auto failed = ReplaceWithPieces(ctx, track, expected, pieces, r.identity)) {
    // The track can still change between the identity check above and the replace, so this is
    // reported like a mismatch found up front.
    if (failed == platform::NotExpectedFile()) {
      r.message = tag::ChangedOnDiskMessage(trackText);
      return r;
    }
    return refuse(U"cannot write the new file beside it (" + platform::ErrorText(failed) + U")");
  }
  r.outcome = RiffRewrite::Outcome::Rewritten;
  if (undoable) r.undo = std::move(undo);
  return r;
}

std::string BlockFromInfo(const platform::Codec& codec, const std::array<std::optional<std::string>, 6>& texts,
                          std::uint8_t genre) {
  auto text = [&](std::size_t k) { return texts[k] ? codec.Decode(*texts[k]) : std::u32string(); };
  // The year (5) goes before the comment (3), unlike in kTextInfoIds. The genre text (4) is not
  // used, as the genre comes in as a byte.
  return tag::BlockOf(codec, {text(0), text(1), text(2), text(5), text(3)}, genre, 0);
}

PlainConversion ConvertToPlainMp3(
    const ReplaceContext& ctx, const std::filesystem::path& track, const std::u32string& trackText,
    const platform::FileIdentity& expected,
    const std::function<std::string(const std::array<std::optional<std::string>, 6>&)>& fromInfo) {
  PlainConversion r;
  auto refuse = [&](const std::u32string& why) {
    r.message = U"Cannot convert " + trackText + U": " + why + U".\r\nThe file was not changed.";
    return r;
  };
  Fd f{platform::OpenKeepingAccessTime(track.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) {
    if (errno == ELOOP) return refuse(U"it is a symbolic link");
    return refuse(platform::ErrorText({errno, std::generic_category()}));
  }
  std::error_code ec;
  const platform::FileIdentity now = platform::FdIdentity(f.fd, ec);
  if (ec) return refuse(platform::ErrorText(ec));
  if (now != expected) {
    r.message = tag::ChangedOnDiskMessage(trackText);
    return r;
  }
  auto walked = WalkRiffMp3File(f.fd, static_cast<std::int64_t>(now.size));
  if (auto* refused = std::get_if<WalkRefusal>(&walked)) {
    // Unlike RewriteRiffTags, this gives a message even for a file that is no RIFF MP3; the flag
    // lets the caller tell the two cases apart.
    r.notRiffMp3 = refused->notRiffMp3;
    return refuse(platform::FromUtf8(refused->why));
  }
  const RiffMp3& file = std::get<RiffMp3>(walked);
  std::string block(file.Iid3Block());
  // The IID3 block comes first, then the block after the RIFF chunk, and only when neither starts
  // with "TAG" is one made from the INFO texts. An absent block is an empty string and fails the
  // test as well.
  if (!block.starts_with("TAG")) block = file.trailingBlock;
  if (!block.starts_with("TAG")) block = fromInfo(InfoTextBytes(file));
  const std::vector<Piece> pieces = PlainMp3(file, block);
  Envelope undo;
  const bool undoable = EnvelopeOf(f.fd, file.length, pieces, undo);
  if (undoable && ctx.beforeReplace) ctx.beforeReplace(undo);
  if (auto failed = ReplaceWithPieces(ctx, track, expected, pieces, r.identity)) {
    if (failed == platform::NotExpectedFile()) {
      r.message = tag::ChangedOnDiskMessage(trackText);
      return r;
    }
    return refuse(U"cannot write the MP3 file beside it (" + platform::ErrorText(failed) + U")");
  }
  r.converted = true;
  if (undoable) r.undo = std::move(undo);
  return r;
}

}  // namespace quillmar::riff
