#include "cli/track.h"

#include "cli/undo.h"

#include <vector>

#include "naming/cls_file.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "tag/genre_choice.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"
#include "tag/text_rules.h"

namespace quillmar::cli {
namespace {

const std::string kUnchanged = "; the file was not changed.";

std::string Why(const std::error_code& ec) { return ec.message(); }

/// Restores a read-only attribute cleared for a write that did not happen.
void RestoreReadOnly(naming::clsFile& control) {
  try {
    (void)control.SetReadOnly(true);
  } catch (const naming::FileNotFound&) {
  }
}

/// The core asks nothing on the way to writing a tag.
struct NoPrompts final : platform::Prompts {
  platform::Answer MsgBox(const platform::Message&) override { return platform::Answer::No; }
  std::u32string BrowseForFolder(const std::u32string&) override { return {}; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    return {};
  }
};

}  // namespace

std::optional<Track> LoadTrack(Context& ctx, const std::string& given, Use use, const tag::FieldMask& changed) {
  const std::string unchanged = use == Use::Show ? "." : kUnchanged;
  Track t;
  t.given = given;
  if (given.empty()) {
    ctx.Fail(given,
             "cannot read it (" + Why(std::make_error_code(std::errc::no_such_file_or_directory)) + ")" + unchanged);
    return std::nullopt;
  }
  t.file = ctx.Absolute(given);
  std::error_code ec;
  t.open.emplace(t.file, use == Use::Write, use != Use::Write, ec);
  if (ec) {
    ctx.Fail(given, "cannot read it (" + Why(ec) + ")" + unchanged);
    return std::nullopt;
  }
  if (use != Use::Write) {
    t.closedEnd = t.open->End();
    t.open.reset();
  }
  const tag::TrackEnd& end = t.End();
  t.hasTag = end.length > tag::kBlockSize && tag::HasIdentifier(end.block);
  if (t.hasTag && use == Use::Write) {
    const tag::FieldMask back = tag::FieldsThatComeBack(end.block);
    std::u32string* texts[] = {&t.texts.title, &t.texts.artist, &t.texts.album, &t.texts.year, &t.texts.comment};
    for (std::size_t f = 0; f < back.size(); ++f) {
      t.asRead[f] = back[f] && !changed[f];
      if (t.asRead[f]) continue;
      const tag::FieldLayout l = tag::kTextFields[f];
      *texts[f] =
          tag::ShownText(ctx.codec, ctx.codec.Decode(std::string_view(end.block).substr(l.offset, l.width)), l.width);
    }
  } else if (t.hasTag) {
    t.texts = tag::ShownTexts(ctx.codec, tag::ParseBlock(ctx.codec, end.block));
  }
  if (t.hasTag) {
    t.genre = static_cast<std::uint8_t>(end.block[tag::kGenreOffset]);
    t.trackNumber = tag::TrackNumberOf(end.block);
  }
  // A file without a block is shown as a fresh one would be: genre 255.
  // A write needs only the byte the genre box gives back, not its text.
  if (use == Use::Write) t.keptGenre = ctx.KeptGenre(t.genre);
  else t.genreText = ctx.ShownGenre(t.genre).text;
  return t;
}

std::optional<std::uint8_t> ResolveGenre(Context& ctx, const std::string& given) {
  if (!given.empty() && given.size() <= 3 && given.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::stoi(given);
    if (n <= 255) return static_cast<std::uint8_t>(n);
  }
  const std::u32string name = platform::FromUtf8(given);
  if (name == tag::kDefaultGenreName) return tag::kDefaultGenreByte;
  if (auto genre = tag::GenreByteOf(ctx.Genres(), name)) return genre;
  ctx.err << "quillmar-cli: no genre is named \"" << given
          << "\" in the genre files (names are compared letter case included); no file was changed.\n";
  return std::nullopt;
}

std::string EnterBlock(const platform::Codec& codec, const tag::FieldTexts& texts, std::uint8_t genre,
                       std::uint8_t trackNumber) {
  tag::TagBlock tag;
  tag.Identifier = U"TAG";
  tag::AssignFields(tag, texts);
  tag::CutFieldsToWidths(codec, tag);
  return tag::KeepTrackNumber(codec, tag, tag::RenderBlock(codec, tag, genre, "TAG"), trackNumber);
}

std::string TagBlockFor(Context& ctx, const Track& track, const TagEdit& edit) {
  const std::uint8_t genre = edit.genre ? *edit.genre : track.keptGenre;
  std::string block = EnterBlock(ctx.codec, edit.texts, genre, track.trackNumber);
  // Fields left as read go back as read: what the window would write of them.
  for (std::size_t f = 0; f < track.asRead.size(); ++f) {
    if (!track.asRead[f]) continue;
    const tag::FieldLayout l = tag::kTextFields[f];
    block.replace(l.offset, l.width, std::string_view(track.End().block).substr(l.offset, l.width));
  }
  return block;
}

bool WriteTrackTag(Context& ctx, Track& track, const TagEdit& edit, RunStep* planned) {
  if (track.End().length <= tag::kBlockSize) {
    ctx.Fail(track.given,
             "it is " + std::to_string(track.End().length) + " bytes long, too short for a tag block" + kUnchanged);
    return false;
  }
  if (!track.hasTag && !edit.addTag) {
    ctx.Fail(track.given, "it has no tag block (--add-tag adds one)" + kUnchanged);
    return false;
  }

  // Over-long texts are refused as Enter refuses them, unless asked to cut.
  if (!edit.cut) {
    struct Field {
      const char* name;
      const std::u32string& text;
      std::int32_t limit;
    };
    const Field fields[] = {{"title", edit.texts.title, 30},
                            {"artist", edit.texts.artist, 30},
                            {"album", edit.texts.album, 30},
                            {"comment", edit.texts.comment, 30},
                            {"year", edit.texts.year, 4}};
    std::string over;
    for (const Field& f : fields) {
      const std::int32_t n = tag::lenlen(ctx.codec, f.text);
      if (n <= f.limit) continue;
      if (!over.empty()) over += ", ";
      over += "the " + std::string(f.name) + " is " + std::to_string(n) + " bytes, over its limit of " +
              std::to_string(f.limit);
    }
    if (!over.empty()) {
      ctx.Fail(track.given, over + " (--cut cuts it)" + kUnchanged);
      return false;
    }
  }

  // A planned step holds the block already: the same track and edit make the same bytes.
  const std::string block = planned && planned->Planned() ? planned->Block() : TagBlockFor(ctx, track, edit);

  // Read-only as the window sees it: no owner write bit, or no right to write.
  const bool readOnly = (track.open->Attributes() & platform::attr::ReadOnly) != 0 || !track.open->Writable();
  if (readOnly && !edit.yes) {
    ctx.Fail(track.given, "it is read-only (--yes makes it writable)" + kUnchanged);
    return false;
  }
  // In the undo history before the write; an appended block is not taken back.
  std::optional<RunStep> own;
  RunStep* step = planned && planned->Planned() ? planned : nullptr;
  if (track.hasTag && !step) step = &own.emplace(ctx, track.file, track.End(), block);
  if (!track.hasTag) step = nullptr;
  std::error_code ec;
  platform::FileIdentity written;
  if (!readOnly) {
    ec = track.hasTag ? track.open->WriteBlock(block) : track.open->AppendBlock(block);
    written = track.open->Written();
  } else {
    // As Yes to "Change attribute?": the attribute is cleared, then the tag
    // written into the file that was read, and into no other.
    std::optional<platform::LoadedFile> loaded = track.End().loaded;
    std::error_code how;
    loaded->throughLink = std::filesystem::is_symlink(std::filesystem::symlink_status(track.file, how));
    track.open.reset();
    NoPrompts noPrompts;
    naming::clsFile control(ctx.files, noPrompts);
    control.SetFileName(track.Path());
    try {
      if (auto failed = control.SetReadOnly(false)) {
        ctx.Fail(track.given, "cannot make it writable (" + Why(failed) + ")" + kUnchanged);
        return false;
      }
    } catch (const naming::FileNotFound&) {
      ctx.Fail(track.given, "cannot open it" + kUnchanged);
      return false;
    }
    tag::TakeOwnChange(track.file, loaded);
    std::int64_t length = 0;
    // The fresh block and the write over it, in one append.
    if (!loaded) ec = platform::NotExpectedFile();
    else if (track.hasTag) ec = tag::WriteBlockAtEnd(track.file, block, length, &*loaded);
    else if (!(ec = tag::CheckStillLoaded(track.file, loaded))) ec = tag::AppendBlock(track.file, block);
    if (ec) RestoreReadOnly(control);
  }
  if (ec == platform::NotExpectedFile()) {
    ctx.Fail(track.given, "it changed on disk since it was read" + kUnchanged);
    return false;
  }
  if (ec) {
    ctx.Fail(track.given,
             "cannot write its tag (" + Why(ec) + ")" +
                 (ec == tag::TagFileError::ShortWrite ? "; its tag block may be only partly written." : kUnchanged));
    return false;
  }
  if (step) step->Done(track.file, written);
  return true;
}

}  // namespace quillmar::cli
