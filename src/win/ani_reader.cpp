#include "win/ani_reader.h"

#include <cstring>

#include "win/ico_reader.h"

namespace vexilo::win {

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kAniHeaderBytes = 36;
// More steps than any cursor shows: a count beyond it is damage, not an allocation.
constexpr std::uint32_t kMaxSteps = 4096;

bool is(core::Bytes id, const char* name) { return id.size() == 4 && std::memcmp(id.data(), name, 4) == 0; }

// A list of n little-endian words from a chunk's data; none (damage) when the data are shorter.
bool readWords(core::Bytes data, std::uint32_t n, std::vector<std::uint32_t>& out) {
  core::ByteReader in(data);
  out.clear();
  for (std::uint32_t i = 0; i < n && in.remaining() >= 4; ++i) out.push_back(in.le32());
  return out.size() == n;
}

}  // namespace

bool isAnimatedCursor(core::Bytes bytes) {
  return bytes.size() >= 12 && is(bytes.first(4), "RIFF") && is(bytes.subspan(8, 4), "ACON");
}

AnimatedCursor readAnimatedCursor(core::Bytes bytes) {
  AnimatedCursor cursor;
  if (!isAnimatedCursor(bytes)) return cursor;
  // The RIFF size counts from the form type on; a file shorter than it says was cut.
  const std::uint64_t riffEnd = 8 + std::uint64_t{core::readLE32(bytes.data() + 4)};
  if (riffEnd > bytes.size()) cursor.damaged = true;
  core::ByteReader in(bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(riffEnd, bytes.size()))), 12);
  std::uint32_t steps = 0;
  bool header = false;
  std::vector<std::uint32_t> rates, sequence;
  while (in.remaining() >= kChunkHeaderBytes) {
    const core::Bytes id = in.bytes(4);
    const std::uint32_t size = in.le32();
    const core::Bytes data = in.bytes(size);
    if (!in.ok()) {
      cursor.damaged = true;
      break;
    }
    if (size % 2) in.skip(1);  // chunks are padded to an even length
    if (is(id, "anih")) {
      header = size >= kAniHeaderBytes;
      steps = header ? core::readLE32(data.data() + 8) : 0;
      if (!header || steps > kMaxSteps) {
        cursor.damaged = true;
        steps = 0;
      }
    } else if (is(id, "rate")) {
      if (!readWords(data, steps, rates)) cursor.damaged = true;
    } else if (is(id, "seq ")) {
      if (!readWords(data, steps, sequence)) cursor.damaged = true;
    } else if (is(id, "LIST") && size >= 4 && is(data.first(4), "fram")) {
      core::ByteReader list(data, 4);
      while (list.remaining() >= kChunkHeaderBytes) {
        const core::Bytes frameId = list.bytes(4);
        const core::Bytes frame = list.bytes(list.le32());
        if (!list.ok()) {
          cursor.damaged = true;
          break;
        }
        if (frame.size() % 2) list.skip(1);
        if (is(frameId, "icon")) cursor.frames.push_back(frame);
      }
    }
  }
  if (!header) cursor.damaged = true;
  // Without a sequence the frames are shown in file order; steps naming no frame are damage.
  if (sequence.empty())
    for (std::uint32_t i = 0; i < cursor.frames.size(); ++i) sequence.push_back(i);
  for (std::uint32_t index : sequence)
    if (index < cursor.frames.size()) cursor.sequence.push_back(index);
    else cursor.damaged = true;
  cursor.rates = std::move(rates);
  return cursor;
}

core::DecodedFamily decodeAnimatedCursor(core::Bytes bytes) {
  const AnimatedCursor cursor = readAnimatedCursor(bytes);
  core::DecodedFamily family;
  family.damaged = cursor.damaged;
  std::vector<bool> shown(cursor.frames.size(), false);
  for (std::size_t step = 0; step < cursor.sequence.size(); ++step) {
    const std::uint32_t index = cursor.sequence[step];
    if (shown[index]) continue;  // a frame shown again adds nothing
    shown[index] = true;
    core::DecodedFamily frame = decodeIco(cursor.frames[index]);
    family.damaged = family.damaged || frame.damaged;
    // The first frame shown fills the board; the others go to the pasteboard only.
    if (step != 0)
      for (core::DecodedPicture& p : frame.pictures) p.slot.reset();
    family.append(std::move(frame));
  }
  return family;
}

}  // namespace vexilo::win
