/*
 * Prints what the tags of the named files hold, as text or as one line of JSON per file. Show
 * loads a track, gathers its ID3v2 reading and, for a RIFF file with a tag block, its INFO texts,
 * then hands them all to PrintJson or PrintText. The comparisons with the ID3v1 block are made
 * while reading; the printers just report them. Six-element arrays run in the order title, artist,
 * album, year, comment, genre, and the code pairs them by index, so a change of order has to be
 * made in them all.
 */
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>

#include <ostream>

#include "cli/commands.h"
#include "cli/track.h"
#include "edit/enter_plan.h"
#include "id3v2/id3v2_texts.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"
#include "riff/chunk_walk.h"
#include "tag/genre_table.h"
#include "tag/text_rules.h"

namespace quillmar::cli {
namespace {

// Holds a reference into the track's texts, so a Field must not outlive its Track. The limit
// counts encoded bytes, not characters.
struct Field {
  const char* name;
  const std::u32string& text;
  int limit;
};

// The missing block is tested first, so a RIFF file without one is "no tag", not "RIFF".
std::string KindOf(const Track& t) {
  if (!t.hasTag) return "no tag";
  return t.End().signature == "RIFF" ? "RIFF" : "ID3";
}

// Widens the byte to int, so that a stream prints digits and not a character; 0 stands for no
// number.
int TrackNumberOf(const Track& t) { return t.trackNumber; }

constexpr const char* kId3v2Names[6] = {"title", "artist", "album", "year", "comment", "genre"};

/// The ID3v2 tag at the front, read as the window reads it.
struct Id3v2Shown {
  id3v2::Id3v2Reading reading;
  // Has meaning only beside a readable tag: the printers return before looking at it when the
  // state is None or Unreadable.
  std::array<bool, 6> differs{};
};

Id3v2Shown ReadId3v2Of(Context& ctx, const Track& t) {
  Id3v2Shown shown;
  if (!t.End().signature.starts_with("ID3")) return shown;
  if (std::string why; !id3v2::Id3v2EngineReady(why)) {
    // Said once a run; each such file shows its ID3v2 tag as unreadable.
    static bool told = false;
    if (!told) ctx.err << "quillmar-cli show: " << why << "; ID3v2 tags cannot be read.\n";
    told = true;
  }
  std::error_code ec;
  shown.reading = id3v2::ReadId3v2(t.file, ec, &ctx.codec);
  // An error drops the whole reading, so no half-read texts reach the comparison below.
  if (ec) shown.reading = {};
  // Byte 255 is what other taggers write for no genre.
  const bool none = !t.hasTag || t.genreText == tag::kNoGenreText || t.genreText == tag::kDefaultGenreName;
  const tag::FieldTexts& x = t.texts;
  // The null last entry marks the genre, whose text is not among the FieldTexts and is put in by
  // the comparison loop.
  const std::u32string* ours[6] = {&x.title, &x.artist, &x.album, &x.year, &x.comment, nullptr};
  const id3v2::Id3v2Texts& v = shown.reading.texts;
  const std::u32string* theirs[6] = {&v.Title, &v.Artist, &v.Album, &v.Year, &v.Comment, &v.Genre};
  // No genre in the block compares as an empty text, so it matches an ID3v2 tag that has none
  // either.
  const std::u32string genre = none ? std::u32string() : t.genreText;
  // The match is exact: a long ID3v2 title differs from its cut form in the block, which ReadInfo
  // would let pass. Without a block, any ID3v2 text that is not empty differs.
  for (std::size_t i = 0; i < 6; ++i) shown.differs[i] = *theirs[i] != (ours[i] ? *ours[i] : genre);
  return shown;
}

// The result refers into `v` and lives no longer than it; `i` must be below 6, as nothing checks
// it.
const std::u32string& Id3v2Text(const id3v2::Id3v2Texts& v, std::size_t i) {
  const std::u32string* texts[6] = {&v.Title, &v.Artist, &v.Album, &v.Year, &v.Comment, &v.Genre};
  return *texts[i];
}

nlohmann::ordered_json Id3v2Json(const Id3v2Shown& s) {
  const id3v2::Id3v2Reading& r = s.reading;
  // A null here keeps the "id3v2" key in the output, telling a file without the tag from an
  // unreadable one, which gets an object with "state".
  if (r.state == id3v2::Id3v2State::None) return nullptr;
  if (r.state == id3v2::Id3v2State::Unreadable) return {{"state", "unreadable"}};
  nlohmann::ordered_json j;
  j["version"] = "2." + std::to_string(r.version);
  // Made an array at once, so that it prints as [] and not null when nothing differs.
  nlohmann::ordered_json differ = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string_view encoding = id3v2::Id3v2EncodingName(r.encodings[i]);
    j[kId3v2Names[i]] = {{"text", platform::ToUtf8(Id3v2Text(r.texts, i))},
                         {"encoding", encoding.empty() ? nlohmann::ordered_json(nullptr)
                                                       : nlohmann::ordered_json(std::string(encoding))}};
    if (s.differs[i]) differ.push_back(kId3v2Names[i]);
  }
  j["differs"] = differ;
  return j;
}

void PrintId3v2(std::ostream& o, const Id3v2Shown& s) {
  const id3v2::Id3v2Reading& r = s.reading;
  if (r.state == id3v2::Id3v2State::None) return;
  if (r.state == id3v2::Id3v2State::Unreadable) {
    o << "  id3v2:   unreadable\n";
    return;
  }
  o << "  id3v2:   2." << r.version << '\n';
  std::string differ;
  for (std::size_t i = 0; i < 6; ++i) {
    std::string label = std::string(kId3v2Names[i]) + ":";
    // Pads to one column: "title:" gets three spaces, and "comment:", the longest at 8 characters,
    // still gets one.
    label.resize(9, ' ');
    o << "    " << label << platform::ToUtf8(Id3v2Text(r.texts, i));
    const std::string_view encoding = id3v2::Id3v2EncodingName(r.encodings[i]);
    if (!encoding.empty()) o << " (" << encoding << ')';
    o << '\n';
    if (s.differs[i]) differ += (differ.empty() ? "" : ", ") + std::string(kId3v2Names[i]);
  }
  if (!differ.empty()) o << "    differs: " << differ << '\n';
}

/// A RIFF MP3's INFO texts beside its ID3v1 block.
struct Info {
  bool riff = false;                                   // a RIFF MP3 whose chunks were walked
  std::string error;                                   // why they could not be
  std::array<std::optional<std::u32string>, 6> texts;  // title, artist, album, year, comment, genre
  std::vector<std::string> differs;
};

constexpr const char* kInfoNames[6] = {"title", "artist", "album", "year", "comment", "genre"};

// Has three results: `riff` false when there is nothing to show, `riff` with an error when the
// walk was refused, or `riff` with texts and differences. `fields` must come in the order title,
// artist, album, year, comment.
Info ReadInfo(Context& ctx, const Track& t, const Field (&fields)[5]) {
  Info info;
  if (t.End().signature != "RIFF") return info;
  const int fd = platform::OpenKeepingAccessTime(t.file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return info;
  }
  auto walked = riff::WalkRiffMp3File(fd, st.st_size);
  ::close(fd);
  if (auto* r = std::get_if<riff::WalkRefusal>(&walked)) {
    // A RIFF file that is no MP3 is not an error; it is shown without an INFO part.
    if (r->notRiffMp3) return info;
    info.riff = true;
    info.error = r->why;
    return info;
  }
  info.riff = true;
  const auto bytes = riff::InfoTextBytes(std::get<riff::RiffMp3>(walked));
  // kTextInfoIds order is title, artist, album, comment, genre, year.
  const std::size_t from[6] = {0, 1, 2, 5, 3, 4};
  // `from` turns the display order into the INFO order: year (k = 3) takes bytes[5] and comment (k
  // = 4) takes bytes[3].
  for (std::size_t k = 0; k < 6; ++k) {
    const auto& b = bytes[from[k]];
    if (b) info.texts[k] = ctx.codec.Decode(*b);
    const std::u32string ours = k < 5 ? fields[k].text : (t.genreText == tag::kNoGenreText ? U"" : t.genreText);
    // A missing chunk compares as empty, so it agrees with an empty field of the block.
    const std::u32string theirs = info.texts[k].value_or(U"");
    // A text over its limit stands whole in INFO and cut in the block.
    const bool cut = k < 5 && tag::ByteLength(ctx.codec, theirs) > fields[k].limit && theirs.starts_with(ours);
    // With a limit of 30, a 40-byte INFO title that starts with the block's text is not listed.
    // The genre has no such allowance, and its index 5 would lie outside `fields`.
    if (theirs != ours && !cut) info.differs.push_back(kInfoNames[k]);
  }
  return info;
}

void PrintJson(Context& ctx, const Track& t, const Field (&fields)[5], const Id3v2Shown& id3v2, const Info& info) {
  nlohmann::ordered_json j;
  j["path"] = t.given;
  j["kind"] = KindOf(t);
  if (t.hasTag) {
    for (const Field& f : fields)
      j[f.name] = {
          {"text", platform::ToUtf8(f.text)}, {"bytes", tag::ByteLength(ctx.codec, f.text)}, {"limit", f.limit}};
    const bool named = t.genreText != tag::kNoGenreText;
    j["genre"] = {{"byte", t.genre}, {"name", named ? nlohmann::ordered_json(platform::ToUtf8(t.genreText)) : nullptr}};
    // The key is left out when there is no track number.
    if (int n = TrackNumberOf(t)) j["track"] = n;
  }
  j["id3v2"] = Id3v2Json(id3v2);
  // "info" is null with a reason in "infoError" when the chunks could not be walked; for a file
  // that is no RIFF MP3 neither key appears.
  if (info.riff && !info.error.empty()) {
    j["info"] = nullptr;
    j["infoError"] = info.error;
  } else if (info.riff) {
    nlohmann::ordered_json texts;
    for (std::size_t k = 0; k < 6; ++k)
      texts[kInfoNames[k]] = info.texts[k] ? nlohmann::ordered_json(platform::ToUtf8(*info.texts[k])) : nullptr;
    j["info"] = texts;
    j["infoDiffers"] = info.differs;
  }
  // Indent -1 keeps the object on one line. The path goes in as the user gave it and may not be
  // valid UTF-8; `replace` substitutes such bytes where the default handler would throw.
  ctx.out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void PrintText(Context& ctx, const Track& t, const Field (&fields)[5], const Id3v2Shown& id3v2, const Info& info) {
  std::ostream& o = ctx.out;
  o << t.given << "\n  kind:    " << KindOf(t) << '\n';
  // Without a block there are no fields to list, and Show has passed an empty Info.
  if (!t.hasTag) return PrintId3v2(o, id3v2);
  for (const Field& f : fields) {
    std::string label = std::string(f.name) + ":";
    label.resize(9, ' ');
    o << "  " << label << platform::ToUtf8(f.text) << " (" << tag::ByteLength(ctx.codec, f.text) << '/' << f.limit
      << ")\n";
  }
  // The cast makes the stream print the byte as a number, not as a character.
  o << "  genre:   " << static_cast<int>(t.genre) << ' ' << platform::ToUtf8(t.genreText) << '\n';
  if (int n = TrackNumberOf(t)) o << "  track:   " << n << '\n';
  PrintId3v2(o, id3v2);
  if (!info.riff) return;
  if (!info.error.empty()) {
    o << "  INFO:    unreadable: " << info.error << '\n';
    return;
  }
  o << "  INFO:\n";
  for (std::size_t k = 0; k < 6; ++k) {
    std::string label = std::string(kInfoNames[k]) + ":";
    label.resize(9, ' ');
    o << "    " << label << (info.texts[k] ? platform::ToUtf8(*info.texts[k]) : "(none)") << '\n';
  }
  if (info.differs.empty()) {
    // Agreement includes texts that the block holds cut, since ReadInfo does not list those.
    o << "  INFO and ID3v1 agree\n";
    return;
  }
  o << "  INFO differs from ID3v1 in: ";
  for (std::size_t i = 0; i < info.differs.size(); ++i) o << (i ? ", " : "") << info.differs[i];
  o << '\n';
}

}  // namespace

int Show(Context& ctx, FileList& files, bool json) {
  int status = 0;
  bool first = true;
  for (std::string given; files.Next(given);) {
    auto track = LoadTrack(ctx, given, Use::Show);
    if (!track) {
      // LoadTrack has already given its message; the remaining files are still shown, and the exit
      // status stays 1.
      status = 1;
      continue;
    }
    // The same bound as LoadTrack's test for a tag: a file of exactly one block's size is refused
    // too.
    if (track->End().length <= tag::kBlockSize) {
      ctx.Fail(given, "it is " + std::to_string(track->End().length) + " bytes long, too short for a tag block.");
      status = 1;
      continue;
    }
    const tag::FieldTexts& x = track->texts;
    // The track number matters to the comment, whose limit is 28 bytes instead of 30 when the tag
    // holds one.
    auto limit = [&](edit::Field f) { return static_cast<int>(edit::LimitOf(f, track->trackNumber)); };
    const Field fields[5] = {{"title", x.title, limit(edit::Field::Title)},
                             {"artist", x.artist, limit(edit::Field::Artist)},
                             {"album", x.album, limit(edit::Field::Album)},
                             {"year", x.year, limit(edit::Field::Year)},
                             {"comment", x.comment, limit(edit::Field::Comment)}};
    const Id3v2Shown id3v2 = ReadId3v2Of(ctx, *track);
    // INFO is compared with the block, so it is not read when there is none.
    const Info info = track->hasTag ? ReadInfo(ctx, *track, fields) : Info{};
    if (json) {
      PrintJson(ctx, *track, fields, id3v2, info);
    } else {
      // The blank line goes between shown tracks; a file that failed leaves `first` alone and so
      // adds none.
      if (!first) ctx.out << '\n';
      PrintText(ctx, *track, fields, id3v2, info);
    }
    first = false;
  }
  return status;
}

}  // namespace quillmar::cli
