/*
 * Runs independent decoders (Python with Pillow, and icns2png) through the shell and turns what
 * they print into RgbaImage values for tests to compare against. runPython hands each script a
 * file in a temporary folder as sys.argv[1], and pillowDump and decodeManyWithPillow parse the
 * "<width> <height>\n" header and RGBA bytes written there. decodeWithPillow answers from a
 * process-wide cache, which it fills for a file under the shared folder by decoding all
 * same-extension files beside it in one Python run. Other files start Python each time and are not
 * kept. icns2png's PNG output is read back through decodeWithPillow.
 */
#include "support/oracle.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "support/temp_dir.h"

namespace vexilo::test {

namespace {

// Runs a Python script quietly with PIL imported; sys.argv[1] is a file for its answer and the
// arguments follow. The answer, or nothing when the script failed.
std::optional<core::ByteBuffer> runPython(const std::string& script, const std::vector<std::string>& args) {
  // The folder and its answer file are removed when this returns, after readFile has copied the
  // answer out.
  TempDir dir;
  std::string command = "/usr/bin/python3 -c " +
                        shellQuote("import sys\nfrom PIL import Image, IcnsImagePlugin\n" + script) + " " +
                        shellQuote((dir / "answer").string());
  for (const auto& a : args) command += " " + shellQuote(a);
  // Any nonzero status, including -1 from runCommand, means no answer; readFile throws if the
  // script exits 0 without writing the file.
  if (runCommand(command + " >/dev/null 2>&1") != 0) return std::nullopt;
  return readFile(dir / "answer");
}

// Runs `open`, which makes `im`, and reads back the "<width> <height>\n" + RGBA dump.
std::optional<RgbaImage> pillowDump(const std::string& open, const std::vector<std::string>& args) {
  const auto bytes = runPython(open + "im.load(); im = im.convert('RGBA')\n"
                                      "open(sys.argv[1], 'wb').write(b'%d %d\\n' % im.size + im.tobytes())\n",
                               args);
  if (!bytes) return std::nullopt;
  const auto eol = std::find(bytes->begin(), bytes->end(), std::uint8_t{'\n'});
  if (eol == bytes->end()) return std::nullopt;
  RgbaImage image;
  std::istringstream(std::string(bytes->begin(), eol)) >> image.width >> image.height;
  image.rgba.assign(eol + 1, bytes->end());
  // A truncated dump is refused: a 16x16 picture needs exactly 16 * 16 * 4 = 1024 bytes after the
  // header.
  if (image.rgba.size() != std::size_t(image.width) * image.height * 4) return std::nullopt;
  return image;
}

}  // namespace

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s' and the shell passes the text through unchanged.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int runCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  // A shell that could not start, or a command ended by a signal, gives -1, which no real exit
  // status (0 to 255) can be.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool pillowAvailable() {
  // The script only creates its answer file. The function-local static runs it on the first call
  // and reuses the result.
  static const bool available = runPython("open(sys.argv[1], 'w')", {}).has_value();  // asked once
  return available;
}

bool icns2pngAvailable() { return std::filesystem::exists("/usr/bin/icns2png") && pillowAvailable(); }

// Pillow's decodes, kept: the corpus references are read by many tests, and starting Python for
// each of them took most of the suite's time.
static std::map<std::filesystem::path, std::optional<RgbaImage>>& pillowDecodes() {
  static std::map<std::filesystem::path, std::optional<RgbaImage>> decodes;
  return decodes;
}

void decodeManyWithPillow(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> args;
  for (const auto& f : files)
    if (!pillowDecodes().contains(f)) args.push_back(f.string());
  // When every file is already kept, no Python is started.
  if (args.empty()) return;
  // Each answer: "<width> <height>\n" and the RGBA bytes, or "- -\n" for a refused file.
  const auto answer = runPython("out = open(sys.argv[1], 'wb')\n"
                                "for name in sys.argv[2:]:\n"
                                "  try:\n"
                                "    im = Image.open(name); im.load(); im = im.convert('RGBA')\n"
                                "    out.write(b'%d %d\\n' % im.size + im.tobytes())\n"
                                "  except Exception:\n"
                                "    out.write(b'- -\\n')\n",
                                args);
  std::size_t at = 0;
  // Answers come in the order of args; `at` moves past each header and its pixel block so the next
  // name reads from there.
  for (const std::string& name : args) {
    std::optional<RgbaImage> image;
    // When the whole run failed, every name is stored as refused.
    const auto eol = answer ? std::find(answer->begin() + static_cast<std::ptrdiff_t>(at), answer->end(), std::uint8_t{'\n'})
                            : core::ByteBuffer::const_iterator{};
    if (answer && eol != answer->end()) {
      RgbaImage decoded;
      std::istringstream header(std::string(answer->begin() + static_cast<std::ptrdiff_t>(at), eol));
      at = static_cast<std::size_t>(eol - answer->begin()) + 1;
      // A refused file's "- -" line fails the number reads, leaving the image empty; `at` is
      // already past that line.
      if (header >> decoded.width >> decoded.height) {
        const std::size_t bytes = std::size_t(decoded.width) * decoded.height * 4;
        if (answer->size() - at >= bytes) {
          decoded.rgba.assign(answer->begin() + static_cast<std::ptrdiff_t>(at), answer->begin() + static_cast<std::ptrdiff_t>(at + bytes));
          image = std::move(decoded);
          at += bytes;
        }
      }
    }
    // Every requested name gets an entry, refused ones too, so it is not decoded again.
    pillowDecodes()[name] = std::move(image);
  }
}

std::optional<RgbaImage> decodeWithPillow(const std::filesystem::path& file) {
  // A shared file, which no test changes, is decoded with the files of its kind beside it: every
  // reference decode at once, or those of its folder.
  const std::filesystem::path references = sharedDir() / "corpus" / "expected";
  // Only a shared file not yet kept triggers the batch; the trailing "/" keeps a folder whose name
  // merely starts with the same text from matching.
  if (!pillowDecodes().contains(file) && file.string().starts_with(sharedDir().string() + "/")) {
    std::vector<std::filesystem::path> siblings;
    std::error_code error;
    const auto add = [&](const std::filesystem::directory_entry& e) {
      if (e.is_regular_file() && e.path().extension() == file.extension()) siblings.push_back(e.path());
    };
    // The references folder is walked recursively, other files only their own folder; with an
    // error code, a folder that cannot be opened yields no siblings instead of throwing.
    if (file.string().starts_with(references.string() + "/"))
      for (const auto& e : std::filesystem::recursive_directory_iterator(references, error)) add(e);
    else
      for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), error)) add(e);
    decodeManyWithPillow(siblings);
  }
  const auto kept = pillowDecodes().find(file);
  if (kept != pillowDecodes().end()) return kept->second;
  // Files outside the shared folder fall back to a single run whose result is not kept.
  return pillowDump("im = Image.open(sys.argv[2])\n", {file.string()});
}

std::optional<RgbaImage> decodeIcnsWithPillow(const std::filesystem::path& file, int size, int scale) {
  // The third value of the size tuple selects the scale: size 512 at scale 2 gives a 1024-pixel
  // picture.
  return pillowDump("im = IcnsImagePlugin.IcnsImageFile(sys.argv[2]); s = int(sys.argv[3])\n"
                    "im.size = (s, s, int(sys.argv[4]))\n",
                    {file.string(), std::to_string(size), std::to_string(scale)});
}

std::vector<int> pillowIcnsSizes(const std::filesystem::path& file) {
  // Only entries whose third value (the scale) is 1 are kept, sorted, and written as
  // space-separated widths.
  const auto answer = runPython("im = IcnsImagePlugin.IcnsImageFile(sys.argv[2])\nopen(sys.argv[1], 'w').write("
                                "' '.join(str(s[0]) for s in sorted(im.info['sizes']) if s[2] == 1))\n",
                                {file.string()});
  std::vector<int> sizes;
  // A failed script reads as empty text, so the list is empty.
  std::istringstream words(answer ? std::string(answer->begin(), answer->end()) : "");
  for (int size; words >> size;) sizes.push_back(size);
  return sizes;
}

std::map<std::string, RgbaImage> decodeIcnsWithIcns2png(const std::filesystem::path& file) {
  // icns2png names its output "<stem>_<w>x<h>x<depth>.png"; a fixed stem keeps that parseable.
  TempDir dir;
  const auto input = dir / "in.icns";
  std::filesystem::copy_file(file, input);
  // The exit status is ignored; whatever PNGs appear are read.
  runCommand("/usr/bin/icns2png -x -o " + shellQuote(dir.path().string()) + " " + shellQuote(input.string()) +
             " >/dev/null 2>&1");
  std::map<std::string, RgbaImage> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    // "in_32x32x32.png" (15 characters) keeps 15 - 3 - 4 = 8 characters from index 3, giving
    // "32x32x32".
    if (name.rfind("in_", 0) != 0 || entry.path().extension() != ".png") continue;
    // These PNGs lie outside the shared folder, so each is decoded by its own Python run.
    if (auto image = decodeWithPillow(entry.path())) pictures[name.substr(3, name.size() - 3 - 4)] = std::move(*image);
  }
  return pictures;
}

}  // namespace vexilo::test
