/*
 * Loads the selected track: reads the file's end, offers to add a tag block where none is found,
 * then fills State and the edit boxes. A failed read, a file too short or a No ends it early; the
 * file name and track number then already belong to the new track, while Text2 to Text6 still show
 * the earlier texts. A ticked hold box keeps its field of State.CurrentTag from before, and that
 * kept text is shown again.
 */
#include "app/form1/conversion.h"
#include "app/form1/main_window_model.h"
#include "naming/path_parts.h"
#include "naming/track_number.h"
#include "platform/utf8.h"
#include "tag/field_texts.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::app {

void MainWindowModel::LoadSelectedTrack() {
  const int index = List1.ListIndex();
  if (index < 0) return;
  const std::u32string path = List1.List(index);
  const platform::Codec& codec = services_.codec;
  platform::Prompts& prompts = services_.prompts;
  // Cleared first, so that no early return below leaves the previous track's notice standing.
  ShowId3v2Notice({});

  // With Check12 ticked each load counts on from the number in Text8, even a second load of the
  // same track; that is why UndoEnter puts the recorded number back after selecting. Otherwise the
  // number follows from the place in the list.
  if (Check12.Value() == 0) {
    Text8.SetText(naming::TrackNumberAt(index));
  } else if (auto next = naming::NextTrackNumber(Text8.Text())) {
    Text8.SetText(std::move(*next));
  }
  // Otherwise Text8 is no number to go on from and stays as typed.

  Text1.SetText(naming::FileNamePart(path));

  const std::filesystem::path file = platform::ToPath(path);
  State.Loaded.reset();
  State.TrackNumber = 0;
  Text6.SetToolTip({});
  ShowCommentLength();
  std::error_code ec;
  tag::TrackEnd end = tag::ReadTrackEnd(file, ec);
  auto cannot = [&](std::u32string_view what, const std::error_code& why) {
    prompts.MsgBox({std::u32string(what) + path + U" (" + platform::ErrorText(why) + U").\r\nThe file was not changed.",
                    platform::Buttons::Ok, platform::Icon::Critical, U""});
  };
  if (ec) {
    cannot(U"Cannot read ", ec);
    return;
  }
  // Length, first bytes and kind, taken again after a block is appended.
  auto takeEnds = [&] {
    State.Loaded = end.loaded;
    State.FileLength = end.length;
    State.Signature = end.signature;
    Label14.SetCaption(end.signature == "RIFF" ? U"これはRIFFだね。" : U"これはID3だね。");
  };
  takeEnds();

  // Equality counts as too short: a file of exactly one block would have no audio in front of its
  // tag. Leaving here also means such a file is never offered a new block.
  if (end.length <= tag::kBlockSize) {
    prompts.MsgBox({U"これは違う？", platform::Buttons::Ok, platform::Icon::None, U""});
    return;
  }

  bool added = false;
  if (!tag::HasIdentifier(end.block)) {
    // Asked once: after No the file stays as it is and nothing is read.
    const auto answer = prompts.MsgBox({U"Add TAG?", platform::Buttons::YesNo, platform::Icon::Critical, U"?"});
    if (answer != platform::Answer::Yes) return;
    if (auto failed = tag::AppendBlock(file, tag::FreshBlock())) {
      cannot(U"Cannot add a tag block to ", failed);
      return;
    }
    // Until now end.block held the last bytes of the file as it was; reading again lets the fresh
    // block pass through the same parsing as one found there.
    end = tag::ReadTrackEnd(file, ec);
    if (ec) {
      cannot(U"Cannot read ", ec);
      return;
    }
    takeEnds();
    added = true;
  }

  tag::TagBlock read = tag::ParseBlock(codec, end.block);
  // Taken before the moves below empty `read`, and from the file's own fields even where a hold
  // box keeps an earlier text.
  State.LoadedTexts = tag::ShownTexts(codec, read);
  tag::TagBlock& current = State.CurrentTag;
  current.Identifier = std::move(read.Identifier);
  if (Check8.Value() == 0) current.Title = std::move(read.Title);
  if (Check3.Value() == 0) current.Artist = std::move(read.Artist);
  if (Check4.Value() == 0) current.Album = std::move(read.Album);
  if (Check5.Value() == 0) current.Year = std::move(read.Year);
  if (Check9.Value() == 0) current.Comment = std::move(read.Comment);
  State.GenreByte = static_cast<std::uint8_t>(end.block[tag::kGenreOffset]);
  State.LoadedGenreByte = State.GenreByte;
  State.TrackNumber = tag::TrackNumberOf(end.block);
  // Shown beside the comment whose last bytes hold it, moving no control.
  Text6.SetToolTip(State.TrackNumber == 0 ? std::u32string()
                                          : U"ID3v1.1 track " + platform::FromUtf8(std::to_string(State.TrackNumber)));
  // A held comment stays, but its limit is this tag's.
  ShowCommentLength();

  // A held genre keeps only its name in the box: State.GenreByte is already this file's, until
  // SetGenreFromName derives it from the name again.
  if (Check13.Value() == 0) ShowGenreName();

  tag::FieldTexts shown = tag::ShownTexts(codec, current);
  Text2.SetText(std::move(shown.title));
  Text3.SetText(std::move(shown.artist));
  Text4.SetText(std::move(shown.album));
  Text5.SetText(std::move(shown.year));
  Text6.SetText(std::move(shown.comment));
  if (end.signature == "RIFF") ShowWholeInfoTexts(*this, file);
  TakeId3v2Texts(file, added);
}

}  // namespace quillmar::app
