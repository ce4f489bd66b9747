#include <nlohmann/json.hpp>

#include <ostream>

#include "cli/commands.h"
#include "cli/track.h"
#include "platform/utf8.h"
#include "tag/text_rules.h"

namespace quillmar::cli {
namespace {

struct Field {
  const char* name;
  const std::u32string& text;
  int limit;
};

std::string KindOf(const Track& t) {
  if (!t.hasTag) return "no tag";
  return t.End().signature == "RIFF" ? "RIFF" : "ID3";
}

int TrackNumberOf(const Track& t) { return t.trackNumber; }

void PrintJson(Context& ctx, const Track& t, const Field (&fields)[5]) {
  nlohmann::ordered_json j;
  j["path"] = t.given;
  j["kind"] = KindOf(t);
  if (t.hasTag) {
    for (const Field& f : fields)
      j[f.name] = {{"text", platform::ToUtf8(f.text)}, {"bytes", tag::lenlen(ctx.codec, f.text)}, {"limit", f.limit}};
    const bool named = t.genreText != tag::kNoGenreText;
    j["genre"] = {{"byte", t.genre}, {"name", named ? nlohmann::ordered_json(platform::ToUtf8(t.genreText)) : nullptr}};
    if (int n = TrackNumberOf(t)) j["track"] = n;
  }
  ctx.out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void PrintText(Context& ctx, const Track& t, const Field (&fields)[5]) {
  std::ostream& o = ctx.out;
  o << t.given << "\n  kind:    " << KindOf(t) << '\n';
  if (!t.hasTag) return;
  for (const Field& f : fields) {
    std::string label = std::string(f.name) + ":";
    label.resize(9, ' ');
    o << "  " << label << platform::ToUtf8(f.text) << " (" << tag::lenlen(ctx.codec, f.text) << '/' << f.limit << ")\n";
  }
  o << "  genre:   " << static_cast<int>(t.genre) << ' ' << platform::ToUtf8(t.genreText) << '\n';
  if (int n = TrackNumberOf(t)) o << "  track:   " << n << '\n';
}

}  // namespace

int Show(Context& ctx, const std::vector<std::string>& files, bool json) {
  int status = 0;
  bool first = true;
  for (const std::string& given : files) {
    auto track = LoadTrack(ctx, given, Use::Show);
    if (!track) {
      status = 1;
      continue;
    }
    if (track->End().length <= tag::kBlockSize) {
      ctx.Fail(given, "it is " + std::to_string(track->End().length) + " bytes long, too short for a tag block.");
      status = 1;
      continue;
    }
    const tag::FieldTexts& x = track->texts;
    const Field fields[5] = {{"title", x.title, 30},
                             {"artist", x.artist, 30},
                             {"album", x.album, 30},
                             {"year", x.year, 4},
                             {"comment", x.comment, static_cast<int>(tag::CommentWidth(track->trackNumber))}};
    if (json) {
      PrintJson(ctx, *track, fields);
    } else {
      if (!first) ctx.out << '\n';
      PrintText(ctx, *track, fields);
    }
    first = false;
  }
  return status;
}

}  // namespace quillmar::cli
