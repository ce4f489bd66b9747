// The command line's side of its ID3v2 module: TagLib is loaded only when a
// run first reads or renders an ID3v2 tag, and never into a run that does not.
#include <cstdlib>
#include <memory>
#include <string>

#include "id3v2/id3v2_texts.h"
#include "id3v2/module_wire.h"
#include "platform/loadable_module.h"

namespace quillmar::id3v2 {
namespace {

constexpr const char* kModuleName = "quillmar-id3v2.so";

struct Module {
  std::unique_ptr<platform::LoadableModule> library;
  wire::ParseFn parse = nullptr;
  wire::RenderFn render = nullptr;
  wire::NewFn create = nullptr;
  std::string why;  // empty once loaded
};

Module LoadModule() {
  Module m;
  // Beside the executable, in the build and where it is installed.
  const std::filesystem::path path = platform::ExecutableFolder() / kModuleName;
  m.library = std::make_unique<platform::LoadableModule>(path);
  if (!m.library->ok()) {
    m.why = "the ID3v2 module cannot be loaded: " + m.library->error();
    return m;
  }
  const auto version = reinterpret_cast<wire::InterfaceFn>(m.library->Symbol("quillmar_id3v2_interface"));
  m.parse = reinterpret_cast<wire::ParseFn>(m.library->Symbol("quillmar_id3v2_parse"));
  m.render = reinterpret_cast<wire::RenderFn>(m.library->Symbol("quillmar_id3v2_render"));
  m.create = reinterpret_cast<wire::NewFn>(m.library->Symbol("quillmar_id3v2_new"));
  if (!version || version() != wire::kInterface || !m.parse || !m.render || !m.create) {
    m.parse = nullptr;
    m.why = "the ID3v2 module " + path.string() + " belongs to another build of the program";
  }
  return m;
}

const Module& TheModule() {
  static const Module module = LoadModule();
  return module;
}

/// The bytes a module function gave, freed here.
std::string Take(char* out, std::size_t size) {
  std::string bytes(out, size);
  std::free(out);
  return bytes;
}

}  // namespace

bool Id3v2EngineReady(std::string& why) {
  why = TheModule().why;
  return TheModule().parse != nullptr;
}

Id3v2Reading ParseId3v2(std::string_view tag, const platform::Codec* codec) {
  const Module& m = TheModule();
  Id3v2Reading unreadable;
  unreadable.state = tag.starts_with("ID3") ? Id3v2State::Unreadable : Id3v2State::None;
  if (!m.parse) return unreadable;
  char* out = nullptr;
  std::size_t size = 0;
  if (m.parse(tag.data(), tag.size(), codec ? 1 : 0, &out, &size) != 0) return unreadable;
  Id3v2Reading reading;
  return wire::DecodeReading(Take(out, size), reading) ? reading : unreadable;
}

std::string RenderId3v2(std::string_view tag, const Id3v2Edit& edit, std::error_code& ec) {
  ec.clear();
  const Module& m = TheModule();
  if (!m.parse) {
    ec = Id3v2RenderError::NoEngine;
    return {};
  }
  const std::string e = wire::EncodeEdit(edit);
  char* out = nullptr;
  std::size_t size = 0;
  const int r = m.render(tag.data(), tag.size(), e.data(), e.size(), &out, &size);
  if (r == 0) return Take(out, size);
  // A failure inside the module is the tag's: TagLib could not take it.
  ec = make_error_code(r > 0 ? static_cast<Id3v2RenderError>(r) : Id3v2RenderError::Unreadable);
  return {};
}

std::string NewId3v2(const Id3v2Texts& texts) {
  const Module& m = TheModule();
  if (!m.parse) return {};
  wire::Writer w;
  w.Texts(texts);
  char* out = nullptr;
  std::size_t size = 0;
  if (m.create(w.Out().data(), w.Out().size(), &out, &size) != 0) return {};
  return Take(out, size);
}

}  // namespace quillmar::id3v2
