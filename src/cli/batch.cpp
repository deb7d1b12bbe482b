/*
 * Expands the inputs into batch items and converts each one through runConversion on a pool of
 * threads. batchItems walks folder inputs, gives every item an output folder under OUTDIR and a
 * name that no other item of that folder takes. runBatch orders the items by file size and points
 * each item's outputs at OUTDIR paths built from that name and batchSuffix. It skips items whose
 * outputs are all newer than the input, unless --force is given, and stores each status, report
 * and message list in a results vector indexed by item. A mutex guards the shared error stream and
 * the done counter; the summary and the optional JSON-lines report come after every worker has
 * finished.
 */
#include "cli/batch.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include "cli/convert.h"
#include "core/parallel.h"
#include "formats/icon_bundle.h"

namespace vexilo::cli {

namespace fs = std::filesystem;

namespace {

// A directory counts as a folder of inputs only when it is neither a .iconset folder (extension
// compared case-insensitively) nor a layered icon bundle; a failing is_directory counts as not a
// folder.
bool isFolderInput(const fs::path& path) {
  std::error_code ec;
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return fs::is_directory(path, ec) && extension != ".iconset" && !formats::isIconBundle(path);
}

// The files under a folder (and .iconset folders and layered icon bundles, not entered), sorted,
// relative to it.
std::vector<fs::path> walk(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Plain subfolders are entered but not listed themselves; only icon folders and regular files
    // become entries.
    if (it->is_directory(ec) && !isFolderInput(path)) {  // an icon folder: one input, not entered
      it.disable_recursion_pending();
      found.push_back(fs::relative(path, folder, ec));
    } else if (it->is_regular_file(ec)) {
      found.push_back(fs::relative(path, folder, ec));
    }
  }
  // The directory iterator's order is unspecified, so sorting makes the items come in name order
  // on every system.
  std::sort(found.begin(), found.end());
  return found;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  // A comma goes before every item but the first.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
  return out + "]";
}

// One per item, written only by the worker handling that index, so filling it needs no lock.
struct Result {
  int status = 0;
  bool skipped = false;
  ConversionReport report;
  std::vector<std::string> messages;
};

// Whether there are outputs and every one exists and is newer than the input (then the input
// is skipped).
bool upToDate(const fs::path& input, const std::vector<fs::path>& outputs) {
  // Without outputs an item is never up to date, so it is always run.
  if (outputs.empty()) return false;
  std::error_code ec;
  const auto since = fs::last_write_time(input, ec);
  if (ec) return false;
  return std::all_of(outputs.begin(), outputs.end(), [&](const fs::path& out) {
    std::error_code e;
    const auto at = fs::last_write_time(out, e);
    // Only a strictly newer output counts: one that is missing, unreadable or stamped at the same
    // time as the input makes the item run again.
    return !e && at > since;
  });
}

}  // namespace

std::vector<BatchItem> batchItems(const std::vector<std::string>& inputs) {
  std::vector<BatchItem> items;
  for (const std::string& input : inputs) {
    // A relative path that stays below the current folder is kept under OUTDIR, so that a
    // folder converted whole and its files handed out one by one land in the same places.
    const fs::path given = fs::path(input).lexically_normal();
    // The check runs after lexically_normal, so "a/../../x.ico" becomes "../x.ico" and is not
    // kept. For example, "icons/a.ico" gives the folder "icons", while "/tmp/a.ico" and "../a.ico"
    // give OUTDIR itself.
    const bool kept = given.is_relative() && !given.empty() && *given.begin() != "..";
    if (!isFolderInput(input)) {
      // The name is left empty here and chosen below, once every item is known.
      items.push_back({input, kept ? given.parent_path() : fs::path(), {}});
      continue;
    }
    // An input of "." gives an empty base, so the walked files sit directly under OUTDIR and are
    // not prefixed with "./".
    const fs::path base = kept && given != "." ? given : fs::path();
    for (const fs::path& relative : walk(input))
      items.push_back({fs::path(input) / relative, (base / relative).parent_path(), {}});
  }
  // Named after the file without its extension, or whole where another file of its folder has
  // that stem (a.icns, a.ico): found on disk, not among the inputs, so the name is the same
  // however the inputs are split between calls. Names that still meet (the same file name
  // given from two folders) are numbered in order.
  std::map<fs::path, std::map<std::string, int>> stemsIn;
  // Each folder is listed once and cached; every entry's stem is counted, subfolders included. An
  // unreadable folder counts 0, so the plain stem is used.
  const auto stemCount = [&](const fs::path& file) {
    // A bare file name is looked up in the current folder.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    auto [at, fresh] = stemsIn.try_emplace(folder);
    std::error_code ec;
    if (fresh)
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++at->second[it->path().stem().string()];
    return at->second[file.stem().string()];
  };
  std::map<fs::path, int> used;
  for (BatchItem& item : items) {
    // For example, a.icns and a.ico in one folder both count 2 and are named "a.icns" and "a.ico",
    // while a lone a.ico is named "a".
    item.name = stemCount(item.input) > 1 ? item.input.filename().string() : item.input.stem().string();
    // Names are counted per output folder: two inputs named a.ico from different absolute folders
    // both land in OUTDIR, as "a" and "a~2".
    const int n = ++used[item.dir / item.name];
    if (n > 1) item.name += "~" + std::to_string(n);
  }
  return items;
}

// With a slot, a dash and the slot's name come before the row's own suffix; without one, only the
// row's suffix is used.
std::string batchSuffix(const Output& output) {
  const std::string slot = output.slot ? "-" + std::string(core::slotName(*output.slot)) : "";
  return slot + std::string(output.format->batchSuffix);
}

// args.batchDir must be set, since it is dereferenced without a check.
int runBatch(const Arguments& args, std::ostream& err, bool terminal) {
  const std::vector<BatchItem> items = batchItems(args.inputs);
  const fs::path outDir = *args.batchDir;
  const bool french = args.language == core::Language::French;
  std::vector<Result> results(items.size());
  std::mutex lock;  // over `err` and `done`
  std::size_t done = 0;
  const auto progress = [&] {
    if (!terminal) return;
    constexpr std::size_t kWidth = 30;
    // filled = done * 30 / total, so 7 of 20 done draws 10 '#'; with no items the bar is full,
    // which avoids a division by zero.
    const std::size_t filled = items.empty() ? kWidth : done * kWidth / items.size();
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/"
        << items.size() << std::flush;
  };

  // With more inputs than workers, each input takes one core; the largest go first, so that no
  // long one is left running alone at the end.
  const unsigned jobs = args.jobs ? args.jobs : core::hardwareThreads();
  // Example: 3 items with 8 jobs leaves each conversion all hardware threads; 20 items with 8 jobs
  // caps each at one.
  const unsigned inner = items.size() > jobs ? 1 : core::hardwareThreads();
  std::vector<std::size_t> order(items.size());
  std::vector<std::uintmax_t> sizes(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::error_code ec;
    // Folders and files whose size cannot be read count 0 and so run last.
    sizes[i] = fs::is_regular_file(items[i].input, ec) ? fs::file_size(items[i].input, ec) : 0;
    order[i] = i;
  }
  // stable_sort keeps the given order among equal sizes; results stay indexed by the original
  // position, so the report keeps the input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  core::parallelFor(items.size(), jobs, [&](std::size_t k) {
    const std::size_t i = order[k];
    const BatchItem& item = items[i];
    const core::ThreadCap cap(inner);
    // Every worker edits its own copy of the arguments, so the shared args is only read.
    Arguments single = args;
    single.batchDir.reset();
    single.reportPath.reset();
    single.inputs = {item.input.string()};
    std::vector<fs::path> outputs;
    for (Output& output : single.outputs) {
      // Every output's path is replaced by OUTDIR/dir/name+suffix, whatever path the command line
      // gave.
      outputs.push_back(outDir / item.dir / (item.name + batchSuffix(output)));
      output.path = outputs.back().string();
    }
    Result& result = results[i];
    std::ostringstream listing, messages;
    // A skipped item still lists the outputs it would write, so the report names them; the file
    // count below leaves them out.
    if (!args.force && upToDate(item.input, outputs)) {
      result.skipped = true;
      for (const fs::path& out : outputs) result.report.written.push_back(out.string());
    } else {
      std::error_code ec;
      // A failure to create the folder is ignored here; it shows up when runConversion cannot
      // write the outputs.
      fs::create_directories(outDir / item.dir, ec);
      // The listing stream is never read, so --list and --list-groups output of each item is
      // dropped in a batch.
      result.status = runConversion(single, listing, messages, &result.report);
    }
    std::istringstream lines(messages.str());
    for (std::string line; std::getline(lines, line);) result.messages.push_back(line);

    // The lock is held until the end of the worker's body, progress bar included.
    const std::lock_guard<std::mutex> guard(lock);
    ++done;
    // "\r\033[K" clears the bar's line before anything is printed over it.
    if (terminal) err << "\r\033[K";
    // On a terminal, an item without messages only moves the bar; otherwise every item gets its
    // own line.
    if (!result.messages.empty() || !terminal) {
      const char* verdict = result.skipped ? (french ? "à jour, sauté" : "up to date, skipped")
                            : result.status == kExitOk ? "ok"
                            : (french ? "état de sortie " : "exit status ");
      err << "[" << done << "/" << items.size() << "] " << item.input.string() << ": " << verdict
          << (result.skipped || result.status == kExitOk ? "" : std::to_string(result.status)) << '\n';
      for (const std::string& line : result.messages) err << "  " << line << '\n';
    }
    progress();
  });
  if (terminal) err << "\r\033[K";

  int worst = kExitOk;
  std::size_t skipped = 0, failed = 0, files = 0;
  for (const Result& r : results) {
    // The numerically largest status wins.
    worst = std::max(worst, r.status);
    skipped += r.skipped;
    // Skipped items keep status 0, so they are never counted as failed.
    failed += r.status != kExitOk;
    files += r.skipped ? 0 : r.report.written.size();
  }
  if (args.reportPath) {
    // One JSON object per line, in input order, not in the order the items finished.
    std::ofstream report(*args.reportPath, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Result& r = results[i];
      report << "{\"input\":" << jsonString(items[i].input.string()) << ",\"status\":" << r.status
             << ",\"skipped\":" << (r.skipped ? "true" : "false") << ",\"slots\":" << r.report.slotsFilled
             << ",\"outputs\":" << jsonList(r.report.written) << ",\"messages\":" << jsonList(r.messages) << "}\n";
    }
    // A report that fails to flush raises the exit status to at least kExitOutput.
    if (!report.flush()) {
      err << "vexilo-convert: " << *args.reportPath << (french ? " : le rapport n'a pas été écrit.\n" : ": the report was not written.\n");
      worst = std::max(worst, kExitOutput);
    }
  }
  // Converted is what is neither skipped nor failed: total − skipped − failed.
  err << "vexilo-convert: " << items.size() << (french ? " entrées, " : " inputs, ") << items.size() - skipped - failed
      << (french ? " converties, " : " converted, ") << skipped << (french ? " à jour, " : " up to date, ") << failed
      << (french ? " en échec ; " : " with problems; ") << files << (french ? " fichiers écrits dans " : " files written in ")
      << outDir.string() << '\n';
  return worst;
}

}  // namespace vexilo::cli
