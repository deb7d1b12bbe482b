/*
 * Converts a 32-bit picture into sRGB in place with Little CMS, either from an ICC profile or from
 * PNG chromaticities and gamma, and inflates a zlib-compressed profile. Profiles and transforms
 * are held in unique_ptrs with deleters, so every early return releases them. RGB conversions run
 * row by row through convertRows, while grey profiles go through a 256-entry lookup table.
 */
#include "codecs/colour_profile.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace vexilo::core {

namespace {

// sRGB's white point, then its red, green and blue primaries, as x, y pairs in Chromaticities'
// field order.
constexpr Chromaticities kSrgbChromaticities{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

// Little CMS handles are plain void pointers, so unique_ptr<void> needs these deleters to close
// them.
struct ProfileFree {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformFree {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileFree>;
using Transform = std::unique_ptr<void, TransformFree>;

// The description, printable ASCII only, at most 200 characters.
std::string description(cmsHPROFILE profile) {
  // 200 characters and the NUL; a return of 0 means the profile has no description, giving an
  // empty string.
  std::array<char, 201> text{};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), text.size()) == 0) return {};
  std::string out;
  for (const char c : text) {
    if (c == '\0') break;
    if (c >= ' ' && c <= '~') out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Runs the transform over every row; colour bytes only, alpha copied.
void convertRows(Bitmap& picture, cmsHTRANSFORM transform) {
  // Each row is transformed in place, with input and output on the same buffer, one call per row
  // of width pixels.
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.row(y).data();
    cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(picture.width()));
  }
}

// A grey profile maps each of the 256 levels once; the picture's green byte is its level.
bool convertGrey(Bitmap& picture, cmsHPROFILE source, cmsHPROFILE srgb) {
  // The 256 grey levels pass through the transform once, into 3 bytes each; every pixel then looks
  // up its green byte and takes 3 bytes, so alpha at p[3] is left alone. For example, green 128
  // reads colours[384..386].
  const Transform transform(cmsCreateTransform(source, TYPE_GRAY_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
  if (!transform) return false;
  std::array<std::uint8_t, 256> levels{};
  for (int i = 0; i < 256; ++i) levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::array<std::uint8_t, 256 * 3> colours{};
  cmsDoTransform(transform.get(), levels.data(), colours.data(), 256);
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* p = picture.row(y).data();
    for (int x = 0; x < picture.width(); ++x, p += 4) std::copy_n(&colours[p[1] * std::size_t{3}], 3, p);
  }
  return true;
}

}  // namespace

std::optional<std::string> convertProfileToSrgb(Bitmap& picture, Bytes profile, bool grey) {
  // A 64-bit picture and an empty or oversized profile are turned down before Little CMS sees any
  // bytes.
  if (picture.format() != PixelFormat::Bits32 || profile.empty() || profile.size() > kMaxProfileBytes)
    return std::nullopt;
  const Profile source(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  if (!source) return std::nullopt;
  // The colour space from the header's bytes (offset 16): Little CMS passes on any value there
  // as its enumeration.
  if (profile.size() < 128 || readBE32(profile.data() + 16) != static_cast<std::uint32_t>(grey ? cmsSigGrayData : cmsSigRgbData))
    return std::nullopt;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return std::nullopt;
  // A grey source is mapped through the level table; any other goes through a BGRA transform.
  if (grey) {
    if (!convertGrey(picture, source.get(), srgb.get())) return std::nullopt;
  } else {
    // cmsFLAGS_COPY_ALPHA carries the fourth byte over unchanged, so alpha stays straight.
    const Transform transform(cmsCreateTransform(source.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (!transform) return std::nullopt;
    convertRows(picture, transform.get());
  }
  // The result is the description, which may be empty; this is distinct from nullopt, which means
  // the conversion failed.
  return description(source.get());
}

bool isSrgbChromaticities(const Chromaticities& c) {
  const Chromaticities& srgb = kSrgbChromaticities;
  // Each coordinate may differ by 0.001, allowing for the five-digit rounding of a cHRM chunk.
  const auto near = [](const double* a, const double* b) {
    return std::abs(a[0] - b[0]) <= 0.001 && std::abs(a[1] - b[1]) <= 0.001;
  };
  return near(c.white, srgb.white) && near(c.red, srgb.red) && near(c.green, srgb.green) && near(c.blue, srgb.blue);
}

bool convertChromaticitiesToSrgb(Bitmap& picture, const Chromaticities& c, double fileGamma) {
  // The negated range also rejects NaN, because its comparisons are false.
  if (picture.format() != PixelFormat::Bits32 || !(fileGamma > 0.01 && fileGamma < 100)) return false;
  const auto rgbProfile = [](const Chromaticities& k, double gamma) {
    const cmsCIExyY white{k.white[0], k.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{k.red[0], k.red[1], 1.0}, {k.green[0], k.green[1], 1.0}, {k.blue[0], k.blue[1], 1.0}};
    // One curve serves all three channels.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve) return Profile();
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
  };
  // The exponent inverts the file gamma: 0.45455 gives 2.2, which decodes the stored samples. The
  // target is sRGB's primaries at 2.2.
  const Profile source = rgbProfile(c, 1.0 / fileGamma);
  const Profile display = rgbProfile(kSrgbChromaticities, 2.2);
  if (!source || !display) return false;
  const Transform transform(cmsCreateTransform(source.get(), TYPE_BGRA_8, display.get(), TYPE_BGRA_8,
                                               INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
  if (!transform) return false;
  convertRows(picture, transform.get());
  return true;
}

std::optional<ByteBuffer> inflateProfile(Bytes zlibStream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  ByteBuffer out;
  z.next_in = const_cast<Bytef*>(zlibStream.data());
  z.avail_in = static_cast<uInt>(zlibStream.size());
  int status = Z_OK;
  while (status == Z_OK) {
    // Room starts at 4096 bytes and doubles, capped at one byte over the limit so that an
    // oversized profile still shows as too large.
    if (out.size() >= kMaxProfileBytes) break;
    const std::size_t used = out.size();
    out.resize(std::min(kMaxProfileBytes + 1, std::max<std::size_t>(used * 2, 4096)));
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    status = inflate(&z, Z_FINISH);
    // Z_BUF_ERROR with no room left only means the buffer filled; any other status ends the loop.
    if (status == Z_BUF_ERROR && z.avail_out == 0) status = Z_OK;  // the room ran out: grow it
    // Unused room is trimmed off, so the next pass starts where the output ends.
    out.resize(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  // The stream must end cleanly within the limit, otherwise no profile is returned.
  if (status != Z_STREAM_END || out.size() > kMaxProfileBytes) return std::nullopt;
  return out;
}

}  // namespace vexilo::core
