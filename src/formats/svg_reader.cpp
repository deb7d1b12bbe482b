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

// Entities as drawing programs declare them for namespaces: internal, their text free of markup
// and references, each used as a whole attribute value; their expansion bounded. No others.
SvgRefusal entitiesRefusal(std::string_view text) {
  std::size_t expanded = 0;
  for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos; at = text.find("<!ENTITY", at + 8)) {
    std::size_t i = at + 8;
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != '%') ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && isSpace(text[i])) ++i;
    if (name.empty() || i >= text.size() || (text[i] != '"' && text[i] != '\'')) return SvgRefusal::Malformed;
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string_view::npos) return SvgRefusal::Malformed;
    const std::string_view value = text.substr(i + 1, close - i - 1);
    if (value.find_first_of("&<%") != std::string_view::npos) return SvgRefusal::Malformed;
    const std::string use = "&" + std::string(name) + ";";
    for (std::size_t u = text.find(use); u != std::string_view::npos; u = text.find(use, u + use.size())) {
      const std::size_t after = u + use.size();
      if (u == 0 || (text[u - 1] != '"' && text[u - 1] != '\'') || after >= text.size() || text[after] != text[u - 1])
        return SvgRefusal::Malformed;
      if ((expanded += value.size()) > kMaxSvgBytes) return SvgRefusal::TooLarge;
    }
  }
  return SvgRefusal::None;
}

// What refers outside the document taken out: a link's value (href, xlink:href) emptied, a CSS
// url() made "none", an @import rule removed. Each is named in `dropped`.
std::string withoutOutsideReferences(std::string_view text, std::vector<std::string>& dropped) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Cut {
    std::size_t from, to;
    std::string_view with;
  };
  std::vector<Cut> cuts;
  // A part inside one taken out already (a url() of an @import) is not named again.
  const auto drop = [&](std::size_t from, std::size_t to, std::string_view with, std::string_view named) {
    if (std::any_of(cuts.begin(), cuts.end(), [&](const Cut& c) { return from >= c.from && from < c.to; })) return;
    cuts.push_back({from, to, with});
    dropped.emplace_back(named.substr(0, 120));
  };
  for (std::size_t at = lower.find("@import"); at != std::string::npos; at = lower.find("@import", at + 7)) {
    const std::size_t end = std::min(text.find(';', at), text.find('<', at));
    const std::size_t to = end == std::string_view::npos ? text.size() : text[end] == ';' ? end + 1 : end;
    drop(at, to, {}, text.substr(at, to - at));
  }
  for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
    const std::size_t close = text.find(')', at + 4);
    if (close == std::string_view::npos) break;
    if (!internalReference(text, at + 4)) drop(at, close + 1, "none", text.substr(at, close + 1 - at));
  }
  for (std::size_t at = lower.find("href"); at != std::string::npos; at = lower.find("href", at + 4)) {
    std::size_t i = at + 4;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;  // text that only says "href"
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string_view::npos) break;
    if (!internalReference(text, i + 1)) drop(i + 1, close, {}, text.substr(i + 1, close - i - 1));
  }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.from < b.from; });
  std::string out;
  std::size_t done = 0;
  for (const Cut& cut : cuts) {
    if (cut.from < done) continue;  // overlaps the one before (a link whose value holds a url())
    out.append(text.substr(done, cut.from - done)).append(cut.with);
    done = cut.to;
  }
  return out.append(text.substr(done));
}

// Whether the nesting and the number of elements stay within the limits, and every markup ends.
SvgRefusal structureRefusal(std::string_view text) {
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
    if (end == std::string_view::npos || end >= text.size()) return SvgRefusal::Malformed;
    if (element) {
      if (text[i + 1] == '/') {
        --depth;
      } else if (text[end - 1] != '/') {
        if (++depth > kMaxSvgDepth) return SvgRefusal::TooDeep;
      }
      if (text[i + 1] != '/' && ++elements > kMaxSvgElements) return SvgRefusal::TooManyElements;
    }
    i = end + close.size();
  }
  return SvgRefusal::None;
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

std::optional<SvgDrawing> SvgDrawing::load(core::Bytes bytes) { return open(bytes).drawing; }

SvgLoad SvgDrawing::open(core::Bytes bytes) {
  const auto refuse = [](SvgRefusal why) {
    SvgLoad refused;
    refused.refusal = why;
    return refused;
  };
  std::vector<std::string> dropped;
  std::string text;
  if (isGzip(bytes)) {
    bool complete = false;
    text = inflateGzip(bytes, kMaxSvgBytes, complete);
    if (!complete) return refuse(text.size() >= kMaxSvgBytes ? SvgRefusal::TooLarge : SvgRefusal::Malformed);
  } else {
    if (bytes.size() > kMaxSvgBytes) return refuse(SvgRefusal::TooLarge);
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (!textStartsSvg(text)) return refuse(SvgRefusal::NotSvg);
  for (const SvgRefusal why : {structureRefusal(text), entitiesRefusal(text)})
    if (why != SvgRefusal::None) return refuse(why);
  text = withoutOutsideReferences(text, dropped);

  const SvgLibrary& svg = svgLibrary();
  if (!svg.loaded) return refuse(SvgRefusal::Malformed);
  // No base file: librsvg then resolves no reference to another file or a URL.
  GError* error = nullptr;
  RsvgHandle* rsvg =
      svg.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (error) svg.g_error_free(error);
  if (!rsvg) return refuse(SvgRefusal::Malformed);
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
    if (!hasViewBox) return refuse(SvgRefusal::BadSize);
    width = box.width;
    height = box.height;
  }
  const auto sane = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxSide; };
  if (!sane(width) || !sane(height) || std::max(width, height) / std::min(width, height) > kMaxAspect)
    return refuse(SvgRefusal::BadSize);
  drawing.width_ = width;
  drawing.height_ = height;
  return {std::move(drawing), SvgRefusal::None, std::move(dropped)};
}

int svgRefusalMessage(SvgRefusal refusal) {
  switch (refusal) {
    case SvgRefusal::NotSvg: return core::msg::kSvgNotSvg;
    case SvgRefusal::TooLarge: return core::msg::kSvgTooLarge;
    case SvgRefusal::TooDeep: return core::msg::kSvgTooDeep;
    case SvgRefusal::TooManyElements: return core::msg::kSvgTooManyElements;
    case SvgRefusal::BadSize: return core::msg::kSvgBadSize;
    case SvgRefusal::TooSlow: return core::msg::kSvgTooSlow;
    case SvgRefusal::Malformed:
    case SvgRefusal::None: break;
  }
  return core::msg::kSvgMalformed;
}

core::Bitmap SvgDrawing::render(int side) {
  const double scale = side / std::max(width_, height_);
  return renderPlaced(side, (side - width_ * scale) / 2, (side - height_ * scale) / 2, scale);
}

core::Bitmap SvgDrawing::renderPlaced(int side, double left, double top, double scale) {
  if (!handle_ || side < 1 || side > 4096) return {};
  const double pixels = static_cast<double>(side) * side;
  const auto budget = std::chrono::duration<double>(kSvgRenderBudget);
  outOfTime_ = std::chrono::duration<double>(spent_).count() + secondsPerPixel_ * pixels > budget.count();
  if (outOfTime_) return {};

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
  outOfTime_ = spent_ > kSvgRenderBudget;
  if (outOfTime_) return {};
  return picture;
}

core::DecodedFamily decodeSvg(core::Bytes bytes, std::string_view path) {
  core::DecodedFamily family;
  SvgLoad load = SvgDrawing::open(bytes);
  if (!load.drawing) {
    family.say(svgRefusalMessage(load.refusal), std::string(path));
    return family;
  }
  SvgDrawing& drawing = *load.drawing;
  // Smallest first, so that the time a large size would take is foreseen from the small ones;
  // once one size is not drawn, the larger ones are not tried.
  std::vector<std::pair<core::SlotId, core::Bitmap>> made;
  std::string missing;
  for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id) {
    const int side = core::controlSize(*id).width;
    core::Bitmap picture = missing.empty() ? drawing.render(side) : core::Bitmap{};
    if (picture.empty())
      missing += (missing.empty() ? "" : ", ") + std::to_string(side);
    else
      made.emplace_back(*id, std::move(picture));
  }
  if (made.empty()) {
    family.say(drawing.outOfTime() ? core::msg::kSvgTooSlow : core::msg::kSvgMalformed, std::string(path));
    return family;
  }
  // The mini icon: the top twelve rows of the 16-pixel rendering.
  const core::SlotInfo& mini = core::slotInfo(core::SlotId::ic12);
  core::Bitmap rows(mini.control.width, mini.iconHeight, core::PixelFormat::Bits32);
  rows.draw(made.front().second, 0, 0);
  made.emplace_back(core::SlotId::ic12, std::move(rows));
  for (auto& [id, picture] : made) family.offerToGap(id, std::move(picture));
  if (!load.dropped.empty()) {
    std::string names;
    for (const std::string& name : load.dropped) names += (names.empty() ? "" : ", ") + name;
    family.say(core::msg::kSvgReferencesLeftOut, std::string(path), names);
  }
  if (!missing.empty()) family.say(core::msg::kSvgSizesLeftOut, std::string(path), missing);
  return family;
}

}  // namespace vexilo::formats
