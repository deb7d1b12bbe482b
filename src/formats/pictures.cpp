#include "formats/pictures.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <initializer_list>
#include <cstdio>  // jpeglib.h expects FILE and size_t to be declared before it
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "codecs/bmp_codec.h"
#include "codecs/colour_profile.h"
#include "core/file_io.h"
#include "core/mask_alpha.h"
#include "codecs/png_codec.h"
#include "flows/save_flow.h"
#include "core/messages.h"
#include "core/string_table.h"

namespace vexilo::formats {

namespace {


// The family of an import: the picture; when there is none, a file that begins as its format
// does is damaged, any other is in no format read here.
template <class Decoded>
core::DecodedFamily importFamily(Decoded picture, std::string_view path, bool looksRight, std::string profile = {}) {
  core::DecodedFamily family;
  if (picture) {
    family.source = *picture;
    family.pictures.push_back(core::importedPicture(std::move(*picture)));
    family.pictures.back().profile = std::move(profile);
  } else if (picture.error().width > 0) {
    family.sayTooLarge(path, picture.error().width, picture.error().height);
  } else if (looksRight) {
    family.damaged = true;
  } else {
    family.say(core::msg::kUnsupportedFile, std::string(path));
  }
  return family;
}

bool startsWith(core::Bytes file, std::initializer_list<std::uint8_t> head) {
  return file.size() >= head.size() && std::equal(head.begin(), head.end(), file.begin());
}

// libjpeg reports a fatal error through error_exit, which by default ends the process. Ours
// jumps back to the guarded call that ran the library, and warnings are ignored but for the
// one of data ending early (libjpeg then fills the rest of the picture with grey).
struct JpegError {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to this
  std::jmp_buf jump;
  bool endedEarly;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void onJpegMessage(j_common_ptr) {}

void onJpegEmit(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<JpegError*>(info->err)->endedEarly = true;
}

template <class Info>
void installErrorHandler(JpegError& error, Info& info) {
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  error.manager.output_message = onJpegMessage;
  error.manager.emit_message = onJpegEmit;
  error.endedEarly = false;
}

// Runs one step of libjpeg work; false when the library reported an error. The error jumps back
// here, so neither this function nor the steps hold any object with a destructor.
template <class Info>
bool guarded(JpegError& error, void (*step)(Info&, void*), Info& info, void* argument) {
  if (setjmp(error.jump) != 0) return false;
  step(info, argument);
  return true;
}

// --- Decoding -------------------------------------------------------------------------------

struct Source {
  const std::uint8_t* data;
  std::size_t size;
};

void createDecompress(jpeg_decompress_struct& info, void*) { jpeg_create_decompress(&info); }

void readHeader(jpeg_decompress_struct& info, void* argument) {
  const auto* source = static_cast<const Source*>(argument);
  jpeg_mem_src(&info, source->data, static_cast<unsigned long>(source->size));
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
}

// The ICC profile of APP2 markers "ICC_PROFILE\0", each with its number (from 1) and the count
// of markers after the name, joined in their numbers' order; empty when there is none or the
// markers do not make one whole profile.
core::ByteBuffer iccProfile(const jpeg_decompress_struct& info) {
  constexpr std::string_view kName("ICC_PROFILE\0", 12);
  std::vector<core::Bytes> parts;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 2 || m->data_length < kName.size() + 2 ||
        std::string_view(reinterpret_cast<const char*>(m->data), kName.size()) != kName)
      continue;
    const unsigned number = m->data[12], count = m->data[13];
    if (count == 0 || number == 0 || number > count || (!parts.empty() && parts.size() != count)) return {};
    parts.resize(count);
    if (!parts[number - 1].empty()) return {};  // the same number twice
    parts[number - 1] = core::Bytes(m->data + 14, m->data_length - 14);
  }
  core::ByteBuffer profile;
  for (const core::Bytes part : parts) {
    if (part.empty() || profile.size() + part.size() > core::kMaxProfileBytes) return {};
    profile.insert(profile.end(), part.begin(), part.end());
  }
  return profile;
}

void startDecompress(jpeg_decompress_struct& info, void*) { jpeg_start_decompress(&info); }

void readRow(jpeg_decompress_struct& info, void* argument) {
  JSAMPROW row = static_cast<JSAMPROW>(argument);
  jpeg_read_scanlines(&info, &row, 1);
}

// Releases libjpeg's memory for a decompressor or a compressor, whichever way the work ends.
template <class Info>
class JpegGuard {
 public:
  explicit JpegGuard(Info& info) : info_(info) {}
  ~JpegGuard() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&info_)); }
  JpegGuard(const JpegGuard&) = delete;
  JpegGuard& operator=(const JpegGuard&) = delete;

 private:
  Info& info_;
};

std::uint8_t scaled(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// --- Encoding -------------------------------------------------------------------------------

// A destination that collects the compressed bytes in a vector, a chunk at a time. Growing the
// vector may fail; that is recorded, never thrown through the library.
struct VectorDestination {
  jpeg_destination_mgr manager;  // first, as for JpegError
  core::ByteBuffer* out;
  bool failed;
  std::array<JOCTET, 4096> chunk;
};

VectorDestination* destinationOf(j_compress_ptr info) {
  return reinterpret_cast<VectorDestination*>(info->dest);
}

void flushChunk(VectorDestination& d, std::size_t count) noexcept {
  try {
    d.out->insert(d.out->end(), d.chunk.begin(), d.chunk.begin() + static_cast<std::ptrdiff_t>(count));
  } catch (...) {
    d.failed = true;
  }
  d.manager.next_output_byte = d.chunk.data();
  d.manager.free_in_buffer = d.chunk.size();
}

void initDestination(j_compress_ptr info) { flushChunk(*destinationOf(info), 0); }

boolean emptyOutputBuffer(j_compress_ptr info) {
  VectorDestination& d = *destinationOf(info);
  flushChunk(d, d.chunk.size());
  return TRUE;
}

void termDestination(j_compress_ptr info) {
  VectorDestination& d = *destinationOf(info);
  flushChunk(d, d.chunk.size() - d.manager.free_in_buffer);
}

struct CompressSetup {
  int width;
  int height;
  int quality;
};

void createCompress(jpeg_compress_struct& info, void*) { jpeg_create_compress(&info); }

void startCompress(jpeg_compress_struct& info, void* argument) {
  const auto* setup = static_cast<const CompressSetup*>(argument);
  info.image_width = static_cast<JDIMENSION>(setup->width);
  info.image_height = static_cast<JDIMENSION>(setup->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);  // baseline, Huffman tables of the standard
  jpeg_set_quality(&info, setup->quality, TRUE);
  jpeg_start_compress(&info, TRUE);
}

void writeRow(jpeg_compress_struct& info, void* argument) {
  JSAMPROW row = static_cast<JSAMPROW>(argument);
  jpeg_write_scanlines(&info, &row, 1);
}

void finishCompress(jpeg_compress_struct& info, void*) { jpeg_finish_compress(&info); }

// --- Export ---------------------------------------------------------------------------------

// The selected slot's picture, or nothing when it has none.
}  // namespace

core::DecodedFamily decodeBmpImport(core::Bytes file, std::string_view path) {
  // Only a bitmap cut short is damaged; one of a kind not read here (JPEG or PNG inside, an
  // unknown header) is reported as such.
  const auto picture = core::decodeBmp(file);
  const std::string& why = picture ? std::string() : picture.error().what;
  const bool cut = why.find("truncated") != std::string::npos ||
                   why.find("past the end") != std::string::npos || why.find("end early") != std::string::npos;
  return importFamily(picture, path, startsWith(file, {'B', 'M'}) && cut);
}

core::Result<core::Bitmap> decodeJpeg(core::Bytes file, std::string* profileName) {
  using R = core::Result<core::Bitmap>;
  JpegError error{};
  jpeg_decompress_struct info{};
  installErrorHandler(error, info);
  JpegGuard guard(info);
  if (!guarded(error, createDecompress, info, nullptr)) return R::failure("libjpeg unusable", 0);

  Source source{file.data(), file.size()};
  if (!guarded(error, readHeader, info, &source)) return R::failure("not a JPEG file", 0);
  if (!core::Bitmap::sizeAllowed(info.image_width, info.image_height))
    return R::tooLarge(info.image_width, info.image_height, 0);

  // libjpeg writes grey, YCbCr and RGB pictures as blue, green, red, alpha 255 itself, straight
  // into the picture's rows; CMYK comes as it is.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  info.scale_num = 1;
  info.scale_denom = 1;
  const bool inverted = cmyk && info.saw_Adobe_marker;
  if (!guarded(error, startDecompress, info, nullptr)) return R::failure("bad JPEG data", 0);

  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  const int components = info.output_components;
  if (!core::Bitmap::sizeAllowed(width, height) || components != 4)
    return R::failure("unexpected JPEG output", 0);

  core::Bitmap picture(width, height, core::PixelFormat::Bits32);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = picture.row(y).data();
    if (!guarded(error, readRow, info, out)) return R::failure("bad JPEG data", 0);
    if (!cmyk) continue;
    // Cyan, magenta, yellow and black, in place. Stored inverted (Adobe) a value is already
    // 255 - ink.
    const unsigned flip = inverted ? 0 : 255;
    for (int x = 0; x < width; ++x, out += 4) {
      const unsigned c = flip ^ out[0], m = flip ^ out[1], yy = flip ^ out[2], k = flip ^ out[3];
      out[0] = scaled(yy, k);
      out[1] = scaled(m, k);
      out[2] = scaled(c, k);
      out[3] = 255;
    }
  }
  if (error.endedEarly) return R::failure("JPEG data end early", file.size());
  if (!cmyk) {  // a CMYK profile is left: the inks are converted as above
    const core::ByteBuffer profile = iccProfile(info);
    auto name = profile.empty() ? std::nullopt : core::convertProfileToSrgb(picture, profile, info.num_components == 1);
    if (name && profileName) *profileName = std::move(*name);
  }
  return picture;
}

core::DecodedFamily decodeJpegImport(core::Bytes file, std::string_view path) {
  std::string profile;
  auto picture = decodeJpeg(file, &profile);
  return importFamily(std::move(picture), path, startsWith(file, {0xFF, 0xD8, 0xFF}), std::move(profile));
}

core::DecodedFamily decodePngImport(core::Bytes file, std::string_view path) {
  core::DecodedFamily family;
  std::string profile;
  auto picture = core::decodePng(file, true, &profile);
  if (!picture) {
    if (const auto refused = core::pngRefusedSize(file, true))
      family.sayTooLarge(path, refused->width, refused->height);
    else if (core::isPng(file))
      family.damaged = true;
    else
      family.say(core::msg::kUnsupportedFile, std::string(path));
    return family;
  }
  family.source = *picture;
  const int width = picture->width();
  family.offer(core::colourSlotOf(width, width), std::move(*picture));  // none: the pasteboard
  family.pictures.back().profile = std::move(profile);
  return family;
}

std::optional<core::ByteBuffer> encodeJpeg(const core::Bitmap& picture, int quality) {
  if (picture.empty()) return std::nullopt;
  core::ByteBuffer out;
  JpegError error{};
  VectorDestination destination{};
  destination.out = &out;
  destination.manager.init_destination = initDestination;
  destination.manager.empty_output_buffer = emptyOutputBuffer;
  destination.manager.term_destination = termDestination;

  jpeg_compress_struct info{};
  installErrorHandler(error, info);
  JpegGuard guard(info);
  if (!guarded(error, createCompress, info, nullptr)) return std::nullopt;
  info.dest = &destination.manager;
  CompressSetup setup{picture.width(), picture.height(), quality};
  if (!guarded(error, startCompress, info, &setup)) return std::nullopt;

  std::vector<JSAMPLE> row(3 * static_cast<std::size_t>(picture.width()));
  for (int y = 0; y < picture.height(); ++y) {
    if (picture.format() == core::PixelFormat::Bits32) {
      const std::uint8_t* in = picture.row(y).data();
      for (std::size_t i = 0; i < row.size(); i += 3, in += 4) {
        row[i] = in[2];
        row[i + 1] = in[1];
        row[i + 2] = in[0];
      }
    } else {
      for (int x = 0; x < picture.width(); ++x) {
        const core::Bgra c = picture.pixel(x, y);
        row[3 * static_cast<std::size_t>(x)] = c.red;
        row[3 * static_cast<std::size_t>(x) + 1] = c.green;
        row[3 * static_cast<std::size_t>(x) + 2] = c.blue;
      }
    }
    if (!guarded(error, writeRow, info, row.data())) return std::nullopt;
  }
  if (!guarded(error, finishCompress, info, nullptr) || destination.failed) return std::nullopt;
  return out;
}

std::optional<core::ByteBuffer> encodeSlotPng(const core::IconSet& board, core::SlotId id) {
  const core::Bitmap& p = *board.slot(id).picture;
  if (core::hasOwnAlpha(p) || !core::maskSourceOf(board, id)) return core::encodeShownPng(p);
  // The picture at its own size (the 16x12 slots' are shorter than their controls), the alpha
  // that of its mask.
  core::Bitmap masked(p.width(), p.height(), core::PixelFormat::Bits32);
  masked.draw(core::pictureWithMaskAlpha(board, id), 0, 0);
  return core::encodeShownPng(masked);
}

}  // namespace vexilo::formats
