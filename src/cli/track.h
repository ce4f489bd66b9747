#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/file_list.h"
#include "cli/undo.h"
#include "platform/utf8.h"
#include "tag/field_texts.h"
#include "tag/kept_fields.h"
#include "tag/open_track.h"
#include "tag/tag_file.h"

namespace quillmar::cli {

/// A file named on the command line, read as the window reads a selected track.
struct Track {
  std::string given;  // as the user wrote it: messages name it so
  std::string file;   // absolute
  /// The absolute path as program text.
  std::u32string Path() const { return platform::FromUtf8(file); }
  std::optional<tag::OpenTrack> open;  // held from reading to writing
  tag::TrackEnd closedEnd;             // what was read, once closed
  const tag::TrackEnd& End() const { return open ? open->End() : closedEnd; }
  bool hasTag = false;    // longer than 128 bytes and ending in "TAG"
  tag::FieldTexts texts;  // what the edit boxes show; empty without a tag
  std::uint8_t genre = tag::kDefaultGenreByte;
  std::uint8_t trackNumber = 0;                     // ID3v1.1, 0 for none
  std::u32string genreText;                         // what the genre box shows; not looked up for Use::Write
  std::uint8_t keptGenre = tag::kDefaultGenreByte;  // Use::Write: what the genre box writes back as shown
  /// Use::Write: fields neither decoded nor to be encoded, their bytes written back as read.
  tag::FieldMask asRead{};
};

/// What a command does with the files it reads.
enum class Use { Show, Write, Other };

/// The file's ends and, when it has a tag block, what the window shows of it;
/// nothing after a message when it cannot be read (saying that the file was
/// not changed, for a command that would change it). For Use::Write the file
/// stays open until its tag is written.
/// For Use::Write, `changed` names the fields the command may change; the
/// others, when their bytes come back as they are, are not decoded (their
/// texts stay empty) and are written back as read. Nor are the fields of
/// `replaced`, whose texts the command sets whatever they were.
std::optional<Track> LoadTrack(Context& ctx, const std::string& given, Use use = Use::Other,
                               const tag::FieldMask& changed = {true, true, true, true, true},
                               const tag::FieldMask& replaced = {});

/// The genre byte that `--genre` names: a number from 0 to 255, or a name of
/// the genre files compared exactly, letter case included, as the window
/// compares it; nothing after a message when it names none.
std::optional<std::uint8_t> ResolveGenre(Context& ctx, const std::string& given);

/// The tag a command writes: the texts of the edit boxes and the genre box.
struct TagEdit {
  tag::FieldTexts texts;
  std::optional<std::uint8_t> genre;  // a number given outright; else the genre box as shown
  bool cut = false;                   // over-long texts are cut instead of refused
  bool addTag = false;                // a file without a tag block gets one
  bool yes = false;                   // a read-only file is made writable
  bool substitute = false;            // characters without a code page 932 form go as "?" instead of refused
  bool dropTrack = false;             // an ID3v1.1 track number is cleared, the comment may take 30 bytes
  /// The ID3v2 tag too, by the rules of "Also write ID3v2": the fields of
  /// `id3v2Changed` (title, artist, album, year, comment, genre) are written.
  bool id3v2 = false;
  std::array<bool, 6> id3v2Changed{};
  /// The fields the command changes; a RIFF MP3 keeps the others whole in INFO.
  tag::FieldMask changed = {true, true, true, true, true};
};

/// Writes the tag block that Enter writes for `edit`, after the checks Enter
/// makes; false after a message, the file then unchanged. The undo history
/// gets the step before the write: `planned`, when it plans this block.
bool WriteTrackTag(Context& ctx, Track& track, const TagEdit& edit, RunStep* planned = nullptr);

/// The 128 bytes WriteTrackTag writes for `edit` when its checks pass.
std::string TagBlockFor(Context& ctx, const Track& track, const TagEdit& edit);
/// The same, into `block`.
void TagBlockInto(Context& ctx, const Track& track, const TagEdit& edit, std::string& block);

/// Loads each of `files` for `use` (`changed` as for LoadTrack) and hands it
/// to `body(given, track)`, which says whether that file succeeded; a file
/// that cannot be loaded has had its message. The exit status: 0 when every
/// file succeeded, 1 when some failed.
template <typename Body>
int ForEachTrack(Context& ctx, FileList& files, Use use, Body&& body,
                 const tag::FieldMask& changed = {true, true, true, true, true}) {
  int status = 0;
  for (std::string given; files.Next(given);) {
    auto track = LoadTrack(ctx, given, use, changed);
    if (!track || !body(given, *track)) status = 1;
  }
  return status;
}

/// Loads each of `files` for writing, lets `change(i, given, texts)` change
/// what the edit boxes show of file i, named `given` (the fields of `changed`
/// only; those of `replaced` it sets whatever they were, and they are not
/// read), and writes the tag Enter writes for them with the genre and flags of
/// `edit` (whose texts are not used). The exit status.
/// The files go in groups: each group's steps reach the undo history in one
/// write before any of its files is written.
template <typename Change>
int WriteEach(Context& ctx, FileList& files, const TagEdit& edit, const tag::FieldMask& changed, Change&& change,
              const tag::FieldMask& replaced = {}) {
  constexpr std::size_t kGroup = 64;
  int status = 0;
  std::vector<std::optional<Track>> tracks;
  std::vector<TagEdit> edits;
  RunSteps steps(ctx);
  std::string given;
  bool more = files.Next(given);
  for (std::size_t i = 0; more;) {
    tracks.clear();
    edits.clear();
    while (more && tracks.size() < kGroup) {
      // Loaded in its place: a track is not moved on the way.
      const std::optional<Track>& track = tracks.emplace_back(LoadTrack(ctx, given, Use::Write, changed, replaced));
      // A file named twice is read again after the group has written it.
      if (track && std::any_of(tracks.begin(), tracks.end() - 1, [&](const std::optional<Track>& t) {
            return t && platform::SameFile(t->End().loaded.identity, track->End().loaded.identity);
          })) {
        tracks.pop_back();
        break;
      }
      edits.push_back(edit);
      edits.back().changed = changed;
      if (tracks.back()) {
        edits.back().texts = std::move(tracks.back()->texts);
        // The file's place in the list, whether or not the ones before it loaded.
        change(i, given, edits.back().texts);
      }
      ++i;
      more = files.Next(given);
    }
    steps.Plan(tracks, edits);
    for (std::size_t k = 0; k < tracks.size(); ++k)
      if (!tracks[k] || !WriteTrackTag(ctx, *tracks[k], edits[k], steps.At(k))) status = 1;
    steps.EndGroup();
  }
  return status;
}

}  // namespace quillmar::cli
