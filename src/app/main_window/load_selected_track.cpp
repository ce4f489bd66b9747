#include "app/main_window/conversion.h"
#include "app/main_window/main_window_model.h"
#include "naming/path_parts.h"
#include "naming/track_number.h"
#include "platform/utf8.h"
#include "tag/field_texts.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::app {

namespace {

void Cannot(MainWindowModel& m, std::u32string_view what, const std::u32string& path, const std::error_code& why) {
  m.services().prompts.MsgBox(
      {std::u32string(what) + path + U" (" + platform::ErrorText(why) + U").\r\nThe file was not changed.",
       platform::Buttons::Ok, platform::Icon::Critical, U""});
}

/// NumberBox() for the track at `index`: its place in the list, or one on from
/// the number shown.
void ShowTrackNumber(MainWindowModel& m, int index) {
  if (m.StartFromNumber().Value() == 0) {
    m.NumberBox().SetText(naming::TrackNumberAt(index));
  } else if (auto next = naming::NextTrackNumber(m.NumberBox().Text())) {
    m.NumberBox().SetText(std::move(*next));
  }
  // Otherwise NumberBox() is no number to go on from and stays as typed.
}

/// Length, first bytes and kind, taken again after a block is appended.
void TakeEnds(MainWindowModel& m, const tag::TrackEnd& end) {
  m.State.Loaded = end.loaded;
  m.State.LoadedEnd = end;
  m.State.FileLength = end.length;
  m.State.Signature = end.signature;
  m.TagKindLabel().SetCaption(end.signature == "RIFF" ? U"これはRIFFだね。" : U"これはID3だね。");
}

/// "Add TAG?" for a file without a tag block; after Yes the block is
/// appended and `end` read again. False when nothing is to be read.
bool AddBlock(MainWindowModel& m, const std::u32string& path, tag::TrackEnd& end) {
  const std::filesystem::path file = platform::ToPath(path);
  // Asked once: after No the file stays as it is and nothing is read.
  const auto answer =
      m.services().prompts.MsgBox({U"Add TAG?", platform::Buttons::YesNo, platform::Icon::Critical, U"?"});
  if (answer != platform::Answer::Yes) return false;
  if (auto failed = tag::AppendBlock(file, tag::FreshBlock())) {
    Cannot(m, U"Cannot add a tag block to ", path, failed);
    return false;
  }
  std::error_code ec;
  end = tag::ReadTrackEnd(file, ec);
  if (ec) {
    Cannot(m, U"Cannot read ", path, ec);
    return false;
  }
  TakeEnds(m, end);
  return true;
}

/// The fields, genre and track number of `block` into the state and the
/// boxes; a field whose hold box is ticked keeps its text.
void ShowBlock(MainWindowModel& m, const std::string& block) {
  const platform::Codec& codec = m.services().codec;
  tag::TagBlock read = tag::ParseBlock(codec, block);
  m.State.LoadedTexts = tag::ShownTexts(codec, read);
  tag::TagBlock& current = m.State.CurrentTag;
  current.Identifier = std::move(read.Identifier);
  if (m.TitleHold().Value() == 0) current.Title = std::move(read.Title);
  if (m.ArtistHold().Value() == 0) current.Artist = std::move(read.Artist);
  if (m.AlbumHold().Value() == 0) current.Album = std::move(read.Album);
  if (m.YearHold().Value() == 0) current.Year = std::move(read.Year);
  if (m.CommentHold().Value() == 0) current.Comment = std::move(read.Comment);
  m.State.GenreByte = static_cast<std::uint8_t>(block[tag::kGenreOffset]);
  m.State.LoadedGenreByte = m.State.GenreByte;
  m.State.TrackNumber = tag::TrackNumberOf(block);
  // Shown beside the comment whose last bytes hold it, moving no control.
  m.CommentBox().SetToolTip(m.State.TrackNumber == 0
                                ? std::u32string()
                                : U"ID3v1.1 track " + platform::FromUtf8(std::to_string(m.State.TrackNumber)));
  // A held comment stays, but its limit is this tag's.
  m.ShowCommentLength();

  if (m.GenreHold().Value() == 0) m.ShowGenreName();

  // A field not held is the one just read: its text is shown already.
  const tag::FieldTexts& loaded = m.State.LoadedTexts;
  auto shown = [&](const CheckBox& hold, const std::u32string& field, const tag::FieldLayout& layout,
                   const std::u32string& read, bool comment = false) {
    return hold.Value() == 0 ? read : tag::ShownText(codec, field, layout.width, comment);
  };
  m.TitleBox().SetText(shown(m.TitleHold(), current.Title, tag::kTitleField, loaded.title));
  m.ArtistBox().SetText(shown(m.ArtistHold(), current.Artist, tag::kArtistField, loaded.artist));
  m.AlbumBox().SetText(shown(m.AlbumHold(), current.Album, tag::kAlbumField, loaded.album));
  m.YearBox().SetText(shown(m.YearHold(), current.Year, tag::kYearField, loaded.year));
  m.CommentBox().SetText(shown(m.CommentHold(), current.Comment, tag::kCommentField, loaded.comment, true));
}

}  // namespace

void MainWindowModel::LoadSelectedTrack() {
  const int index = TrackList().ListIndex();
  if (index < 0) return;
  const std::u32string path = TrackList().List(index);
  ShowId3v2Notice({});
  ShowTrackNumber(*this, index);
  NameBox().SetText(naming::FileNamePart(path));

  const std::filesystem::path file = platform::ToPath(path);
  State.Loaded.reset();
  State.LoadedEnd.reset();
  State.TrackNumber = 0;
  CommentBox().SetToolTip({});
  std::error_code ec;
  tag::TrackEnd end = tag::ReadTrackEnd(file, ec);
  // Without a track number the comment's limit is the whole field. A block
  // shown sets it again before anything is drawn; a message shows it first.
  if (ec) {
    ShowCommentLength();
    Cannot(*this, U"Cannot read ", path, ec);
    return;
  }
  TakeEnds(*this, end);

  const bool added = end.length > tag::kBlockSize && !tag::HasIdentifier(end.block);
  if (end.length <= tag::kBlockSize || added) ShowCommentLength();
  if (end.length <= tag::kBlockSize) {
    services_.prompts.MsgBox({U"これは違う？", platform::Buttons::Ok, platform::Icon::None, U""});
    return;
  }
  if (added && !AddBlock(*this, path, end)) return;

  ShowBlock(*this, end.block);
  if (end.signature == "RIFF") ShowWholeInfoTexts(*this, file);
  TakeId3v2Texts(file, added);
}

}  // namespace quillmar::app
