#include "app/main_window/conversion.h"
#include "app/main_window/main_window_model.h"
#include "app/main_window/move_stage.h"
#include "app/main_window/rename_stage.h"
#include "app/main_window/texts_to_write.h"
#include "app/main_window/undo_enter.h"
#include "edit/enter_plan.h"
#include "edit/read_only.h"
#include "naming/name_texts.h"
#include "naming/path_parts.h"
#include "naming/track_file.h"
#include "platform/utf8.h"
#include "riff/file_ops.h"
#include "tag/field_texts.h"
#include "tag/loaded_file.h"
#include "tag/tag_file.h"

namespace quillmar::app {
namespace {

/// Why the file at `path` cannot be opened as a regular file.
std::error_code WhyUnusable(const std::filesystem::path& path) {
  std::error_code ec;
  tag::ReadTrackEnd(path, ec);
  return ec ? ec : std::make_error_code(std::errc::permission_denied);
}

/// The window's answer to an over-long text.
enum class OverAnswer {
  Stop,       // refused, or a message said why not
  Write,      // nothing over
  Convert,    // the file becomes a RIFF MP3, whose INFO chunks carry the text whole
  RiffWhole,  // a RIFF MP3 already: its INFO chunks take the text whole, its block gets it cut
};

/// An over-long field is never cut on the ordinary path: it is refused or the
/// file becomes a RIFF MP3.
OverAnswer AskOverLimit(MainWindowModel& m, const edit::EnterQuestions& questions) {
  platform::Prompts& prompts = m.services().prompts;
  auto ask = [&](std::u32string_view limitLine) {
    const int index = m.TrackList().ListIndex();
    if (index < 0) return OverAnswer::Stop;
    const std::u32string path = m.TrackList().List(index);
    std::error_code ec;
    std::string signature = tag::ReadTrackEnd(platform::ToPath(path), ec).signature;
    if (ec) {
      prompts.MsgBox({U"Cannot read " + path + U" (" + platform::ErrorText(ec) + U").\r\nThe file was not changed.",
                      platform::Buttons::Ok, platform::Icon::Critical, U""});
      return OverAnswer::Stop;
    }
    m.State.Signature = std::move(signature);
    if (m.State.Signature == "RIFF" && riff::ReadBytes(platform::ToPath(path), 8, 4, ec) == "RMP3")
      return OverAnswer::RiffWhole;
    if (m.State.Signature == "RIFF") {
      prompts.MsgBox({U"すまん、RIFFはまだ書き換えられないのよ。\r\n次バージョンに期待してちょ。",
                      platform::Buttons::Ok, platform::Icon::Critical, U""});
      return OverAnswer::Stop;
    }
    const auto answer = prompts.MsgBox({std::u32string(limitLine) + U"\r\nRIFF MP3にする？", platform::Buttons::YesNo,
                                        platform::Icon::None, U"おおっと"});
    return answer == platform::Answer::Yes ? OverAnswer::Convert : OverAnswer::Stop;
  };
  if (questions.TextOver()) {
    const OverAnswer a = ask(questions.OnlyCommentOver28() ? U"28BYTEまでだよ!" : U"30BYTEまでだよ!");
    if (a != OverAnswer::RiffWhole) return a;
  }
  if (questions.Over(edit::Field::Year)) {
    // A RIFF MP3 found for the texts is not asked about again.
    if (questions.TextOver()) return OverAnswer::RiffWhole;
    return ask(U"4BYTEまでだよ!");
  }
  return questions.TextOver() ? OverAnswer::RiffWhole : OverAnswer::Write;
}

/// "Change attribute?" for a read-only track: whether the attribute was
/// cleared for this write; nothing after a No or a message.
std::optional<bool> AskReadOnly(MainWindowModel& m, naming::TrackFile& control, const std::u32string& path,
                                const tag::TrackEnd* seen) {
  platform::Prompts& prompts = m.services().prompts;
  const std::filesystem::path file = platform::ToPath(path);
  auto tell = [&](std::u32string text) {
    prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""});
  };
  try {
    const bool readOnly = seen ? (seen->attributes & platform::attr::ReadOnly) != 0 : control.ReadOnly();
    if (!readOnly) return false;
    const auto answer =
        prompts.MsgBox({U"Change attribute?", platform::Buttons::YesNo, platform::Icon::Critical, U"Read Only!!"});
    if (answer != platform::Answer::Yes) return std::nullopt;
    if (auto ec = control.SetReadOnly(false)) {
      tell(U"Cannot make " + path + U" writable (" + platform::ErrorText(ec) + U").\r\nThe file was not changed.");
      return std::nullopt;
    }
    tag::TakeOwnChange(file, m.State.Loaded);
    return true;
  } catch (const naming::FileNotFound&) {
    tell(U"Cannot write the tag of " + path + U" (" + platform::ErrorText(WhyUnusable(file)) +
         U").\r\nThe file was not changed.");
    return std::nullopt;
  }
}

void Tell(MainWindowModel& m, std::u32string text) {
  m.services().prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""});
}

/// The answer to the over-limit question: whether the Enter converts the
/// file to a RIFF MP3 (or a conversion asked for already); nothing when it
/// stops there.
std::optional<bool> ConversionAnswer(MainWindowModel& m, const edit::EnterQuestions& questions) {
  if (m.State.ConversionPending) {
    m.State.ConversionPending = false;
    return true;
  }
  switch (AskOverLimit(m, questions)) {
    case OverAnswer::Stop: return std::nullopt;
    case OverAnswer::Convert: return true;
    // A RIFF MP3's INFO chunks take an over-long text whole; its ID3v1 copy is cut.
    case OverAnswer::RiffWhole:
    case OverAnswer::Write: break;
  }
  return false;
}

/// The selected track an Enter writes.
struct Target {
  int index = -1;
  std::u32string path;
  std::filesystem::path file;
  naming::TrackFile* control = nullptr;  // its file name set to the track
  bool clearedReadOnly = false;          // "Change attribute?" cleared it for this write
  // What the load read, when the file is still as it was then (to its
  // change time): the Enter need not read it again.
  std::optional<tag::TrackEnd> seen;
  // The file opened for the Enter's write when it was found as loaded.
  platform::UniqueFd open{-1};
};

/// The selected track, when it is still the file that was loaded and may be
/// written (converted, for `conversion`); nothing when there is none, or
/// after No or a message.
std::optional<Target> TargetOf(MainWindowModel& m, bool conversion) {
  if (m.NameBox().Text().empty()) return std::nullopt;
  Target t;
  // The list was cleared under a name still in the box: there is no file.
  t.index = m.TrackList().ListIndex();
  if (t.index < 0) return std::nullopt;
  t.path = m.TrackList().List(t.index);
  t.file = platform::ToPath(t.path);
  // Nothing is written into, renamed or converted but the file that was loaded.
  platform::FileIdentity now;
  const std::error_code changed = conversion ? tag::CheckStillLoaded(t.file, m.State.Loaded, &now)
                                             : tag::CheckStillLoadedForWrite(t.file, m.State.Loaded, now, t.open);
  if (changed) {
    Tell(m, tag::ChangedOnDiskMessage(t.path));
    return std::nullopt;
  }
  if (const auto& end = m.State.LoadedEnd;
      end && !end->loaded.throughLink && now != platform::FileIdentity{} && end->loaded.identity == now)
    t.seen = *end;

  if (conversion && !CanConvertSelectedTrack(m)) return std::nullopt;

  t.control = &FileControlOf(m);
  t.control->SetFileName(t.path);
  const std::optional<bool> cleared = AskReadOnly(m, *t.control, t.path, t.seen ? &*t.seen : nullptr);
  if (!cleared) return std::nullopt;
  t.clearedReadOnly = *cleared;
  // Its mode changed: the file is no longer as it was loaded.
  if (t.clearedReadOnly) t.seen.reset();
  // The write goes through the descriptor only into the file as it was read.
  if (!t.seen) t.open = platform::UniqueFd(-1);
  return t;
}

/// The conversion to a RIFF MP3, then the track loaded again; a cleared
/// read-only attribute comes back when it fails.
void CommitConversion(MainWindowModel& m, const Target& t, const std::string& block) {
  if (ConvertSelectedTrack(m, block)) {
    m.services().prompts.MsgBox(
        {U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
         U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
         platform::Buttons::Ok, platform::Icon::None, U"リロードします！！"});
    m.LoadSelectedTrack();
  } else if (t.clearedReadOnly) {
    edit::RestoreReadOnly(*t.control);
  }
}

/// The block into the track, and the INFO texts of a RIFF MP3 or the ID3v2
/// tag; nothing after a message, a cleared read-only attribute back.
std::optional<RiffEnter> WriteTags(MainWindowModel& m, Target& t, const std::string& block, riff::Envelope& riffUndo) {
  const RiffEnter riffEnter = WriteRiffTexts(m, t.file, t.path, block, riffUndo, t.seen ? &t.seen->signature : nullptr);
  if (riffEnter == RiffEnter::Failed) {
    if (t.clearedReadOnly) edit::RestoreReadOnly(*t.control);
    return std::nullopt;
  }
  // An ID3v2 tag has no place in front of a RIFF file: its block alone is written.
  std::error_code written;
  if (riffEnter == RiffEnter::BlockOnly) {
    written = tag::WriteBlockAtEnd(t.file, block, m.State.FileLength, m.State.Loaded ? &*m.State.Loaded : nullptr);
  } else if (riffEnter == RiffEnter::NotRiff) {
    written = m.WriteSelectedTags(t.file, t.path, block, &t.open, t.seen ? std::string_view(t.seen->block) : "");
  }
  if (auto ec = written) {
    if (t.clearedReadOnly) edit::RestoreReadOnly(*t.control);
    if (ec == platform::NotExpectedFile()) {
      Tell(m, tag::ChangedOnDiskMessage(t.path));
      return std::nullopt;
    }
    const bool partly = ec == tag::TagFileError::ShortWrite;
    Tell(m, U"Cannot write the tag of " + t.path + U" (" + platform::ErrorText(ec) + U").\r\n" +
                (partly ? U"Its tag block may be only partly written." : U"The file was not changed."));
    return std::nullopt;
  }
  return riffEnter;
}

}  // namespace

void MainWindowModel::ApplyTrack() {
  const platform::Codec& codec = services_.codec;

  // The controls become a request; its questions come back as values.
  const edit::EnterRequest request = EnterRequestOf(*this);
  const edit::EnterQuestions questions = edit::AskedBy(codec, request);

  // The answers: over the limit, without a code page 932 form, unfit for a name.
  const std::optional<bool> conversion = ConversionAnswer(*this, questions);
  if (!conversion) return;
  // The tag and the new name get the same texts.
  const std::optional<tag::FieldTexts> texts = TextsToWrite(*this, request, questions.noForm);
  if (!texts) return;
  const naming::NameParts parts = NewNameParts(*this, {texts->title, texts->artist, texts->album, PrefixBox().Text(),
                                                       NumberBox().Text(), SuffixBox().Text(), NameBox().Text()});
  const bool namesOk = naming::FirstUnfitNamePart(ChosenNamingOption(*this), parts) == naming::NamePart::None;
  if (!namesOk) {
    services_.prompts.MsgBox(ForbiddenCharsMessage());
    return;
  }

  tag::TagBlock& tag = State.CurrentTag;
  tag::AssignFields(tag, *texts);

  std::optional<Target> target = TargetOf(*this, *conversion);
  if (!target) return;

  // The commit: the block, then the conversion or the Enter's write, rename and move.
  tag::CutFieldsToWidths(codec, tag, static_cast<std::size_t>(edit::LimitOf(edit::Field::Comment, State.TrackNumber)));
  SetGenreFromName();
  const std::string block = edit::EnterBlock(codec, *texts, State.GenreByte, State.TrackNumber);

  if (*conversion) return CommitConversion(*this, *target, block);

  EnterRecorder step(*this, target->index, block, target->seen ? &*target->seen : nullptr);
  riff::Envelope riffUndo;
  const std::optional<RiffEnter> riffEnter = WriteTags(*this, *target, block, riffUndo);
  if (!riffEnter) return;

  // A rename changes the change time; a track that stays selected stays the loaded one.
  auto stays = [&] {
    if (const int i = TrackList().ListIndex(); i >= 0)
      tag::TakeOwnChange(platform::ToPath(TrackList().List(i)), State.Loaded);
  };
  const bool goOn = RenameSelectedTrack(*this, parts) && MoveSelectedTrack(*this);
  if (*riffEnter == RiffEnter::Rewritten) step.SetEnvelope(std::move(riffUndo));
  step.Record(block);
  if (!goOn) return stays();
  SelectNextTrack(*this);
  ++movesOn_;
}

}  // namespace quillmar::app
