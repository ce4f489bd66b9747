/*
 * Cleans up after a conversion that was stopped part-way, working from the journal it left behind.
 * The journal's lengths and block are compared with the track, and when nothing stands at the
 * track's path, with the two temporary files that may hold it. What is recognised is finished or
 * put back, then the temporaries go and the journal last. Each return that reports a failure or an
 * unrecognised file comes before that clean-up, so the journal is still there for the next start.
 */
#include "riff/recovery.h"

#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "riff/riff_header.h"
#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

// At most this many bytes of a journal are read: 65536.
constexpr std::size_t kJournalLimit = 1 << 16;

/// Removes the fixed temporary names and then the journal; what could not
/// be removed, as a sentence (empty when all went).
std::u32string RemoveTemporaries(const state::TempFiles& temp) {
  std::u32string left;
  for (const auto& p : {temp.Body(), state::PartialCopyOf(temp.Body()), temp.Joined(), temp.Head()})
    if (auto ec = Remove(p))
      left += platform::FromPath(p) + U" could not be removed (" + platform::ErrorText(ec) + U"). ";
  // The journal goes only when all the other names went. While it stands, the next start
  // recognises the track again and retries the removal.
  if (left.empty())
    if (auto ec = Remove(temp.Journal()))
      left += platform::FromPath(temp.Journal()) + U" could not be removed (" + platform::ErrorText(ec) + U"). ";
  SyncFolder(temp.folder);
  // Each sentence above ends in a space to join the next; the last one is dropped.
  if (!left.empty()) left.pop_back();
  return left;
}

}  // namespace

// The length picks the one state that is possible, then the bytes at fixed offsets confirm it. A
// failed read or a mismatch gives Unknown, so callers act only on a positive match.
LegacyState LegacyStateOf(const std::filesystem::path& path, const Journal& j) {
  const std::int64_t length = RegularFileLength(path);
  // The original must be longer than its closing block, or the offsets computed below would be
  // negative or leave no audio.
  if (length < 0 || j.originalLength <= tag::kBlockSize) return LegacyState::Unknown;
  std::error_code ec;
  if (length == j.originalLength) {
    const std::string end = ReadBytes(path, j.originalLength - tag::kBlockSize, tag::kBlockSize, ec);
    return !ec && end == j.originalBlock ? LegacyState::Original : LegacyState::Unknown;
  }
  const std::int64_t audio = j.originalLength - tag::kBlockSize;
  if (length == j.finishedLength) {
    // For an original of 1000 bytes and an INFO body of 200, the audio is 872 bytes and the
    // finished file 20 + 872 + 12 + 200 + 128 = 1232, so the header must hold 1224 and 872.
    const auto header = ParseRiffFileHeader(ReadBytes(path, 0, kRiffHeaderSize, ec));
    if (ec || !header || header->riffSize != j.finishedLength - 8 || header->dataSize != audio)
      return LegacyState::Unknown;
    // The file's last bytes: the IID3 header and the block it carries.
    const std::string end = ReadBytes(path, j.finishedLength - tag::kBlockSize - 8, 11, ec);
    // The explicit length 11 keeps the zero bytes of the size in the string; a plain literal would
    // end at the first of them. The size is 128, low byte first.
    return !ec && end == std::string("IID3\x80\0\0\0TAG", 11) ? LegacyState::Finished : LegacyState::Unknown;
  }
  // This stage is the finished file without its 20-byte RIFF header, so the audio still starts at
  // offset 0. In the example of 1232 bytes, that is 1212.
  if (length == j.finishedLength - static_cast<std::int64_t>(kRiffHeaderSize)) {
    // At L - 128: the pad byte of odd audio, "LIST", its size, "INFO".
    const std::int64_t pad = audio % 2;
    // The LIST size leaves out the audio, the pad and its own 8 bytes of id and size: 1212 - 872 -
    // 0 - 8 = 332, which is "INFO" 4, body 200 and block 128.
    const auto listSize = static_cast<std::uint32_t>(length - audio - pad - 8);
    std::string want(static_cast<std::size_t>(pad), '\0');
    want += "LIST";
    AppendLe32(want, listSize);
    want += "INFO";
    const std::string got = ReadBytes(path, audio, want.size(), ec);
    const std::string tail = ReadBytes(path, length - tag::kBlockSize - 8, 11, ec);
    if (got == want && tail == std::string("IID3\x80\0\0\0TAG", 11)) return LegacyState::Listed;
  }
  return LegacyState::Unknown;
}

std::u32string RecoverLegacyJournal(platform::Files& files, const state::TempFiles& temp) {
  if (!Exists(temp.Journal())) return {};
  const std::u32string journalText = platform::FromPath(temp.Journal());
  const std::u32string leftAlone = U"\r\nNothing was changed; the journal and the temporary files were left in " +
                                   platform::FromPath(temp.folder) + U".";
  std::error_code ec;
  // A journal longer than the limit is cut there, and the parser sees only that part.
  const std::string bytes = ReadBytes(temp.Journal(), 0, kJournalLimit, ec);
  if (ec)
    return U"An interrupted conversion left its journal " + journalText + U", which cannot be read (" +
           platform::ErrorText(ec) + U")." + leftAlone;
  const auto journal = ParseJournal(bytes);
  if (!journal) return U"An interrupted conversion left an incomplete journal " + journalText + U"." + leftAlone;
  const std::u32string track = platform::FromPath(journal->track);
  const std::u32string unknown = U"An interrupted conversion left the journal " + journalText + U" for " + track +
                                 U", which is not recognisably the file it describes." + leftAlone;
  // A relative path would be looked up from the current folder, which may differ from the one the
  // conversion ran in.
  if (!journal->track.is_absolute()) return unknown;

  const std::u32string stopped = U"Quillmar was stopped while converting " + track;
  std::u32string text;
  switch (LegacyStateOf(journal->track, *journal)) {
    case LegacyState::Finished:
      text = stopped +
             U".\r\nThe conversion had finished: the RIFF file is in place and the temporary files were removed.";
      break;
    case LegacyState::Original:
      text =
          stopped + U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
      break;
    case LegacyState::Listed:
      // The audio is still in place at this stage, so the original length and block from the
      // journal are enough to undo it.
      if (auto failed = RestoreOriginal(journal->track, journal->originalLength, journal->originalBlock))
        return stopped + U", and the file could not be put back (" + platform::ErrorText(failed) + U")." + leftAlone;
      text =
          stopped + U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
      break;
    case LegacyState::Unknown: {
      // Something stands at the track's path but matches no stage, so it must not be overwritten
      // by a temporary file.
      if (Exists(journal->track)) return unknown;
      // A copy cut short on its way to the track's folder would block the move into place.
      Remove(state::PartialCopyOf(journal->track));
      // The track's path is empty: the track is in temp1.tmp, or finished in temp2.tmp.
      if (LegacyStateOf(temp.Joined(), *journal) == LegacyState::Finished) {
        if (auto moved = files.MoveFile(temp.Joined(), journal->track, false))
          return stopped + U", and the finished RIFF file could not be moved into place (" +
                 platform::ErrorText(moved) + U")." + leftAlone;
        text = stopped + U".\r\nThe finished RIFF file was moved into place and the temporary files were removed.";
        break;
      }
      // The joined file is tried first because it needs only a move. Otherwise the body file must
      // hold the track, either untouched or with the LIST chunk already written.
      const LegacyState body = LegacyStateOf(temp.Body(), *journal);
      if (body != LegacyState::Listed && body != LegacyState::Original) return unknown;
      // The track is restored before it is moved, so its own path never receives a half-converted
      // file. If the move then fails, the body file is in its original state and is recognised as
      // such at the next start.
      if (auto failed = RestoreOriginal(temp.Body(), journal->originalLength, journal->originalBlock))
        return stopped + U", and the file could not be put back (" + platform::ErrorText(failed) + U")." + leftAlone;
      if (auto moved = files.MoveFile(temp.Body(), journal->track, false))
        return stopped + U", and the file could not be put back (" + platform::ErrorText(moved) + U")." + leftAlone;
      text =
          stopped + U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
      break;
    }
  }
  // The track's folder is synced before the journal is removed, so a stop between the two still
  // leaves a journal to act on.
  SyncFolder(journal->track.parent_path());
  if (auto left = RemoveTemporaries(temp); !left.empty()) text += U"\r\n" + left;
  return text;
}

}  // namespace quillmar::riff
