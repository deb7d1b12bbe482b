// Opening today's icns files: pillow3 (eight JPEG 2000 elements up to 1024 pixels) and pillow
// (PNG elements beside classic ones), decoded by our readers and, in the same run, by Pillow
// (Debian's, through the system Python), which decodes every size it offers.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

#include "flows/history.h"
#include "codecs/png_codec.h"
#include "imageops/rotation.h"
#include "mac/icns.h"

using namespace vexilo;

namespace {

const std::filesystem::path kIcns = std::filesystem::path(VEXILO_SHARED_DIR) / "corpus" / "icns";

core::ByteBuffer readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return core::ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

void BM_Open(benchmark::State& state, const char* name) {
  const core::ByteBuffer bytes = readAll(kIcns / name);
  if (bytes.empty()) return state.SkipWithError("the shared corpus is missing");
  for (auto _ : state) benchmark::DoNotOptimize(mac::decodeIcns(bytes).pictures.size());
}

// Pillow's own time to decode every picture it offers, measured inside Python so that the
// interpreter's start is left out. The file is opened again for each size: Pillow keeps a
// picture loaded at one size for another of the same pixels (128@2x and 256), decoding once.
void BM_Pillow(benchmark::State& state, const char* name) {
  const std::string script =
      "import sys, time\nfrom PIL import IcnsImagePlugin\nt = time.perf_counter()\n"
      "for s in IcnsImagePlugin.IcnsImageFile(sys.argv[1]).info['sizes']:\n"
      "  im = IcnsImagePlugin.IcnsImageFile(sys.argv[1])\n  im.size = s\n  im.load()\n"
      "print(time.perf_counter() - t)\n";
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + (kIcns / name).string() + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe) pclose(pipe);
    if (seconds < 0) return state.SkipWithError("Pillow (python3-pil) did not answer");
    state.SetIterationTime(seconds);
  }
}

// The Undo history's worst case: fifty steps each turning ic1024, holding the 1024-pixel
// picture of pillow3, all kept. "history_MB" is what the steps hold (fifty 4 MB pictures as they
// are would be 200 MB); "peak_MB" the most the process held.
void BM_History_FiftyTurnsOf1024(benchmark::State& state) {
  const core::DecodedFamily family = mac::decodeIcns(readAll(kIcns / "pillow_pillow3.icns"));
  const auto large = std::find_if(family.pictures.begin(), family.pictures.end(),
                                  [](const core::DecodedPicture& p) { return p.bitmap.width() == 1024; });
  if (large == family.pictures.end()) return state.SkipWithError("the shared corpus is missing");
  double bytes = 0;
  for (auto _ : state) {
    core::IconSet board;
    board.offerBitmap(core::SlotId::ic1024, large->bitmap);
    core::BoardHistory history;
    for (std::size_t k = 0; k < core::BoardHistory::kMaxSteps; ++k) {
      history.begin(board);
      imageops::turnSlot(board, core::SlotId::ic1024, imageops::Turn::Left);
      history.commit(board);
    }
    bytes = static_cast<double>(history.pictureBytes());
  }
  state.counters["history_MB"] = bytes / (1 << 20);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// PNG writing: our encoder against libpng at its defaults (zlib level 6, adaptive filters), on
// the 32-bit pictures of 256 pixels and more in the corpus's icns files. Each row encodes them
// all; "KB" counts the files' bytes, "ratio" ours over libpng's (the worst single picture's in
// "worst").
std::vector<core::Bitmap> largePictures() {
  std::vector<core::Bitmap> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(kIcns)) {
    if (!entry.is_regular_file()) continue;
    for (core::DecodedPicture& p : mac::decodeIcns(readAll(entry.path())).pictures)
      if (p.bitmap.width() >= 256 && p.bitmap.format() == core::PixelFormat::Bits32) pictures.push_back(std::move(p.bitmap));
  }
  return pictures;
}

std::size_t libpngSize(const core::Bitmap& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_BGRA;
  const auto stride = static_cast<png_int_32>(picture.stride());
  png_alloc_size_t size = 0;
  png_image_write_get_memory_size(image, size, 0, picture.data().data(), stride, nullptr);
  core::ByteBuffer out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, picture.data().data(), stride, nullptr);
  png_image_free(&image);
  return size;
}

void BM_EncodePng(benchmark::State& state, bool ours) {
  const std::vector<core::Bitmap> pictures = largePictures();
  if (pictures.empty()) return state.SkipWithError("the shared corpus is missing");
  double bytes = 0, worst = 0, theirs = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const core::Bitmap& p : pictures) bytes += static_cast<double>(ours ? core::encodePng(p)->size() : libpngSize(p));
  }
  for (const core::Bitmap& p : pictures) {
    const double size = static_cast<double>(ours ? core::encodePng(p)->size() : libpngSize(p));
    const double reference = static_cast<double>(libpngSize(p));
    theirs += reference;
    worst = std::max(worst, size / reference);
  }
  state.counters["pictures"] = static_cast<double>(pictures.size());
  state.counters["KB"] = bytes / 1024;
  state.counters["ratio"] = bytes / theirs;
  state.counters["worst"] = worst;
}

// One 1024-pixel picture (pillow3's), the goal being 20 ms on one core.
void BM_EncodePng1024(benchmark::State& state, bool ours) {
  const std::vector<core::Bitmap> pictures = largePictures();
  const auto large = std::find_if(pictures.begin(), pictures.end(), [](const core::Bitmap& p) { return p.width() == 1024; });
  if (large == pictures.end()) return state.SkipWithError("the shared corpus is missing");
  for (auto _ : state) benchmark::DoNotOptimize(ours ? core::encodePng(*large)->size() : libpngSize(*large));
}

}  // namespace

BENCHMARK_CAPTURE(BM_EncodePng1024, ours, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePng1024, libpng_default, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePng, corpus_ours, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodePng, corpus_libpng_default, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_History_FiftyTurnsOf1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Open, pillow3_jpeg2000, "pillow_pillow3.icns")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pillow, pillow3_jpeg2000, "pillow_pillow3.icns")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, pillow_png, "pillow_pillow.icns")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pillow, pillow_png, "pillow_pillow.icns")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
