/*
 * Turns the selected track into a RIFF MP3 or back into a plain MP3, rewrites a RIFF MP3's texts
 * during an Enter, and recovers what an interrupted conversion left behind. The file work is done
 * by riff functions; the code here gathers their inputs from the boxes, the list and State, shows
 * their messages and passes undo data to a recorder. The way back to plain MP3 and the rewrite
 * store the new file's identity in State.Loaded, while after a conversion to RIFF the Enter loads
 * the track again.
 */
#include "app/main_window/conversion.h"

#include <optional>

#include "app/main_window/main_window_model.h"
#include "app/main_window/move_stage.h"
#include "app/main_window/undo_enter.h"
#include "edit/enter_plan.h"
#include "edit/read_only.h"
#include "naming/track_file.h"
#include "platform/utf8.h"
#include "riff/assemble.h"
#include "riff/file_ops.h"
#include "riff/plan.h"
#include "riff/recovery.h"
#include "tag/genre_choice.h"
#include "tag/genre_table.h"
#include "tag/loaded_file.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::app {
namespace {

using riff::AssembleOutcome;
using riff::ConversionPlan;
using riff::InfoTexts;
using state::StateFolder;
using state::TempFiles;

/// The state folder this window holds, taken now when start-up did not.
const StateFolder& HeldStateFolder(MainWindowModel& model) {
  // An existing object gets another try, since its earlier attempt may have failed. The folder is
  // returned either way and may still not be held, which is why recovery tests held() itself.
  auto& hold = model.State.StateHold;
  if (!hold) hold = std::make_unique<StateFolder>(model.ProgramFolder());
  else hold->TryHold();
  return *hold;
}

// The order title, artist, album, comment, genre, year agrees with the indexes used further down:
// 4 is the genre in ConvertSelectedToId3 and 5 the year in ShowWholeInfoTexts.
InfoTexts BoxTexts(app::MainWindowModel& model) {
  return {model.TitleBox().Text(),   model.ArtistBox().Text(), model.AlbumBox().Text(),
          model.CommentBox().Text(), model.GenreBox().Text(),  model.YearBox().Text()};
}

/// The conversion of the selected track, or nothing after its message (or
/// silently, with no entry selected).
std::optional<ConversionPlan> PlanSelected(app::MainWindowModel& model) {
  const int index = model.TrackList().ListIndex();
  if (index < 0) return std::nullopt;
  const InfoTexts texts = BoxTexts(model);
  auto planned = riff::PlanConversion(model.services().codec, model.TrackList().List(index), model.State.Loaded,
                                      HeldStateFolder(model), texts);
  // The planner answers with either a plan or the text of its refusal. The text is shown here, so
  // callers must not report the failure a second time.
  if (auto* why = std::get_if<std::u32string>(&planned)) {
    model.services().prompts.MsgBox({*why, platform::Buttons::Ok, platform::Icon::Critical, U""});
    return std::nullopt;
  }
  return std::get<ConversionPlan>(std::move(planned));
}

}  // namespace

// Makes a whole plan and drops it, so it is no silent test: it shows the refusal message and may
// take the state folder's hold. The Enter calls it before it offers to clear a read-only
// attribute.
bool CanConvertSelectedTrack(app::MainWindowModel& model) { return PlanSelected(model).has_value(); }

bool ConvertSelectedTrack(app::MainWindowModel& model, const std::string& id3Block) {
  // Checked again: the file may have changed while a question was open.
  auto plan = PlanSelected(model);
  if (!plan) return false;
  auto& state = model.State;

  // Undo Enter makes it the plain MP3 again.
  riff::Envelope undo = riff::UndoOfConversion(*plan, id3Block);
  // Created before the file is assembled, while the plan still describes the file on disk. `undo`
  // is moved away only after a success.
  ConversionRecorder step(model, model.TrackList().ListIndex(), plan->trackText, plan->originalBlock, plan->identity,
                          undo);

  AssembleOutcome outcome;
  {
    // The scope closes before a message box opens, so the busy state does not last while the user
    // reads.
    platform::BusyScope busy(model.services().prompts);
    // Freeing the old file's blocks is no part of the user's wait.
    outcome =
        riff::AssembleRiffFile(model.services().files, *state.StateHold, *plan, id3Block, &platform::CloseOffThread);
  }
  // A message may come with a success as well as with a failure, so the text and `converted` are
  // tested separately.
  if (!outcome.message.empty())
    model.services().prompts.MsgBox({outcome.message, platform::Buttons::Ok, platform::Icon::Critical, U""});
  if (outcome.converted) {
    std::error_code ec;
    // Read back from the path because the track is now a different file from the planned one. If
    // that fails, the step is not recorded, yet the result stays true because the conversion took
    // place.
    const platform::FileIdentity now = platform::PathIdentity(plan->track, ec);
    if (!ec) step.Record(now, std::move(undo));
  }
  return outcome.converted;
}

// The result tells the Enter what is left to write: NotRiff calls for the ordinary tag write,
// BlockOnly for the block alone, Rewritten for nothing more, and Failed means the message has been
// shown. `undo` is filled only for Rewritten.
RiffEnter WriteRiffTexts(app::MainWindowModel& model, const std::filesystem::path& file, const std::u32string& path,
                         const std::string& block, riff::Envelope& undo, const std::string* signature) {
  auto& prompts = model.services().prompts;
  std::error_code ec;
  // A signature known from the load saves a read. Otherwise the first four bytes decide, and a
  // read error counts as NotRiff; `ec` belongs to that branch only.
  if (signature ? *signature != "RIFF" : riff::ReadBytes(file, 0, 4, ec) != "RIFF" || ec) return RiffEnter::NotRiff;
  auto& loaded = model.State.Loaded;
  if (!loaded) return RiffEnter::NotRiff;
  riff::ReplaceContext ctx{model.services().files, &HeldStateFolder(model), &platform::CloseOffThread};
  // The recorder is a local of ApplyTrack and out of reach here, so the envelope goes to it
  // through a static call with the model.
  ctx.beforeReplace = [&model](const riff::Envelope& e) { EnterRecorder::NoteRebuild(model, e); };
  riff::RiffRewrite r;
  {
    platform::BusyScope busy(prompts);
    r = riff::RewriteRiffTags(ctx, model.services().codec, file, path, loaded->identity, BoxTexts(model), block);
  }
  switch (r.outcome) {
    case riff::RiffRewrite::Outcome::BlockOnly: return RiffEnter::BlockOnly;
    case riff::RiffRewrite::Outcome::NotRiffMp3: return RiffEnter::NotRiff;
    case riff::RiffRewrite::Outcome::Rewritten:
      // The new file is the loaded one now.
      loaded = platform::LoadedFile{r.identity, false};
      // WriteBlockAtEnd is given this length on a later Enter, so it has to change together with
      // the identity.
      model.State.FileLength = static_cast<std::int64_t>(r.identity.size);
      undo = std::move(r.undo);
      return RiffEnter::Rewritten;
    case riff::RiffRewrite::Outcome::Refused: break;
  }
  prompts.MsgBox({r.message, platform::Buttons::Ok, platform::Icon::Critical, U""});
  return RiffEnter::Failed;
}

bool ConvertSelectedToId3(app::MainWindowModel& model) {
  auto& prompts = model.services().prompts;
  const int index = model.TrackList().ListIndex();
  if (index < 0) return false;
  const std::u32string path = model.TrackList().List(index);
  const std::filesystem::path file = platform::ToPath(path);
  auto& loaded = model.State.Loaded;
  auto tell = [&](const std::u32string& text) {
    prompts.MsgBox({text, platform::Buttons::Ok, platform::Icon::Critical, U""});
  };
  // A missing load record is refused like a changed file, because `loaded->identity` is read
  // further down.
  if (tag::CheckStillLoaded(file, loaded) || !loaded) {
    tell(tag::ChangedOnDiskMessage(path));
    return false;
  }
  // A read-only track is replaced only after the question Enter asks.
  naming::TrackFile& control = FileControlOf(model);
  control.SetFileName(path);
  bool cleared = false;
  try {
    if (control.ReadOnly()) {
      const auto answer =
          prompts.MsgBox({U"Change attribute?", platform::Buttons::YesNo, platform::Icon::Critical, U"Read Only!!"});
      if (answer != platform::Answer::Yes) return false;
      if (auto failed = control.SetReadOnly(false)) {
        tell(U"Cannot make " + path + U" writable (" + platform::FromUtf8(failed.message()) +
             U").\r\nThe file was not changed.");
        return false;
      }
      cleared = true;
      // Clearing the attribute changes the file's change time. Without taking that over, the
      // identity handed to the conversion would be that of the file before the change.
      tag::TakeOwnChange(file, loaded);
      if (!loaded) return false;
    }
  } catch (const naming::FileNotFound&) {
    tell(tag::ChangedOnDiskMessage(path));
    return false;
  }
  const platform::Codec& codec = model.services().codec;
  // Without a block in IID3, the INFO texts make one as Enter would write them.
  auto fromInfo = [&](const std::array<std::optional<std::string>, 6>& texts) {
    // A missing genre is looked up as an empty text, and one the table does not know ends as
    // kDefaultGenreByte.
    const std::u32string genre = texts[4] ? codec.Decode(*texts[4]) : std::u32string();
    return riff::BlockFromInfo(codec, texts,
                               tag::GenreByteOf(model.State.Genres, genre).value_or(tag::kDefaultGenreByte));
  };
  riff::ReplaceContext ctx{model.services().files, &HeldStateFolder(model), &platform::CloseOffThread};
  std::error_code ec;
  // Block and identity are taken while the old file is still in place. If the read fails, `step`
  // stays empty and the conversion goes on without a recorded step.
  const std::string blockBefore = tag::ReadTrackEnd(file, ec).block;
  const platform::FileIdentity before = loaded->identity;
  std::optional<ConversionRecorder> step;
  if (!ec) {
    step.emplace(model, index, path, blockBefore, before);
    ctx.beforeReplace = [&step](const riff::Envelope& e) { step->Rebuilding(e); };
  }
  riff::PlainConversion r;
  {
    platform::BusyScope busy(prompts);
    r = riff::ConvertToPlainMp3(ctx, file, path, loaded->identity, fromInfo);
  }
  if (!r.converted) {
    // Only an attribute cleared above is put back; a track that was writable from the start stays
    // writable.
    if (cleared) edit::RestoreReadOnly(control);
    tell(r.message);
    return false;
  }
  loaded = platform::LoadedFile{r.identity, false};
  if (step) step->Record(r.identity, std::move(r.undo));
  return true;
}

// Puts an over-long INFO text into its box when the box shows only the beginning of it. Held boxes
// keep their text, and so do those whose INFO text is absent, fits the limit or begins
// differently.
void ShowWholeInfoTexts(app::MainWindowModel& model, const std::filesystem::path& file) {
  const auto texts = riff::InfoTextBytesAt(file);
  const platform::Codec& codec = model.services().codec;
  struct Box {
    EditBox& box;
    std::size_t info;  // in kTextInfoIds order
    std::int32_t limit;
    bool held;
  };
  using edit::Field;
  // The limit can depend on the track number; passing 0 makes these limits the same for each
  // loaded track.
  auto limit = [](Field f) { return edit::LimitOf(f, 0); };
  Box boxes[] = {{model.TitleBox(), 0, limit(Field::Title), model.TitleHold().Value() != 0},
                 {model.ArtistBox(), 1, limit(Field::Artist), model.ArtistHold().Value() != 0},
                 {model.AlbumBox(), 2, limit(Field::Album), model.AlbumHold().Value() != 0},
                 {model.CommentBox(), 3, limit(Field::Comment), model.CommentHold().Value() != 0},
                 {model.YearBox(), 5, limit(Field::Year), model.YearHold().Value() != 0}};
  for (Box& b : boxes) {
    if (b.held || !texts[b.info]) continue;
    const std::u32string whole = codec.Decode(*texts[b.info]);
    // With a year limit of 4, an INFO year of "2001-05" is 7 bytes long and starts with the box's
    // "2001", so the box gets all of it. An empty box also passes the prefix test and is filled.
    if (tag::ByteLength(codec, whole) > b.limit && whole.starts_with(b.box.Text())) b.box.SetText(whole);
  }
}

void RecoverInterruptedConversion(app::MainWindowModel& model) {
  auto& hold = model.State.StateHold;
  if (!hold) hold = std::make_unique<StateFolder>(model.ProgramFolder());
  // Nothing is removed or put back on behalf of another Quillmar that is running.
  if (!hold->held()) return;
  state::RemoveReplaceLeftover(*hold);
  std::vector<std::filesystem::path> folders{model.ProgramFolder()};
  // The user's folder is added only when there is one and it differs from the program folder, so
  // the same journal is not handled twice.
  if (auto state = state::UserStateFolder(); !state.empty() && state != model.ProgramFolder()) folders.push_back(state);
  for (const auto& folder : folders) {
    const std::u32string told = riff::RecoverLegacyJournal(model.services().files, TempFiles{folder});
    if (!told.empty()) model.services().prompts.MsgBox({told, platform::Buttons::Ok, platform::Icon::None, U""});
  }
}

}  // namespace quillmar::app
