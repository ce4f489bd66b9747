/*
 * Runs the two conversion commands on the selected track. Both read the file's first bytes anew,
 * store them in the state and stop with a message when the file already has the wanted form.
 * Towards RIFF the work goes to ApplyTrack through a pending flag; towards ID3 it is done directly
 * and the track is then loaded again.
 */
#include <optional>

#include "app/main_window/conversion.h"
#include "app/main_window/main_window_model.h"
#include "platform/utf8.h"
#include "tag/tag_file.h"

namespace quillmar::app {
namespace {

/// The selected file's first bytes, or nothing after a message when it cannot be read.
std::optional<std::string> FirstBytes(MainWindowModel& model, std::size_t count) {
  const std::u32string path = model.TrackList().List(model.TrackList().ListIndex());
  std::error_code ec;
  const tag::TrackEnd end = tag::ReadTrackEnd(platform::ToPath(path), ec);
  if (ec) {
    model.services().prompts.MsgBox(
        {U"Cannot read " + path + U" (" + platform::FromUtf8(ec.message()) + U").\r\nThe file was not changed.",
         platform::Buttons::Ok, platform::Icon::Critical, U""});
    return std::nullopt;
  }
  return end.signature.substr(0, count);
}

}  // namespace

void MainWindowModel::ConvertToRiff() {
  if (TrackList().ListIndex() < 0) return;
  const auto first = FirstBytes(*this, 4);
  if (!first) return;
  State.Signature = *first;
  if (State.Signature == "RIFF") {
    services_.prompts.MsgBox({U"既にRIFFじゃん。", platform::Buttons::Ok, platform::Icon::Critical, U""});
    return;
  }
  // Set before the call, since ApplyTrack gets no argument that tells it of the conversion.
  State.ConversionPending = true;
  ApplyTrack();
}

void MainWindowModel::ConvertToId3() {
  if (TrackList().ListIndex() < 0) return;
  const auto first = FirstBytes(*this, 2);
  if (!first) return;
  std::string& signature = State.Signature;
  if (signature.size() < first->size()) signature.resize(first->size());
  signature.replace(0, first->size(), *first);
  // A file that opens with an ID3v2 tag gives "ID" here and goes on to ConvertSelectedToId3.
  if (*first == "\xFF\xFB") {
    services_.prompts.MsgBox({U"既にID3じゃん。", platform::Buttons::Ok, platform::Icon::Critical, U""});
    return;
  }
  if (ConvertSelectedToId3(*this)) LoadSelectedTrack();
}

}  // namespace quillmar::app
