/*
 * Reads a whole regular file into a buffer, within a size limit. It also replaces a file's
 * contents by writing a uniquely named temporary file beside it, using an exclusive create, and
 * then renaming it over the target. uniqueTag supplies the temporary file's name part.
 * replaceFileContents tries another name when the create finds the name taken, and removes the
 * temporary file on any failure after it was created.
 */
#include "core/file_io.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

namespace vexilo::core {

namespace {

// A name part that another writer is unlikely to choose at the same moment: the clock, a count
// and an address (which differs between processes), mixed. The exclusive create that uses it
// tries again on the rare clash.
std::string uniqueTag() {
  // Shared by every call in the process; fetch_add gives each call a distinct count even when
  // threads call at once.
  static std::atomic<std::uint64_t> count{0};
  std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= (count.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&count);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  // Only the low 32 bits are kept, so the tag is at most ten decimal digits.
  return std::to_string((x ^ (x >> 31)) & 0xFFFFFFFFu);
}

}  // namespace

std::optional<ByteBuffer> readFileBytes(const std::filesystem::path& path,
                                        std::uintmax_t maxBytes) {
  std::error_code ec;
  // Checked before opening, so a folder, pipe or device is refused without blocking; an error
  // reading the status also yields nothing.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  // tellg at the end gives the size; a negative value means the stream failed.
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > maxBytes) return std::nullopt;
  in.seekg(0, std::ios::beg);
  ByteBuffer bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Shrinks to what was actually read, in case the file became shorter after its size was taken.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool replaceFileContents(const std::filesystem::path& path, Bytes bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::filesystem::path temp;
  std::FILE* file = nullptr;
  // Up to 20 names are tried: the "x" mode fails with EEXIST when the name is taken, which leads
  // to a new tag, while any other error gives up at once.
  for (int attempt = 0; attempt < 20 && !file; ++attempt) {
    temp = path;
    temp += ".vexilo-" + uniqueTag() + ".tmp";
#ifdef _WIN32
    file = _wfopen(temp.c_str(), L"wbx");
#else
    file = std::fopen(temp.c_str(), "wbx");
#endif
    if (!file && errno != EEXIST) return false;
  }
  if (!file) return false;
  // An empty buffer writes nothing and counts as success, so the target becomes an empty file.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a failed write, and a failed close also fails the whole write.
  ok = std::fclose(file) == 0 && ok;
  // rename replaces an existing target; when it fails, ec is set and the temporary file is removed
  // below.
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace vexilo::core
