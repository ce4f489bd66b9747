#include "riff/recovery.h"

#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "riff/retry.h"
#include "riff/riff_header.h"
#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

std::u32string Reason(const std::error_code& ec) { return platform::FromUtf8(ec.message()); }

constexpr std::size_t kJournalLimit = 1 << 16;

}  // namespace

std::error_code PutBackOriginal(platform::Files& files, const Journal& j, const TempFiles& temp) {
  // A copy left in temp1.tmp beside a track still at its path goes with the temporaries.
  if (RegularFileLength(j.track) >= 0) {
    if (IsOriginal(j.track, j)) return {};
    return RestoreOriginal(j.track, j.originalLength, j.originalBlock);
  }
  if (RegularFileLength(temp.Body()) < 0) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (auto ec = RestoreOriginal(temp.Body(), j.originalLength, j.originalBlock)) return ec;
  if (auto ec = Retried(files, [&] { return files.MoveFile(temp.Body(), j.track, false); })) return ec;
  SyncFolder(j.track.parent_path());
  return {};
}

bool IsOriginal(const std::filesystem::path& path, const Journal& j) {
  if (RegularFileLength(path) != j.originalLength) return false;
  std::error_code ec;
  return ReadBytes(path, j.originalLength - tag::kBlockSize, tag::kBlockSize, ec) == j.originalBlock && !ec;
}

bool IsFinished(const std::filesystem::path& path, const Journal& j) {
  if (RegularFileLength(path) != j.finishedLength) return false;
  std::error_code ec;
  const auto header = ParseRiffFileHeader(ReadBytes(path, 0, kRiffHeaderSize, ec));
  if (ec || !header || header->riffSize != j.finishedLength - 8 ||
      header->dataSize != j.originalLength - tag::kBlockSize)
    return false;
  // The file's last bytes: the IID3 header and the block it carries.
  const std::string end = ReadBytes(path, j.finishedLength - tag::kBlockSize - 8, 11, ec);
  return !ec && end == std::string("IID3\x80\0\0\0TAG", 11);
}

std::u32string RemoveTemporaries(platform::Files& files, const TempFiles& temp) {
  std::u32string left;
  for (const auto& p : {temp.Body(), PartialCopyOf(temp.Body()), temp.Joined(), temp.Head()}) {
    if (auto ec = Retried(files, [&] { return Remove(p); }))
      left += platform::FromPath(p) + U" could not be removed (" + Reason(ec) + U"). ";
  }
  // The journal stays while anything is left, so that the next start cleans up.
  if (left.empty()) {
    if (auto ec = Retried(files, [&] { return Remove(temp.Journal()); }))
      left += platform::FromPath(temp.Journal()) + U" could not be removed (" + Reason(ec) + U"). ";
  }
  SyncFolder(temp.folder);
  if (!left.empty()) left.pop_back();
  return left;
}

std::u32string RecoverFolder(platform::Files& files, const TempFiles& temp) {
  if (!Exists(temp.Journal())) return {};
  const std::u32string folder = platform::FromPath(temp.folder);
  std::error_code ec;
  const std::string bytes = ReadBytes(temp.Journal(), 0, kJournalLimit, ec);
  if (ec)
    return U"An interrupted conversion left its journal " + platform::FromPath(temp.Journal()) +
           U", which cannot be read (" + Reason(ec) + U").\r\nNothing was changed; the temporary files were left in " +
           folder + U".";
  const auto journal = ParseJournal(bytes);
  if (!journal) {
    // The journal is complete before any track is touched: an unfinished one
    // means no track was changed.
    if (Exists(temp.Body()) || Exists(temp.Joined()))
      return U"An interrupted conversion left an incomplete journal " + platform::FromPath(temp.Journal()) +
             U" beside its temporary files.\r\nNothing was changed; the temporary files were left in " + folder + U".";
    std::u32string text = U"A conversion was interrupted before it changed any file.\r\nIts temporary files were removed from " + folder + U".";
    if (auto left = RemoveTemporaries(files, temp); !left.empty()) text += U"\r\n" + left;
    return text;
  }

  const std::u32string track = platform::FromPath(journal->track);
  // A copy cut short on its way to the track's folder would block the move into place.
  if (auto ec = Remove(PartialCopyOf(journal->track)))
    return U"Quillmar was stopped while converting " + track + U", and " +
           platform::FromPath(PartialCopyOf(journal->track)) + U" cannot be removed (" + Reason(ec) +
           U").\r\nThe journal and the temporary files were left in " + folder + U".";
  const std::u32string stopped = U"Quillmar was stopped while converting " + track;
  std::u32string text;
  if (IsFinished(journal->track, *journal)) {
    text = stopped + U".\r\nThe conversion had finished: the RIFF file is in place and the temporary files were removed.";
  } else if (!Exists(journal->track) && IsFinished(temp.Joined(), *journal)) {
    if (auto moved = Retried(files, [&] { return files.MoveFile(temp.Joined(), journal->track, false); }))
      return stopped + U", and the finished RIFF file could not be moved into place (" + Reason(moved) +
             U").\r\nThe journal and the temporary files were left in " + folder + U".";
    SyncFolder(journal->track.parent_path());
    text = stopped + U".\r\nThe finished RIFF file was moved into place and the temporary files were removed.";
  } else if (auto failed = PutBackOriginal(files, *journal, temp)) {
    return stopped + U", and the file could not be put back (" + Reason(failed) +
           U").\r\nThe journal and the temporary files were left in " + folder + U".";
  } else {
    text = stopped + U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
  }
  if (auto left = RemoveTemporaries(files, temp); !left.empty()) text += U"\r\n" + left;
  return text;
}

}  // namespace quillmar::riff
