/*
 * Compares a file's ID3v2 texts with the edit boxes for the notice in Label15, and writes the
 * selected track's tags. With AlsoWriteId3v2 off, writing puts down the 128-byte block alone and
 * leaves the notice as it is. With it on, block and ID3v2 tag go out in one call, and the notice
 * is worked out again after a write that succeeded.
 */
#include <array>

#include "app/form1/main_window_model.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "riff/state_folder.h"
#include "tag/genre_table.h"
#include "tag/id3v2_write.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::app {
namespace {

// Has to keep the order of Fields: ShowId3v2Notice picks names and texts by the same index.
constexpr std::array<std::u32string_view, 6> kFieldNames = {U"title", U"artist",  U"album",
                                                            U"year",  U"comment", U"genre"};

// The pointers lead into `t`, so the texts must outlive the array; a temporary passed here would
// leave them dangling.
std::array<const std::u32string*, 6> Fields(const tag::Id3v2Texts& t) {
  return {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre};
}

/// What the window shows of a 128-byte block, field by field, as reading it back shows it.
tag::Id3v2Texts ShownTexts(const platform::Codec& codec, const std::string& block, std::u32string genre) {
  const tag::TagBlock b = tag::ParseBlock(codec, block);
  auto shown = [&](const std::u32string& field, const tag::FieldLayout& layout) {
    return tag::FieldDisplayText(tag::DecodeField(codec, field, static_cast<std::uint8_t>(layout.width)),
                                 layout.offset == tag::kCommentField.offset);
  };
  return {shown(b.Title, tag::kTitleField), shown(b.Artist, tag::kArtistField),   shown(b.Album, tag::kAlbumField),
          shown(b.Year, tag::kYearField),   shown(b.Comment, tag::kCommentField), std::move(genre)};
}

}  // namespace

// An empty path only clears the notice. For a real file, State.Signature must already be that
// file's, as it is once LoadSelectedTrack has taken the ends.
void MainWindowModel::ShowId3v2Notice(const std::filesystem::path& file) {
  auto show = [this](std::u32string caption, std::u32string tip) {
    Label15.SetCaption(std::move(caption));
    Label15.SetToolTip(std::move(tip));
  };
  // The first bytes loading just read tell a file without an ID3v2 tag at no cost.
  if (file.empty() || !State.Signature.starts_with("ID3")) return show({}, {});
  std::error_code ec;
  const tag::Id3v2Reading reading = tag::ReadId3v2(file, ec);
  // A read error clears the notice just as a missing tag does; the warning below is for a tag that
  // is there but cannot be read.
  if (ec || reading.state == tag::Id3v2State::None) return show({}, {});
  if (reading.state == tag::Id3v2State::Unreadable)
    return show(U"※ ID3v2 unreadable", U"The ID3v2 tag of this file cannot be read; players may show other texts.");

  // "[No Genre]" is the window's word for a genre without a name.
  const std::u32string genre = Combo1.Text() == tag::kNoGenreText ? std::u32string() : Combo1.Text();
  const tag::Id3v2Texts window{Text2.Text(), Text3.Text(), Text4.Text(), Text5.Text(), Text6.Text(), genre};
  const auto ours = Fields(window);
  const auto theirs = Fields(reading.texts);
  std::u32string values, differing;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // Empty texts keep their separators, so the place tells the field. With "Song", "Ann", no
    // album, "1999", no comment and "Rock" in the tag, and 1998 in the year box, values is "Song /
    // Ann /  / 1999 /  / Rock" and differing is "year".
    values += (i ? U" / " : U"") + *theirs[i];
    if (*ours[i] != *theirs[i]) differing += (differing.empty() ? U"" : U", ") + std::u32string(kFieldNames[i]);
  }
  if (differing.empty()) return show({}, {});
  show(U"※ ID3v2 differs", U"ID3v2: " + values + U"\nDiffers in: " + differing);
}

std::error_code MainWindowModel::WriteSelectedTags(const std::filesystem::path& file, std::u32string_view path,
                                                   const std::string& block) {
  // Null after a load that could not read the track, since LoadSelectedTrack empties State.Loaded
  // before it reads.
  platform::LoadedFile* loaded = State.Loaded ? &*State.Loaded : nullptr;
  if (AlsoWriteId3v2.Value() == 0) return tag::WriteBlockAtEnd(file, block, State.FileLength, loaded);
  const tag::Id3v2Texts texts = ShownTexts(services_.codec, block, tag::GenreNameOf(State.Genres, State.GenreByte));
  platform::ReplaceOptions options;
  // Without the state folder's lock nothing is recorded there, and the write goes ahead without
  // the beforeNaming step.
  riff::StateFolder* state = State.StateHold && State.StateHold->held() ? State.StateHold.get() : nullptr;
  if (state) {
    // Start-up removes a new file that a kill left under this name.
    options.beforeNaming = [state](const std::filesystem::path& hidden) {
      // Absolute, because a later start may run with another current folder.
      return riff::RecordHiddenName(*state, std::filesystem::absolute(hidden));
    };
  }
  // Freeing the old file's blocks is no part of the user's wait.
  options.takeOldFile = &platform::CloseOffThread;
  tag::Id3v2Write result;
  const std::error_code ec =
      tag::WriteBlockAndId3v2(services_.files, file, block, texts, State.FileLength, result, loaded, options);
  // Done before the error is looked at, so a failed write leaves no recorded name behind either.
  if (state) riff::ForgetHiddenName(*state);
  if (ec) return ec;
  // This outcome is no error: the ID3v1 block is in the file, so the user is told why the other
  // tag stayed and the caller still gets success.
  if (result.outcome == tag::Id3v2Outcome::LeftAlone) {
    services_.prompts.MsgBox({U"The ID3v2 tag of " + std::u32string(path) + U" was left as it was (" +
                                  platform::FromUtf8(result.why.message()) + U").\r\nThe ID3v1 tag was written.",
                              platform::Buttons::Ok, platform::Icon::None, U""});
  }
  ShowId3v2Notice(file);
  return {};
}

}  // namespace quillmar::app
