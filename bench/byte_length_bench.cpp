#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "platform/posix/cp932_codec.h"
#include "tag/text_rules.h"

namespace {

// 1 MiB of UTF-32 text, mixed as Japanese titles are: kanji, kana, ASCII.
const std::u32string& MixedText() {
  static const std::u32string text = [] {
    const std::u32string piece = U"東京の夜 Tokyo Night ｱﾆﾒ ソング 2001 ";
    std::u32string t;
    while (t.size() * sizeof(char32_t) < (1u << 20)) t += piece;
    t.resize((1u << 20) / sizeof(char32_t));
    return t;
  }();
  return text;
}

void BM_ByteLengthMixed1MiB(benchmark::State& state) {
  const quillmar::platform::Cp932Codec codec;
  const auto& text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::tag::ByteLength(codec, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ByteLengthMixed1MiB);

// What a length indicator does on each keystroke: count the bytes and look
// for characters without a code page 932 form, in a field's worth of text
// and in a pasted megabyte.
void BM_IndicatorKeystroke(benchmark::State& state) {
  const quillmar::platform::Cp932Codec codec;
  const std::u32string text = U"Pokémon 東京の夜 Tokyo Night ｱﾆﾒ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillmar::tag::ByteLength(codec, text));
    benchmark::DoNotOptimize(quillmar::tag::CharsWithoutForm(codec, text));
  }
}
BENCHMARK(BM_IndicatorKeystroke);

void BM_CharsWithoutFormMixed1MiB(benchmark::State& state) {
  const quillmar::platform::Cp932Codec codec;
  const auto& text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::tag::CharsWithoutForm(codec, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_CharsWithoutFormMixed1MiB);

void BM_IconvWholeMixed1MiB(benchmark::State& state) {
  const auto& text = MixedText();
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  std::string out(text.size() * 2, '\0');
  for (auto _ : state) {
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    size_t inleft = text.size() * sizeof(char32_t);
    char* o = out.data();
    size_t oleft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &inleft, &o, &oleft);
    benchmark::DoNotOptimize(o);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_IconvWholeMixed1MiB);

}  // namespace

BENCHMARK_MAIN();
