// A layered icon of two layers (an SVG drawing and a 1024-pixel PNG picture, one group with a
// neutral shadow) read and drawn at every size of the board, 16 to 1024 pixels, as File > Import
// does it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/png_codec.h"
#include "formats/icon_bundle.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the text byte for byte.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

fs::path makeBundle() {
  // A fixed name in the temporary folder, so each run rewrites the same bundle; create_directories
  // makes the bundle folder and its Assets at once.
  const fs::path at = fs::temp_directory_path() / "vexilo-bench.icon";
  fs::create_directories(at / "Assets");
  write(at / "icon.json", R"({ "fill" : { "automatic-gradient" : "srgb:0.00000,0.53333,1.00000,1.00000" },
    "groups" : [ { "layers" : [
      { "image-name" : "glyph.svg", "position" : { "scale" : 0.8, "translation-in-points" : [ 0, -40 ] } },
      { "image-name" : "photo.png", "opacity" : 0.8 } ],
      "shadow" : { "kind" : "neutral", "opacity" : 0.5 } } ] })");
  write(at / "Assets" / "glyph.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="600">
    <circle cx="300" cy="300" r="260" fill="#fff"/><path d="M150 420L300 120L450 420Z" fill="#f80" stroke="#333" stroke-width="12"/></svg>)");
  // Red and green step every 4 pixels, so 1024 columns span 0 to 255; alpha is 255 only strictly
  // inside a circle of radius 300 about (512, 512): pixel (812, 512) gives 300*300, not less, so
  // it is transparent.
  core::Bitmap photo(1024, 1024, core::PixelFormat::Bits32);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      photo.setPixel(x, y, {static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 4), 128,
                            static_cast<std::uint8_t>((x - 512) * (x - 512) + (y - 512) * (y - 512) < 300 * 300 ? 255 : 0)});
  const auto png = core::encodePng(photo);
  std::ofstream(at / "Assets" / "photo.png", std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return at;
}

void BM_ReadIconBundleEverySize(benchmark::State& state) {
  // Built once before timing, so only reading and drawing are measured.
  const fs::path bundle = makeBundle();
  for (auto _ : state) benchmark::DoNotOptimize(formats::readIconBundle(bundle).pictures.size());
  // Runs after the timed loop ends, removing the whole bundle.
  fs::remove_all(bundle);
}
BENCHMARK(BM_ReadIconBundleEverySize)->Unit(benchmark::kMillisecond);

}  // namespace
