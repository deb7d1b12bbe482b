/*
 * Recognises the Macintosh envelopes that carry icon data and unpacks them into one DecodedFamily.
 * The resource fork goes to decodeResourceFork, and a data fork beginning "icns" goes to
 * decodeIcns. A part that reaches past the file's end is cut to what is there and marks the family
 * damaged. A file holding neither kind of fork gets the no-resources message.
 */
#include "mac/envelopes.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/messages.h"
#include "mac/icns.h"
#include "mac/resource_fork.h"

namespace vexilo::mac {

bool isAppleSingle(FileStart head) {
  return head[0] == 0x00 && head[1] == 0x05 && head[2] == 0x16 && head[3] == 0x00;
}

bool isAppleDouble(FileStart head) {
  return head[0] == 0x00 && head[1] == 0x05 && head[2] == 0x16 && head[3] == 0x07;
}

// Every test must pass. The first byte is zero, the name is 1 to 63 non-zero bytes followed by a
// zero, and type and creator are all zero or all non-zero. Byte 82 is zero, and the lengths at 83
// and 87 are not both zero.
bool isMacBinary(FileStart head, std::uint64_t fileLength) {
  if (head[0] != 0) return false;
  const int nameLength = head[1];
  if (nameLength < 1 || nameLength > 63) return false;
  if (std::any_of(head.begin() + 2, head.begin() + 2 + nameLength, [](std::uint8_t b) { return b == 0; }))
    return false;
  if (head[2 + nameLength] != 0) return false;
  const auto typeCreator = head.subspan(65, 8);
  const auto zeros = std::count(typeCreator.begin(), typeCreator.end(), std::uint8_t{0});
  if (zeros != 0 && zeros != 8) return false;
  if (head[82] != 0) return false;
  core::ByteReader lengths(head, 83);
  const std::uint32_t dataLength = lengths.be32();
  const std::uint32_t resourceLength = lengths.be32();
  if (dataLength == 0 && resourceLength == 0) return false;
  if (fileLength > 0) {
    // The sum is taken in 32 bits and read as signed, so a total of 2^31 or more, or one that
    // wraps, is refused; a fileLength of 0 skips this test.
    const auto sum = static_cast<std::int32_t>(dataLength + resourceLength);
    if (sum < 0 || static_cast<std::uint64_t>(sum) > fileLength) return false;
  }
  return true;
}

namespace {

// The bytes [offset, offset + length) as far as they lie inside the file; a part the file
// does not hold whole marks the family damaged.
core::Bytes clampedPart(core::Bytes file, std::uint64_t offset, std::uint64_t length,
                        core::DecodedFamily& family) {
  if (!core::bytesAt(file, offset, length)) family.damaged = true;
  core::ByteReader part(file, offset);
  return part.bytes(std::min<std::uint64_t>(length, part.remaining()));
}


}  // namespace

bool readIcnsDataFork(core::DecodedFamily& family, core::Bytes data) {
  if (data.size() < 4 || !std::equal(data.begin(), data.begin() + 4, "icns")) return false;
  family.append(decodeIcns(data));
  return true;
}

core::DecodedFamily decodeMacBinary(core::Bytes file, std::string_view path) {
  core::DecodedFamily family;
  core::ByteReader header(file, 83);
  const std::uint32_t dataLength = header.be32();
  const std::uint32_t resourceLength = header.be32();
  // A file that cannot reach byte 128 is damaged and nothing more is read from it.
  family.damaged = !header.seek(128);  // no whole header
  if (family.damaged) return family;
  if (resourceLength != 0) {
    // The resource fork follows the data fork rounded up to a multiple of 128: a 300-byte data
    // fork pads to 384, so the resource fork starts at 512.
    const std::uint64_t paddedData = (std::uint64_t{dataLength} + 127) / 128 * 128;
    family.append(decodeResourceFork(clampedPart(file, 128 + paddedData, resourceLength, family)));
  }
  if (dataLength != 0) {
    if (!readIcnsDataFork(family, clampedPart(file, 128, dataLength, family)) && resourceLength == 0)
      family.say(core::msg::kNoResources, std::string(path));
  }
  return family;
}

core::DecodedFamily decodeAppleEntries(core::Bytes file, std::string_view path) {
  core::DecodedFamily family;
  // The descriptors are read from the first 512 bytes only: at most 40 of them.
  const core::Bytes head = file.first(std::min<std::size_t>(file.size(), 512));
  core::ByteReader descriptors(head, 24);
  const unsigned entries = descriptors.be16();
  if (!descriptors.ok()) {
    family.damaged = true;
    return family;
  }
  std::uint32_t lastForkLength = 0;
  bool icnsData = false;
  for (unsigned i = 0; i < entries; ++i) {
    core::ByteReader descriptor(descriptors.bytes(12));
    if (!descriptors.ok()) {
      // When the 512 bytes are only the start of a longer file, running out is the reading limit
      // rather than damage, and the flag stays as it was.
      family.damaged = head.size() < file.size() ? family.damaged : true;  // a cut descriptor list
      break;
    }
    // Id 2 is the resource fork, id 1 the data fork (read when it is an icns file); ids 5 and
    // 6 are icon entries in another layout.
    const std::uint32_t id = descriptor.be32();
    const std::uint32_t offset = descriptor.be32();
    const std::uint32_t length = descriptor.be32();
    if (!core::bytesAt(file, offset, length)) family.damaged = true;  // whatever entry it is
    if (id == 1) {
      icnsData |= readIcnsDataFork(family, clampedPart(file, offset, length, family));
    } else if (id == 2) {
      // Only the last resource fork entry decides the message below: an empty one after a full one
      // still gives it unless an icns data fork was read.
      lastForkLength = length;
      family.append(decodeResourceFork(clampedPart(file, offset, length, family)));
    }
  }
  if (lastForkLength == 0 && !icnsData) family.say(core::msg::kNoResources, std::string(path));
  return family;
}

}  // namespace vexilo::mac
