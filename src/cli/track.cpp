#include "cli/track.h"

#include "cli/cli_prompts.h"
#include "cli/undo.h"

#include <vector>

#include "edit/enter_plan.h"
#include "edit/id3v2_edit.h"
#include "edit/read_only.h"
#include "id3v2/id3v2_write.h"
#include "naming/track_file.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "riff/info_rewrite.h"
#include "state/state_folder.h"
#include "tag/genre_choice.h"
#include "tag/genre_table.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"
#include "tag/text_rules.h"

namespace quillmar::cli {
namespace {

const std::string kUnchanged = "; the file was not changed.";

std::string Why(const std::error_code& ec) { return ec.message(); }

/// After the block `block` went in: the ID3v2 tag, written with the same
/// block again by one replace of the file, as Enter writes it.
bool WriteId3v2(Context& ctx, Track& track, const TagEdit& edit, const std::string& block, std::uint8_t genre) {
  if (track.open) track.open.reset();
  if (std::string why; !id3v2::Id3v2EngineReady(why)) {
    ctx.Fail(track.given, "its ID3v1 tag was written, its ID3v2 tag was not (" + why + ").");
    return false;
  }
  std::array<bool, 6> changed = edit.id3v2Changed;
  changed[5] = changed[5] && genre != track.genre;
  const id3v2::Id3v2Edit v2 = edit::Id3v2EditFor(ctx.codec, ctx.Genres(), edit.texts, genre, changed);
  std::int64_t length = 0;
  id3v2::Id3v2Write result;
  const std::error_code ec = id3v2::WriteBlockAndId3v2(ctx.files, track.file, block, v2, length, result);
  if (ec) {
    ctx.Fail(track.given, "its ID3v1 tag was written, its ID3v2 tag was not (" + Why(ec) + ").");
    return false;
  }
  if (result.outcome == id3v2::Id3v2Outcome::LeftAlone) {
    ctx.Fail(track.given, "its ID3v2 tag was left as it was (" + Why(result.why) + "); its ID3v1 tag was written.");
    return false;
  }
  return true;
}

}  // namespace

std::optional<Track> LoadTrack(Context& ctx, const std::string& given, Use use, const tag::FieldMask& changed,
                               const tag::FieldMask& replaced) {
  static const std::string kSentenceEnd = ".";
  const std::string& unchanged = use == Use::Show ? kSentenceEnd : kUnchanged;
  // Filled where it is returned: a batch loads thousands.
  std::optional<Track> loaded(std::in_place);
  Track& t = *loaded;
  t.given = given;
  if (given.empty()) {
    ctx.Fail(given,
             "cannot read it (" + Why(std::make_error_code(std::errc::no_such_file_or_directory)) + ")" + unchanged);
    return std::nullopt;
  }
  t.file = ctx.Absolute(given);
  std::error_code ec;
  // The first bytes too: they tell a RIFF MP3 without opening the file again.
  t.open.emplace(t.file, use == Use::Write, true, ec);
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
      if (t.asRead[f] || replaced[f]) continue;
      const tag::FieldLayout l = tag::kTextFields[f];
      *texts[f] = tag::ShownText(ctx.codec, ctx.codec.Decode(std::string_view(end.block).substr(l.offset, l.width)),
                                 l.width, l.offset == tag::kCommentField.offset);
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
  return loaded;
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

namespace {

enum class RiffDone { Written, BlockOnly, Failed };

/// As Yes to "Change attribute?": the read-only attribute of the track is
/// cleared; false after a message, the file unchanged.
bool MakeWritable(Context& ctx, const Track& track, naming::TrackFile& control) {
  try {
    if (auto failed = control.SetReadOnly(false)) {
      ctx.Fail(track.given, "cannot make it writable (" + Why(failed) + ")" + kUnchanged);
      return false;
    }
  } catch (const naming::FileNotFound&) {
    ctx.Fail(track.given, "cannot open it" + kUnchanged);
    return false;
  }
  return true;
}

/// The INFO texts of a RIFF MP3 follow what Enter writes into its block; a
/// read-only file is made writable first (asked for by --yes).
RiffDone WriteRiffTexts(Context& ctx, Track& track, const TagEdit& edit, const std::string& block, bool readOnly,
                        RunStep* step) {
  // Fields left as read are what the window would show of them.
  tag::FieldTexts shown = edit.texts;
  std::u32string* texts[] = {&shown.title, &shown.artist, &shown.album, &shown.year, &shown.comment};
  // INFO order of title, artist, album, year, comment.
  const auto whole = riff::InfoTextBytesAt(track.file);
  constexpr std::size_t kInfo[5] = {0, 1, 2, 5, 3};
  for (std::size_t f = 0; f < track.asRead.size(); ++f) {
    const tag::FieldLayout l = tag::kTextFields[f];
    if (track.asRead[f])
      *texts[f] =
          tag::ShownText(ctx.codec, ctx.codec.Decode(std::string_view(block).substr(l.offset, l.width)), l.width);
    // A text the block holds cut stays whole in INFO, as the window shows it.
    if (edit.changed[f] || !whole[kInfo[f]]) continue;
    const std::u32string info = ctx.codec.Decode(*whole[kInfo[f]]);
    if (tag::ByteLength(ctx.codec, info) > static_cast<std::int32_t>(l.width) && info.starts_with(*texts[f]))
      *texts[f] = info;
  }
  const std::uint8_t genre = static_cast<std::uint8_t>(block[tag::kGenreOffset]);
  const riff::InfoTexts info{shown.title, shown.artist, shown.album, shown.comment, ctx.ShownGenre(genre).text,
                             shown.year};
  std::optional<platform::LoadedFile> loaded = track.End().loaded;
  naming::TrackFile control(ctx.files);
  control.SetFileName(track.Path());
  if (readOnly) {
    track.open.reset();
    if (!MakeWritable(ctx, track, control)) return RiffDone::Failed;
    tag::TakeOwnChange(track.file, loaded);
  }
  state::StateFolder state(ctx.programFolder);
  riff::ReplaceContext replace{ctx.files, &state, ctx.OldFileTaker()};
  if (step) replace.beforeReplace = [step](const riff::Envelope& e) { step->Rebuilding(e); };
  const riff::RiffRewrite r = riff::RewriteRiffTags(replace, ctx.codec, track.file, track.Path(),
                                                    loaded ? loaded->identity : platform::FileIdentity{}, info, block);
  if (r.outcome == riff::RiffRewrite::Outcome::Rewritten) {
    // Too large an envelope to keep: the rewrite cannot be taken back.
    if (step && !r.undo.Empty()) {
      step->SetEnvelope(r.undo);
      step->Done(track.file, r.identity);
    }
    return RiffDone::Written;
  }
  if (r.outcome == riff::RiffRewrite::Outcome::Refused) {
    if (readOnly) edit::RestoreReadOnly(control);
    ctx.err << "quillmar-cli: " << OneLine(r.message) << '\n';
    return RiffDone::Failed;
  }
  if (!readOnly) return RiffDone::BlockOnly;
  // The attribute is clear already: the block goes in place here.
  std::int64_t length = 0;
  std::error_code ec = loaded ? tag::WriteBlockAtEnd(track.file, block, length, &*loaded) : platform::NotExpectedFile();
  if (!ec) {
    if (step) step->Done(track.file);
    return RiffDone::Written;
  }
  edit::RestoreReadOnly(control);
  ctx.Fail(track.given, ec == platform::NotExpectedFile() ? "it changed on disk since it was read" + kUnchanged
                                                          : "cannot write its tag (" + Why(ec) + ")" + kUnchanged);
  return RiffDone::Failed;
}

}  // namespace

std::string TagBlockFor(Context& ctx, const Track& track, const TagEdit& edit) {
  std::string block;
  TagBlockInto(ctx, track, edit, block);
  return block;
}

void TagBlockInto(Context& ctx, const Track& track, const TagEdit& edit, std::string& block) {
  const std::uint8_t genre = edit.genre ? *edit.genre : track.keptGenre;
  block = ctx.EnterBlock(edit.texts, genre, edit.dropTrack ? 0 : track.trackNumber);
  // Fields left as read go back as read: what the window would write of them.
  for (std::size_t f = 0; f < track.asRead.size(); ++f) {
    if (!track.asRead[f]) continue;
    const tag::FieldLayout l = tag::kTextFields[f];
    block.replace(l.offset, l.width, std::string_view(track.End().block).substr(l.offset, l.width));
  }
}

namespace {

/// The fields in the order the command's messages name them.
constexpr edit::Field kMessageOrder[] = {edit::Field::Title, edit::Field::Artist, edit::Field::Album,
                                         edit::Field::Comment, edit::Field::Year};

/// The command line's answers to an Enter's questions are its options: false
/// after a message when a question stands unanswered, the file unchanged.
bool Answered(Context& ctx, const Track& track, const TagEdit& edit, const edit::EnterQuestions& q, bool riffMp3) {
  // Nothing becomes "?" unless asked.
  if (!edit.substitute && !q.noForm.empty()) {
    std::string missing;
    for (edit::Field f : kMessageOrder)
      for (const edit::NoForm& n : q.noForm)
        if (n.field == f)
          missing += (missing.empty() ? "" : ", ") + platform::ToUtf8(tag::ListChars(n.chars)) + " in the " +
                     edit::FieldName(f);
    ctx.Fail(track.given,
             "characters without a code page 932 form: " + missing + " (--substitute writes them as ?)" + kUnchanged);
    return false;
  }
  // Over-long texts are refused as Enter refuses them, unless asked to cut;
  // a RIFF MP3's INFO chunks take a text of any length.
  if (edit.cut || riffMp3 || q.overLimit.empty()) return true;
  std::string over;
  bool only28 = false;
  for (edit::Field f : kMessageOrder)
    for (const edit::OverLimit& o : q.overLimit) {
      if (o.field != f) continue;
      if (!over.empty()) over += ", ";
      over += "the " + std::string(edit::FieldName(f)) + " is " + std::to_string(o.bytes) +
              " bytes, over its limit of " + std::to_string(o.limit);
      if (o.limit == 28) {
        over += " while the tag holds track number " + std::to_string(edit.dropTrack ? 0 : track.trackNumber);
        only28 = o.bytes <= 30;
      }
    }
  ctx.Fail(track.given,
           over + (only28 ? " (--cut cuts it; --drop-track clears the number)" : " (--cut cuts it)") + kUnchanged);
  return false;
}

/// A file too short for a block, or without one when none may be added,
/// is refused before any question: false after a message.
bool TakesTag(Context& ctx, const Track& track, const TagEdit& edit) {
  if (track.End().length <= tag::kBlockSize) {
    ctx.Fail(track.given,
             "it is " + std::to_string(track.End().length) + " bytes long, too short for a tag block" + kUnchanged);
    return false;
  }
  if (!track.hasTag && !edit.addTag) {
    ctx.Fail(track.given, "it has no tag block (--add-tag adds one)" + kUnchanged);
    return false;
  }
  return true;
}

/// A RIFF MP3 by its first 12 bytes, the four read with its tag first: a
/// file that is no RIFF at all is not opened again.
bool IsRiffMp3(const Track& track) {
  if (track.End().signature != "RIFF") return false;
  const std::string& file = track.file;
  std::error_code how;
  const std::string head = riff::ReadBytes(file, 0, 12, how);
  return !how && head.size() == 12 && head.starts_with("RIFF") && head.substr(8) == "RMP3";
}

/// The block of a read-only track, written as Yes to "Change attribute?"
/// writes it: the attribute is cleared, then the tag written into the file
/// that was read, and into no other. What the write gave; nothing after a
/// message when the attribute stays.
std::optional<std::error_code> WriteMadeWritable(Context& ctx, Track& track, const std::string& block) {
  std::optional<platform::LoadedFile> loaded = track.End().loaded;
  std::error_code how;
  loaded->throughLink = std::filesystem::is_symlink(std::filesystem::symlink_status(track.file, how));
  track.open.reset();
  naming::TrackFile control(ctx.files);
  control.SetFileName(track.Path());
  if (!MakeWritable(ctx, track, control)) return std::nullopt;
  tag::TakeOwnChange(track.file, loaded);
  std::int64_t length = 0;
  std::error_code ec;
  // The fresh block and the write over it, in one append.
  if (!loaded) ec = platform::NotExpectedFile();
  else if (track.hasTag) ec = tag::WriteBlockAtEnd(track.file, block, length, &*loaded);
  else if (!(ec = tag::CheckStillLoaded(track.file, loaded))) ec = tag::AppendBlock(track.file, block);
  if (ec) edit::RestoreReadOnly(control);
  return ec;
}

}  // namespace

bool WriteTrackTag(Context& ctx, Track& track, const TagEdit& edit, RunStep* planned) {
  if (!TakesTag(ctx, track, edit)) return false;

  // A RIFF MP3's INFO chunks take a text of any length; its block gets it cut.
  const bool riffMp3 = IsRiffMp3(track);
  const edit::EnterQuestions& questions = ctx.AskedBy(edit.texts, edit.dropTrack ? 0 : track.trackNumber, edit.id3v2);
  if (!Answered(ctx, track, edit, questions, riffMp3)) return false;

  const std::uint8_t genre = edit.genre ? *edit.genre : track.keptGenre;
  // A planned step holds the block already: the same track and edit make the same bytes.
  std::string made;
  if (!planned || !planned->Planned()) made = TagBlockFor(ctx, track, edit);
  const std::string& block = made.empty() ? planned->Block() : made;

  // Read-only as the window sees it: no owner write bit, or no right to write.
  const bool readOnly = edit::IsReadOnly(track.open->Attributes(), track.open->Writable());
  if (readOnly && !edit.yes) {
    ctx.Fail(track.given, "it is read-only (--yes makes it writable)" + kUnchanged);
    return false;
  }
  // In the undo history before the write; an appended block is not taken back.
  std::optional<RunStep> own;
  RunStep* step = planned && planned->Planned() ? planned : nullptr;
  if (track.hasTag && !step) step = &own.emplace(ctx, track.file, track.End(), block);
  if (!track.hasTag) step = nullptr;
  if (riffMp3 && track.hasTag) {
    switch (WriteRiffTexts(ctx, track, edit, block, readOnly, step)) {
      case RiffDone::Written: return true;
      case RiffDone::Failed: return false;
      case RiffDone::BlockOnly: break;
    }
  }
  std::error_code ec;
  platform::FileIdentity written;
  if (!readOnly) {
    ec = track.hasTag ? track.open->WriteBlock(block) : track.open->AppendBlock(block);
    written = track.open->Written();
  } else if (const auto done = WriteMadeWritable(ctx, track, block)) {
    ec = *done;
  } else {
    return false;
  }
  if (ec == platform::NotExpectedFile()) {
    ctx.Fail(track.given, "it changed on disk since it was read" + kUnchanged);
    return false;
  }
  if (!ec && edit.id3v2) return WriteId3v2(ctx, track, edit, block, genre);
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
