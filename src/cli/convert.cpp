#include <variant>

#include "cli/cli_prompts.h"
#include "cli/commands.h"
#include "cli/track.h"
#include "cli/undo.h"
#include "edit/enter_plan.h"
#include "edit/read_only.h"
#include "naming/track_file.h"
#include "riff/assemble.h"
#include "riff/info_rewrite.h"
#include "riff/plan.h"
#include "state/state_folder.h"
#include "tag/genre_choice.h"
#include "tag/genre_table.h"
#include "tag/loaded_file.h"

namespace quillmar::cli {
namespace {

const std::string kUnchanged = "; the file was not changed.";

/// A read-only track made writable when --yes allows it: whether the
/// attribute was cleared (and must come back on failure); nothing after a
/// message when the conversion cannot go on.
std::optional<bool> MadeWritable(Context& ctx, const std::string& given, naming::TrackFile& control, bool yes,
                                 const std::string& file, std::optional<platform::LoadedFile>& loaded) {
  try {
    if (!control.ReadOnly()) return false;
    if (!yes) {
      ctx.Fail(given, "it is read-only (--yes makes it writable)" + kUnchanged);
      return std::nullopt;
    }
    if (auto ec = control.SetReadOnly(false)) {
      ctx.Fail(given, "cannot make it writable (" + ec.message() + ")" + kUnchanged);
      return std::nullopt;
    }
    tag::TakeOwnChange(file, loaded);
    return true;
  } catch (const naming::FileNotFound&) {
    ctx.Fail(given, "cannot open it" + kUnchanged);
    return std::nullopt;
  }
}

}  // namespace

int Convert(Context& ctx, FileList& files, bool yes) {
  // The state folder the window keeps too: one Quillmar at a time converts.
  state::StateFolder state(ctx.programFolder);
  if (state.held()) state::RemoveReplaceLeftover(state);
  return ForEachTrack(ctx, files, Use::Other, [&](const std::string& given, Track& track) {
    if (track.End().signature == "RIFF") {
      ctx.Fail(given, "it is a RIFF MP3 already" + kUnchanged);
      return false;
    }
    // The INFO chunks carry the texts as the window shows them, the genre as its name.
    const tag::FieldTexts& x = track.texts;
    const riff::InfoTexts texts{x.title, x.artist, x.album, x.comment, track.genreText, x.year};
    std::optional<platform::LoadedFile> loaded = track.End().loaded;
    // Every check that can end the conversion, before anything changes.
    auto plan = [&]() -> std::optional<riff::ConversionPlan> {
      auto planned = riff::PlanConversion(ctx.codec, track.Path(), loaded, state, texts);
      if (auto* why = std::get_if<std::u32string>(&planned)) {
        ctx.err << "quillmar-cli: " << OneLine(*why) << '\n';
        return std::nullopt;
      }
      return std::get<riff::ConversionPlan>(std::move(planned));
    };
    if (!plan()) {
      return false;
    }

    naming::TrackFile control(ctx.files);
    control.SetFileName(track.Path());
    const std::optional<bool> writable = MadeWritable(ctx, given, control, yes, track.file, loaded);
    if (!writable) return false;
    const bool cleared = *writable;

    // The ID3v1 block of the IID3 chunk: the shown texts as Enter writes them,
    // cut to their widths.
    const std::string block =
        edit::EnterBlock(ctx.codec, x, ctx.GenreFor(track.genreText, track.genre), track.trackNumber);

    // Planned again, as the window does: the attribute may have changed.
    const auto planned = plan();
    // In the undo history before the file changes, as the file is now.
    std::optional<RunStep> step;
    riff::Envelope undo;
    if (planned) {
      tag::TrackEnd end = track.End();
      end.loaded.identity = planned->identity;
      undo = riff::UndoOfConversion(*planned, block);
      step.emplace(RunStep::Later{}, ctx, track.file, end, block);
      step->Begin(undo);
    }
    riff::AssembleOutcome outcome;
    if (planned) outcome = riff::AssembleRiffFile(ctx.files, state, *planned, block, ctx.OldFileTaker());
    if (!outcome.message.empty()) ctx.err << "quillmar-cli: " << OneLine(outcome.message) << '\n';
    if (!outcome.converted) {
      if (cleared) edit::RestoreReadOnly(control);
      return false;
    }
    step->SetEnvelope(std::move(undo));
    step->Done(track.file);
    return true;
  });
}

int ConvertToId3(Context& ctx, FileList& files, bool yes) {
  state::StateFolder state(ctx.programFolder);
  if (state.held()) state::RemoveReplaceLeftover(state);
  return ForEachTrack(ctx, files, Use::Other, [&](const std::string& given, Track& track) {
    const std::string& first = track.End().signature;
    if (first.starts_with("\xFF\xFB")) {
      ctx.Fail(given, "it is a plain MP3 already" + kUnchanged);
      return false;
    }
    std::optional<platform::LoadedFile> loaded = track.End().loaded;
    if (!loaded || loaded->throughLink) {
      ctx.Fail(given, "it is a symbolic link" + kUnchanged);
      return false;
    }
    naming::TrackFile control(ctx.files);
    control.SetFileName(track.Path());
    const std::optional<bool> writable = MadeWritable(ctx, given, control, yes, track.file, loaded);
    if (!writable) return false;
    const bool cleared = *writable;
    auto fromInfo = [&](const std::array<std::optional<std::string>, 6>& texts) {
      const std::u32string genre = texts[4] ? ctx.codec.Decode(*texts[4]) : std::u32string();
      return riff::BlockFromInfo(ctx.codec, texts,
                                 tag::GenreByteOf(ctx.Genres(), genre).value_or(tag::kDefaultGenreByte));
    };
    tag::TrackEnd end = track.End();
    end.loaded.identity = loaded->identity;
    RunStep step(RunStep::Later{}, ctx, track.file, end, end.block);
    step.Begin();
    riff::ReplaceContext replace{ctx.files, &state, ctx.OldFileTaker()};
    replace.beforeReplace = [&step](const riff::Envelope& e) { step.Rebuilding(e); };
    riff::PlainConversion r = riff::ConvertToPlainMp3(replace, track.file, track.Path(), loaded->identity, fromInfo);
    if (!r.converted) {
      ctx.err << "quillmar-cli: " << OneLine(r.message) << '\n';
      if (cleared) edit::RestoreReadOnly(control);
      return false;
    }
    // Too large an envelope to keep: the conversion cannot be taken back.
    if (!r.undo.Empty()) {
      step.SetEnvelope(r.undo);
      step.Done(track.file, r.identity);
    }
    return true;
  });
}

}  // namespace quillmar::cli
