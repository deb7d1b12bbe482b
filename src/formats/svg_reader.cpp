#include "formats/svg_reader.h"

#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/slots.h"
#include "core/string_table.h"

namespace vexilo::formats {

namespace {

constexpr std::size_t kSniffBytes = 4096;
// A drawing's width and height in pixels: above zero, at most this, and this far from square.
constexpr double kMaxSide = 1e6;
constexpr double kMaxAspect = 1000;

bool isGzip(core::Bytes bytes) { return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b; }

// The gzip stream inflated, at most `limit` bytes; `complete` says whether it ended within them.
std::string inflateGzip(core::Bytes bytes, std::size_t limit, bool& complete) {
  complete = false;
  std::string out;
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 0xffffffffu));
  std::array<char, 16384> chunk{};
  int status = Z_OK;
  while (status == Z_OK && out.size() <= limit) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = chunk.size();
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(chunk.data(), chunk.size() - z.avail_out);
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
  }
  inflateEnd(&z);
  complete = status == Z_STREAM_END && out.size() <= limit;
  if (out.size() > limit) out.resize(limit);
  return out;
}

bool startsWith(std::string_view text, std::size_t at, std::string_view what) {
  return text.compare(at, what.size(), what) == 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the first element of the text is <svg.
bool textStartsSvg(std::string_view text) {
  std::size_t i = startsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    std::string_view close;
    if (startsWith(text, i, "<?")) close = "?>";
    else if (startsWith(text, i, "<!--")) close = "-->";
    else if (startsWith(text, i, "<!DOCTYPE")) close = ">";
    else break;
    // A document type's internal subset, in brackets, holds declarations ending in ">".
    std::size_t from = i + 2;
    const std::size_t bracket = text.find_first_of("[>", from);
    if (close == ">" && bracket != std::string_view::npos && text[bracket] == '[') from = text.find(']', bracket);
    if (from == std::string_view::npos) return false;
    const std::size_t end = text.find(close, from);
    if (end == std::string_view::npos) return false;
    i = end + close.size();
  }
  return startsWith(text, i, "<svg") && i + 4 < text.size() &&
         (isSpace(text[i + 4]) || text[i + 4] == '>' || text[i + 4] == '/');
}

// Whether the reference at `at` stays inside the document: a fragment or a data: URI.
bool internalReference(std::string_view text, std::size_t at) {
  while (at < text.size() && (isSpace(text[at]) || text[at] == '"' || text[at] == '\'')) ++at;
  return startsWith(text, at, "#") || startsWith(text, at, "data:");
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a character reference could spell a reference: "&#117;rl(" is "url(" once parsed.
bool spellingReference(std::string_view text) {
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    const bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
    unsigned long code = 0;
    for (std::size_t i = at + 2 + hex; i < text.size() && code < 0x110000; ++i) {
      const int digit = digitValue(text[i]);
      if (digit < 0 || (!hex && digit > 9)) break;
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (code < 0x80 && (std::isalnum(static_cast<int>(code)) ||
                        std::string_view("#:/\\(@%").find(static_cast<char>(code)) != std::string_view::npos))
      return true;
  }
  return false;
}

// Entities as drawing programs declare them for namespaces: internal, their text free of markup
// and references, each used as a whole attribute value; their expansion bounded. No others.
bool entitiesSafe(std::string_view text) {
  std::size_t expanded = 0;
  for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos; at = text.find("<!ENTITY", at + 8)) {
    std::size_t i = at + 8;
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != '%') ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && isSpace(text[i])) ++i;
    if (name.empty() || i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view value = text.substr(i + 1, close - i - 1);
    if (value.find_first_of("&<%") != std::string_view::npos) return false;
    const std::string use = "&" + std::string(name) + ";";
    for (std::size_t u = text.find(use); u != std::string_view::npos; u = text.find(use, u + use.size())) {
      const std::size_t after = u + use.size();
      if (u == 0 || (text[u - 1] != '"' && text[u - 1] != '\'') || after >= text.size() || text[after] != text[u - 1])
        return false;
      if ((expanded += value.size()) > kMaxSvgBytes) return false;
    }
  }
  return true;
}

// Every href attribute and CSS url() refers inside the document; no @import, no CSS escape and
// no character reference that could hide one.
bool referencesSafe(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("@import") != std::string::npos || text.find('\\') != std::string_view::npos ||
      spellingReference(text) || !entitiesSafe(text))
    return false;
  for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4))
    if (!internalReference(text, at + 4)) return false;
  for (std::size_t at = text.find("href"); at != std::string_view::npos; at = text.find("href", at + 4)) {
    std::size_t after = at + 4;
    while (after < text.size() && isSpace(text[after])) ++after;
    if (after >= text.size() || text[after] != '=') continue;  // text that only says "href"
    if (!internalReference(text, after + 1)) return false;
  }
  return true;
}

// The nesting and the number of elements stay within the limits.
bool structureBounded(std::string_view text) {
  int depth = 0;
  int elements = 0;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    std::string_view close = ">";
    if (startsWith(text, i, "<!--")) close = "-->";
    else if (startsWith(text, i, "<![CDATA[")) close = "]]>";
    else if (startsWith(text, i, "<?")) close = "?>";
    const bool element = close == ">" && i + 1 < text.size() && text[i + 1] != '!';
    // The end of the markup; quotes in an element's attributes may hold ">".
    std::size_t end = i + 1;
    if (element) {
      char quote = 0;
      for (; end < text.size(); ++end) {
        if (quote) {
          if (text[end] == quote) quote = 0;
        } else if (text[end] == '"' || text[end] == '\'') {
          quote = text[end];
        } else if (text[end] == '>') {
          break;
        }
      }
    } else {
      end = text.find(close, i + 1);
    }
    if (end == std::string_view::npos || end >= text.size()) return false;
    if (element) {
      if (text[i + 1] == '/') {
        --depth;
      } else if (text[end - 1] != '/') {
        if (++depth > kMaxSvgDepth) return false;
      }
      if (text[i + 1] != '/' && ++elements > kMaxSvgElements) return false;
    }
    i = end + close.size();
  }
  return true;
}

// librsvg, and the cairo and GLib calls made with it, are loaded when the first drawing is read:
// they bring some forty libraries whose loading would take longer than converting a small icon
// file, in every run, most of which never read a drawing.
#define VEXILO_SVG_CALLS(X)                                                                        \
  X(rsvg_handle_new_from_data) X(rsvg_handle_set_dpi) X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_get_intrinsic_dimensions) X(rsvg_handle_render_document) X(g_object_unref)         \
  X(g_error_free) X(cairo_image_surface_create) X(cairo_create) X(cairo_translate) X(cairo_scale)  \
  X(cairo_destroy) X(cairo_surface_flush) X(cairo_surface_status) X(cairo_image_surface_get_data)  \
  X(cairo_image_surface_get_stride) X(cairo_surface_destroy)

struct SvgLibrary {
#define VEXILO_SVG_POINTER(name) decltype(&::name) name = nullptr;
  VEXILO_SVG_CALLS(VEXILO_SVG_POINTER)
#undef VEXILO_SVG_POINTER
  bool loaded = false;
};

// The calls, found once; `loaded` is false when the library or one of them is missing.
const SvgLibrary& svgLibrary() {
  static const SvgLibrary library = [] {
    SvgLibrary found;
    void* handle = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return found;
    bool all = true;
#define VEXILO_SVG_FIND(name)                                              \
  found.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  all = all && found.name;
    VEXILO_SVG_CALLS(VEXILO_SVG_FIND)
#undef VEXILO_SVG_FIND
    found.loaded = all;
    return found;
  }();
  return library;
}

}  // namespace

struct SvgDrawing::Handle {
  Handle(RsvgHandle* h, std::string text) : rsvg(h), document(std::move(text)) {}
  ~Handle() { svgLibrary().g_object_unref(rsvg); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  RsvgHandle* rsvg;
  std::string document;
};

const std::string& SvgDrawing::document() const { return handle_->document; }

bool looksLikeSvg(core::Bytes bytes) {
  if (isGzip(bytes)) {
    bool complete = false;
    return textStartsSvg(inflateGzip(bytes, kSniffBytes, complete));
  }
  const auto head = bytes.first(std::min(bytes.size(), kSniffBytes));
  return textStartsSvg(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
}

bool hasSvgExtension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(path.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg" || extension == ".svgz";
}

std::optional<SvgDrawing> SvgDrawing::load(core::Bytes bytes) {
  std::string text;
  if (isGzip(bytes)) {
    bool complete = false;
    text = inflateGzip(bytes, kMaxSvgBytes, complete);
    if (!complete) return std::nullopt;
  } else {
    if (bytes.size() > kMaxSvgBytes) return std::nullopt;
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (!textStartsSvg(text) || !referencesSafe(text) || !structureBounded(text)) return std::nullopt;

  const SvgLibrary& svg = svgLibrary();
  if (!svg.loaded) return std::nullopt;
  // No base file: librsvg then resolves no reference to another file or a URL.
  GError* error = nullptr;
  RsvgHandle* rsvg =
      svg.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (error) svg.g_error_free(error);
  if (!rsvg) return std::nullopt;
  SvgDrawing drawing;
  drawing.handle_ = std::make_shared<Handle>(rsvg, std::move(text));
  svg.rsvg_handle_set_dpi(rsvg, 96);

  double width = 0, height = 0;
  if (!svg.rsvg_handle_get_intrinsic_size_in_pixels(rsvg, &width, &height)) {
    // Width and height in percentages, or absent: the view box gives the proportions.
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle box{};
    svg.rsvg_handle_get_intrinsic_dimensions(rsvg, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
    if (!hasViewBox) return std::nullopt;
    width = box.width;
    height = box.height;
  }
  const auto sane = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxSide; };
  if (!sane(width) || !sane(height) || std::max(width, height) / std::min(width, height) > kMaxAspect)
    return std::nullopt;
  drawing.width_ = width;
  drawing.height_ = height;
  return drawing;
}

core::Bitmap SvgDrawing::render(int side) {
  const double scale = side / std::max(width_, height_);
  return renderPlaced(side, (side - width_ * scale) / 2, (side - height_ * scale) / 2, scale);
}

core::Bitmap SvgDrawing::renderPlaced(int side, double left, double top, double scale) {
  if (!handle_ || side < 1 || side > 4096) return {};
  const double pixels = static_cast<double>(side) * side;
  const auto budget = std::chrono::duration<double>(kSvgRenderBudget);
  if (std::chrono::duration<double>(spent_).count() + secondsPerPixel_ * pixels > budget.count()) return {};

  const SvgLibrary& svg = svgLibrary();
  const auto start = std::chrono::steady_clock::now();
  cairo_surface_t* surface = svg.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = svg.cairo_create(surface);
  svg.cairo_translate(cr, left, top);
  svg.cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0, 0, width_, height_};
  GError* error = nullptr;
  const bool drawn = svg.rsvg_handle_render_document(handle_->rsvg, cr, &viewport, &error);
  if (error) svg.g_error_free(error);
  svg.cairo_destroy(cr);
  svg.cairo_surface_flush(surface);

  core::Bitmap picture;
  if (drawn && svg.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    picture = core::Bitmap(side, side, core::PixelFormat::Bits32);
    const unsigned char* data = svg.cairo_image_surface_get_data(surface);
    const int stride = svg.cairo_image_surface_get_stride(surface);
    for (int y = 0; y < side; ++y) {
      // Cairo's pixels are native 32-bit words of premultiplied alpha, red, green, blue.
      const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      auto out = picture.row(y);
      for (int x = 0; x < side; ++x) {
        const std::uint32_t p = in[x];
        const unsigned a = p >> 24;
        const auto straight = [a](unsigned c) {
          return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
        };
        const std::size_t o = static_cast<std::size_t>(x) * 4;
        out[o] = straight(p & 0xff);
        out[o + 1] = straight((p >> 8) & 0xff);
        out[o + 2] = straight((p >> 16) & 0xff);
        out[o + 3] = static_cast<std::uint8_t>(a);
      }
    }
  }
  svg.cairo_surface_destroy(surface);

  const auto took = std::chrono::steady_clock::now() - start;
  spent_ += took;
  // The last rendering foretells the next: a first one also pays for librsvg's start.
  secondsPerPixel_ = std::chrono::duration<double>(took).count() / pixels;
  if (spent_ > kSvgRenderBudget) return {};
  return picture;
}

core::DecodedFamily decodeSvg(core::Bytes bytes, std::string_view path) {
  core::DecodedFamily family;
  std::optional<SvgDrawing> drawing = SvgDrawing::load(bytes);
  // Smallest first, so that the time a large size would take is foreseen from the small ones.
  std::vector<std::pair<core::SlotId, core::Bitmap>> made;
  for (auto id = core::kSquareColourSlots.rbegin(); drawing && id != core::kSquareColourSlots.rend(); ++id) {
    core::Bitmap picture = drawing->render(core::controlSize(*id).width);
    if (picture.empty()) drawing.reset();
    made.emplace_back(*id, std::move(picture));
  }
  if (!drawing) {
    family.say(core::msg::kUnsupportedFile, std::string(path));
    return family;
  }
  // The mini icon: the top twelve rows of the 16-pixel rendering.
  const core::SlotInfo& mini = core::slotInfo(core::SlotId::ic12);
  core::Bitmap rows(mini.control.width, mini.iconHeight, core::PixelFormat::Bits32);
  rows.draw(made.front().second, 0, 0);
  made.emplace_back(core::SlotId::ic12, std::move(rows));
  for (auto& [id, picture] : made) family.offerToGap(id, std::move(picture));
  return family;
}

}  // namespace vexilo::formats
