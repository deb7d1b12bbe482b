// vexilo-thumbnailer -s SIZE INPUT OUTPUT: the picture of an icon file as a PNG file, for the
// desktop's thumbnail factory. Bounded whatever the input: 2 seconds and 256 MB; writes the
// output whole or not at all (a temporary file beside it, renamed).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "codecs/jpeg2000_codec.h"
#include "codecs/png_codec.h"
#include "core/messages.h"
#include "core/parallel.h"
#include "core/string_table.h"
#include "thumbnailer/thumbnail.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VEXILO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VEXILO_SANITIZED 1
#endif
#endif

namespace {

using vexilo::core::Language;

constexpr unsigned kSeconds = 2;
[[maybe_unused]] constexpr rlim_t kMemory = rlim_t(256) << 20;

// What the alarm's handler needs, made before it can ring.
char temporary[4096];
volatile sig_atomic_t temporaryMade = 0;
std::string timedOut;

extern "C" void onAlarm(int) {
  if (temporaryMade) unlink(temporary);
  [[maybe_unused]] const auto n = write(STDERR_FILENO, timedOut.data(), timedOut.size());
  _exit(3);
}

Language language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return std::strncmp(value, "fr", 2) == 0 ? Language::French : Language::English;
  return Language::English;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The PNG written beside `output` and renamed to it; whether it was.
bool writeAtomically(const std::string& output, const vexilo::core::ByteBuffer& png) {
  const std::string pattern = output + ".XXXXXX";
  if (pattern.size() >= sizeof temporary) return false;
  std::memcpy(temporary, pattern.c_str(), pattern.size() + 1);
  sigset_t alarm, previous;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarm, &previous);  // no file made that the handler does not know of
  const int fd = mkstemp(temporary);
  temporaryMade = fd >= 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) return false;
  fchmod(fd, 0644);
  const bool written = writeAll(fd, png.data(), png.size()) && close(fd) == 0;
  if (written && rename(temporary, output.c_str()) == 0) return true;
  if (!written) close(fd);
  unlink(temporary);
  return false;
}

// A message box's text on one line of standard error.
void say(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::fprintf(stderr, "vexilo-thumbnailer: %s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Language lang = language();
  timedOut = vexilo::core::loadLocalString(vexilo::core::msg::kThumbnailTimedOut, lang) + "\n";
  signal(SIGALRM, onAlarm);
  alarm(kSeconds);
#ifndef VEXILO_SANITIZED
  const rlimit memory{kMemory, kMemory};
  setrlimit(RLIMIT_AS, &memory);
#endif
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);  // one heap: each arena would reserve 64 MB of the address space
#endif
  vexilo::core::ThreadCap oneThread(1);  // the file manager runs several thumbnailers at once

  int size = 0;
  std::string files[2];
  int named = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(vexilo::core::loadLocalString(vexilo::core::msg::kThumbnailerUsage, lang).c_str(), stdout);
      return 0;
    }
    if (arg == "-s" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
      usage = usage || error != std::errc() || end != value.data() + value.size() || size < 1 || size > 4096;
    } else if (named < 2 && !arg.starts_with("-")) {
      files[named++] = std::string(arg);
    } else {
      usage = true;
    }
  }
  if (usage || named != 2 || size == 0) {
    std::fputs(vexilo::core::loadLocalString(vexilo::core::msg::kThumbnailerUsage, lang).c_str(), stderr);
    return 2;
  }

  // JPEG 2000 pictures decoded at no more than about twice the size, Lanczos reducing the rest.
  vexilo::core::setJpeg2000MinimumSide(2 * size);
  const auto made = vexilo::thumbnailer::thumbnail(files[0], size);
  if (const auto* why = std::get_if<vexilo::core::DecodedMessage>(&made)) {
    say(vexilo::core::messageText(why->id, lang, why->argument, why->second));
    return 1;
  }
  const auto png = vexilo::core::encodeShownPng(std::get<vexilo::core::Bitmap>(made));
  if (!png || !writeAtomically(files[1], *png)) {
    say(vexilo::core::messageText(vexilo::core::msg::kFileNotOpened, lang, files[1]));
    return 1;
  }
  return 0;
}
