// Colour profiles on the way in: PNG (iCCP), JPEG (APP2, whole or split) and JPEG 2000 (colr)
// pictures tagged with a wide-gamut profile come out as ImageMagick converts them into sRGB;
// sRGB-marked, untagged and damaged-profile pictures keep the bytes they store; PNG samples of
// 16 bits and gAMA chunks read as shown.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "codecs/jpeg2000_codec.h"
#include "codecs/png_codec.h"
#include "core/file_io.h"
#include "formats/pictures.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;
using core::Bytes;
using core::ByteBuffer;

namespace {

const std::string kWide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kWideName = "Compatible with Adobe RGB (1998)";

void putBE32(ByteBuffer& out, std::size_t v) { core::appendBE32(out, static_cast<std::uint32_t>(v)); }

ByteBuffer pngChunk(const std::string& type, const ByteBuffer& body) {
  ByteBuffer out;
  putBE32(out, body.size());
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  putBE32(out, crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4)));
  return out;
}

// The PNG file with `extra` after its IHDR and the chunks of the types in `drop` left out.
ByteBuffer rechunked(Bytes png, const ByteBuffer& extra, const std::set<std::string>& drop) {
  ByteBuffer out(png.begin(), png.begin() + 8);
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::size_t length = core::readBE32(png.data() + pos) + 12;
    const std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
    if (!drop.count(type)) out.insert(out.end(), png.begin() + pos, png.begin() + pos + length);
    if (type == "IHDR") out.insert(out.end(), extra.begin(), extra.end());
    pos += length;
  }
  return out;
}

ByteBuffer iccpChunk(Bytes profile) {
  ByteBuffer body = {'w', 'i', 'd', 'e', 0, 0};
  uLongf length = compressBound(profile.size());
  ByteBuffer packed(length);
  compress(packed.data(), &length, profile.data(), profile.size());
  body.insert(body.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
  return pngChunk("iCCP", body);
}

// Where the bytes of `tag` begin in the file.
std::size_t find(Bytes file, std::string_view tag) {
  return static_cast<std::size_t>(std::search(file.begin(), file.end(), tag.begin(), tag.end()) - file.begin());
}

// The JPEG file with its one-marker profile split in two, the second part first in the file.
ByteBuffer splitProfile(const ByteBuffer& jpeg) {
  const std::size_t at = find(jpeg, "ICC_PROFILE") - 4, length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
  const std::size_t half = (length - 16) / 2;
  ByteBuffer out(jpeg.begin(), jpeg.begin() + at);
  for (auto [part, from, to] : {std::tuple{2, at + 18 + half, at + 2 + length}, {1, at + 18, at + 18 + half}}) {
    const std::size_t n = to - from + 16;
    out.insert(out.end(), {0xFF, 0xE2, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), "ICC_PROFILE", "ICC_PROFILE" + 12);
    out.insert(out.end(), {static_cast<std::uint8_t>(part), 2});
    out.insert(out.end(), jpeg.begin() + from, jpeg.begin() + to);
  }
  out.insert(out.end(), jpeg.begin() + at + 2 + length, jpeg.end());
  return out;
}

// The JP2 file with its colr box (inside jp2h) carrying `profile` (method 2) instead of a colour space.
ByteBuffer withProfileBox(Bytes jp2, Bytes profile) {
  const std::size_t header = find(jp2, "jp2h") - 4, colr = find(jp2, "colr") - 4, old = core::readBE32(jp2.data() + colr);
  ByteBuffer out(jp2.begin(), jp2.begin() + colr);
  putBE32(out, 11 + profile.size());
  out.insert(out.end(), {'c', 'o', 'l', 'r', 2, 0, 0});
  out.insert(out.end(), profile.begin(), profile.end());
  out.insert(out.end(), jp2.begin() + colr + old, jp2.end());
  core::writeBE32(out.data() + header, static_cast<std::uint32_t>(core::readBE32(jp2.data() + header) + 11 + profile.size() - old));
  return out;
}

int largestDifference(const core::Bitmap& a, const core::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 999;
  int most = 0;
  for (std::size_t i = 0; i < a.data().size(); ++i) most = std::max(most, std::abs(a.data()[i] - b.data()[i]));
  return most;
}

class ColourProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXILO_REQUIRE_TOOL(test::runCommand("/usr/bin/convert -version >/dev/null 2>&1") == 0 && std::filesystem::exists(kWide), "ImageMagick and icc-profiles-free");
    // Colours inside sRGB's gamut (the tools clip those outside it alike only to some 5 levels)
    // and a ramp of alpha, tagged with the wide profile.
    ASSERT_EQ(run("-size 32x32 xc: -sparse-color bilinear '0,0 rgb(190,90,80) 31,0 rgb(100,180,100) 0,31 rgb(80,90,190) 31,31 rgb(220,210,90)' "
                  "'(' -size 32x32 gradient:white-gray20 ')' -compose copy-opacity -composite " + at("in.png")), 0);
    ASSERT_EQ(run(at("in.png") + " -profile " + kWide + " " + at("tagged.png")), 0);
    ASSERT_EQ(run(at("in.png") + " -alpha off -quality 95 -profile " + kWide + " " + at("tagged.jpg")), 0);
    ASSERT_EQ(run(at("in.png") + " -alpha off " + at("plain.jp2")), 0);
  }
  int run(const std::string& arguments) { return test::runCommand("cd " + test::shellQuote(dir.path().string()) + " && /usr/bin/convert " + arguments); }
  std::string at(const std::string& name) const { return test::shellQuote((dir / name).string()); }
  ByteBuffer bytes(const std::string& name) const { return *core::readFileBytes(dir / name); }
  // ImageMagick's sRGB picture of a file, `assign` giving it the wide profile first.
  core::Bitmap reference(const std::string& name, bool assign = false) {
    EXPECT_EQ(run(at(name) + (assign ? " -profile " + kWide : "") + " -profile " + kSrgb + " -strip " + at("ref.png")), 0);
    return core::decodePng(bytes("ref.png"), true).value_or(core::Bitmap());
  }
  test::TempDir dir;
};

TEST_F(ColourProfiles, TaggedPicturesMatchImageMagicksSrgb) {
  const ByteBuffer profile = *core::readFileBytes(kWide);
  const ByteBuffer jp2 = withProfileBox(bytes("plain.jp2"), profile);
  const ByteBuffer jpeg = bytes("tagged.jpg");
  const auto check = [](const char* what, const auto& picture, const core::Bitmap& expected, const std::string& name) {
    ASSERT_TRUE(picture) << what;
    EXPECT_LE(largestDifference(*picture, expected), 2) << what;
    EXPECT_EQ(name, kWideName) << what;
  };
  std::string names[4];
  check("PNG", core::decodePng(bytes("tagged.png"), true, &names[0]), reference("tagged.png"), names[0]);
  const core::Bitmap jpegReference = reference("tagged.jpg");
  check("JPEG", formats::decodeJpeg(jpeg, &names[1]), jpegReference, names[1]);
  check("split JPEG", formats::decodeJpeg(splitProfile(jpeg), &names[2]), jpegReference, names[2]);
  check("JPEG 2000", core::decodeJpeg2000(jp2, &names[3]), reference("plain.jp2", true), names[3]);
  // The same primaries and gamma told by cHRM and gAMA instead of a profile (shown through a plain
  // 2.2 gamma, where ImageMagick uses sRGB's curve); sRGB's own, a rounding away, change nothing.
  const auto described = [&](double greenX, double greenY) {
    ByteBuffer primaries, gamma;
    for (double v : {0.3127, 0.3290, 0.64, 0.33, greenX, greenY, 0.15, 0.06}) putBE32(primaries, static_cast<std::size_t>(v * 100000 + 0.5));
    putBE32(gamma, 45455);
    ByteBuffer chunks = pngChunk("cHRM", primaries), gama = pngChunk("gAMA", gamma);
    chunks.insert(chunks.end(), gama.begin(), gama.end());
    return core::decodePng(rechunked(bytes("tagged.png"), chunks, {"iCCP", "sRGB", "cHRM", "gAMA"}), true);
  };
  EXPECT_LE(largestDifference(*described(0.21, 0.71), reference("tagged.png")), 8);
  const core::Bitmap stored = *core::decodePng(bytes("in.png"), true);
  EXPECT_EQ(largestDifference(*described(0.3009, 0.6009), stored), 0);
  for (auto [x, y] : {std::pair{0.21, 0.60}, {0.30, 0.71}}) EXPECT_GT(largestDifference(*described(x, y), stored), 8) << x << "," << y;
}

// sRGB wins over a profile; a profile that is cut, not zlib, or not a profile leaves the file
// read as untagged, as do JPEG markers that are not one whole profile.
TEST_F(ColourProfiles, UntaggedAndDamagedKeepTheStoredBytes) {
  const ByteBuffer profile = *core::readFileBytes(kWide);
  const core::Bitmap stored = *core::decodePng(bytes("in.png"), true);
  const ByteBuffer ours = *core::encodePng(stored);  // marked sRGB
  const ByteBuffer garbage(300, 0x5A);
  const std::set<std::string> colourChunks = {"sRGB", "iCCP", "gAMA", "cHRM"};
  ByteBuffer notZlib = iccpChunk(profile);
  notZlib[14] ^= 0xFF;
  const ByteBuffer pngs[] = {ours, rechunked(ours, iccpChunk(profile), {}), rechunked(ours, {}, colourChunks),
                             rechunked(ours, iccpChunk(Bytes(profile).first(200)), colourChunks),
                             rechunked(ours, iccpChunk(garbage), colourChunks), rechunked(ours, notZlib, colourChunks)};
  for (std::size_t i = 0; i < std::size(pngs); ++i) {
    std::string name;
    const auto picture = core::decodePng(pngs[i], true, &name);
    EXPECT_TRUE(picture && picture->data() == stored.data() && name.empty()) << i;
  }
  // A profile larger than the first room given to inflate: sRGB's own changes no colour.
  std::string name;
  const auto srgb = core::decodePng(rechunked(ours, iccpChunk(*core::readFileBytes(kSrgb)), {"sRGB"}), true, &name);
  EXPECT_TRUE(srgb && largestDifference(*srgb, stored) <= 1 && !name.empty()) << name;
  const ByteBuffer jpeg = bytes("tagged.jpg");
  const std::size_t tag = find(jpeg, "ICC_PROFILE");
  ByteBuffer untagged = jpeg, damaged = jpeg, miscounted = jpeg;
  untagged[tag] = 'X';
  std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(tag) + 14, 64, 0x5A);  // the profile's header
  miscounted[tag + 12] = 2;                                                       // part 2 of 1
  const auto plain = formats::decodeJpeg(untagged);
  for (const ByteBuffer& file : {damaged, miscounted}) {
    std::string name;
    const auto picture = formats::decodeJpeg(file, &name);
    EXPECT_TRUE(plain && picture && picture->data() == plain->data() && name.empty());
  }
}

// 16-bit samples rounded, against Pillow's decode of ImageMagick's 8-bit conversion of the same
// file, within one level. A gAMA of 1.0 (linear samples): 128 shows as 186 on an sRGB screen.
TEST_F(ColourProfiles, SixteenBitSamplesRoundedAndGammaAsShown) {
  VEXILO_REQUIRE_PILLOW();
  ASSERT_EQ(run("-size 32x32 gradient:'rgb(241,90,41)'-'rgba(10,200,250,0.3)' -depth 16 PNG64:a16.png"), 0);
  ASSERT_EQ(run("a16.png -depth 8 a8.png"), 0);
  ASSERT_EQ(run("-size 2x2 xc:'rgb(128,0,255)' -set gamma 1.0 PNG32:g.png"), 0);
  const auto ours = core::decodePng(bytes("a16.png"));
  const auto reference = test::decodeWithPillow(dir / "a8.png");
  ASSERT_TRUE(ours && reference);
  for (int i = 0; i < 32 * 32 * 4; ++i) {
    const core::Bgra c = ours->pixel(i / 4 % 32, i / 128);
    ASSERT_LE(std::abs(std::array{c.red, c.green, c.blue, c.alpha}[i % 4] - reference->rgba[i]), 1) << i;
  }
  EXPECT_EQ(core::decodePng(bytes("g.png"))->pixel(1, 1), (core::Bgra{255, 0, 186, 255}));
}

}  // namespace
