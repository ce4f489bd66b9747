// Peak resident memory of one conversion: convert_memory MIB prints the
// peak (KiB) before and after converting a track of MIB mebibytes.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "bench_support.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"
#include "riff/assemble.h"
#include "riff/plan.h"

namespace {

long PeakKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  // On Linux this is in KiB and is a high-water mark: it never falls, even after memory is freed.
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  namespace platform = quillmar::platform;
  namespace riff = quillmar::riff;
  namespace state = quillmar::state;
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  quillmar::bench::ScratchDir dir;
  const auto program = dir.path() / "program";
  std::filesystem::create_directory(program);
  const auto track = dir.path() / "track.mp3";
  // The shift turns MiB into bytes, so 3 gives 3145728. The track is written from one reused 1 MiB
  // buffer, so making a large fixture does not raise the peak by its whole size.
  quillmar::bench::MakeLargeTrack(track, mib << 20);
  platform::PosixFiles files;
  const state::StateFolder stateFolder(program);
  platform::Cp932Codec codec;
  // Taken after the fixture and codec are set up, so that their cost is already in the first
  // figure.
  const long before = PeakKiB();
  const riff::InfoTexts texts{U"Title", U"Artist", U"Album", U"Comment", U"Rock", U"2001"};
  std::error_code ec;
  const platform::LoadedFile loaded{platform::PathIdentity(track, ec), false};
  auto plan = riff::PlanConversion(codec, platform::FromPath(track), loaded, stateFolder, texts);
  if (!std::holds_alternative<riff::ConversionPlan>(plan)) return 1;
  // The block handed over is 3 + 125 = 128 bytes long, the size of an ID3v1 tag.
  const auto outcome =
      riff::AssembleRiffFile(files, stateFolder, std::get<riff::ConversionPlan>(plan), "TAG" + std::string(125, ' '));
  if (!outcome.converted) return 1;
  std::printf("%ld %ld\n", before, PeakKiB());
  return 0;
}
