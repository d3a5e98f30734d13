// Posting: one generator-style post (open, compose, save, close) into a base
// that already holds S messages, against plain appends of the same bytes and,
// for *.MSG, against listing the directory; and saving many messages in one
// open *.MSG area against creating the same files plainly and with the
// store's promises kept.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace bench {

namespace {

void PostInto(benchmark::State& state, Store store) {
  int size = static_cast<int>(state.range(0));
  // Every size gets a base of its own, so one run's posts do not grow another's,
  // nor the bases that are read.
  std::string id;
  if (!PrepareBase(state, store, size, BaseUse::kPosting, id)) return;
  int serial = 1000000;
  for (auto _ : state) {
    if (PostOneReport(id, serial++) != 0) {
      MarkBenchmarkFailed(state, "post failed");
      break;
    }
  }
  state.counters["base_messages"] = size;
}

// Plain appends of a report's bytes to one file: what posting costs at least.
void PlainAppend(benchmark::State& state) {
  std::string path = (ScratchRoot() / "plain-append.dat").string();
  std::string bytes(1650, 'x');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
    }
    close(fd);
  }
}

// Listing a *.MSG directory of S messages once: what opening such an area costs at least.
void ListDirectory(benchmark::State& state) {
  std::string id;
  if (!PrepareBase(state, Store::kMsgDir, static_cast<int>(state.range(0)), BaseUse::kPosting,
                   id)) {
    return;
  }
  std::string dir = id.substr(1);
  for (auto _ : state) {
    DIR* d = opendir(dir.c_str());
    int entries = 0;
    while (readdir(d) != nullptr) ++entries;
    closedir(d);
    benchmark::DoNotOptimize(entries);
  }
}

// A fresh empty *.MSG directory for each iteration of the saving benchmarks,
// made and removed outside the timing.
class FreshDirectory {
 public:
  FreshDirectory(benchmark::State& state, const char* name) : state_(state) {
    state_.PauseTiming();
    dir_ = ScratchRoot() / (std::string(name) + "-" + std::to_string(++made_));
    id_ = CreateEmptyBase(Store::kMsgDir, dir_);
    state_.ResumeTiming();
  }
  ~FreshDirectory() {
    state_.PauseTiming();
    std::filesystem::remove_all(dir_);
    state_.ResumeTiming();
  }
  const std::filesystem::path& Dir() const { return dir_; }
  const std::string& Id() const { return id_; }

 private:
  benchmark::State& state_;
  std::filesystem::path dir_;
  std::string id_;
  static inline int made_ = 0;
};

// Saving N reports in one open *.MSG area, from the empty directory on.
void SaveMany(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    FreshDirectory fresh(state, "save-msg");
    std::unique_ptr<msgbase::MessageArea> area;
    if (!msgbase::OpenAreaById(area, fresh.Id())) {
      MarkBenchmarkFailed(state, "open failed");
      return;
    }
    for (int i = 0; i < count; ++i) {
      if (PostReport(*area, i) != 0) {
        MarkBenchmarkFailed(state, "save failed");
        return;
      }
    }
    msgbase::CloseAreaById(area);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

// The bytes of one report as the *.MSG store saves it.
std::string SavedReportBytes() {
  const std::filesystem::path dir = ScratchRoot() / "one-report";
  const std::string id = CreateEmptyBase(Store::kMsgDir, dir);
  if (PostOneReport(id, 1) != 0) return {};
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".msg") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return {};
}

// Where the saved files go: the fresh directory of the repetition, by its
// path and held open.
struct SaveDirectory {
  std::string path;
  int handle;
};

enum class Created { kYes, kFailed, kUnsupported };

// N files of a report's bytes written into a fresh directory each
// repetition, each by `create`.
template <typename Create>
void CreateMany(benchmark::State& state, const char* dirName, Create create) {
  const int count = static_cast<int>(state.range(0));
  const std::string bytes = SavedReportBytes();
  if (bytes.empty()) {
    MarkBenchmarkFailed(state, "no message to copy");
    return;
  }
  for (auto _ : state) {
    FreshDirectory fresh(state, dirName);
    const SaveDirectory dir{fresh.Dir().string(),
                            open(fresh.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    Created created = dir.handle >= 0 ? Created::kYes : Created::kFailed;
    for (int i = 1; i <= count && created == Created::kYes; ++i) {
      created = create(dir, std::to_string(i), bytes);
    }
    if (dir.handle >= 0) close(dir.handle);
    if (created == Created::kUnsupported) {
      state.SkipWithError("no unnamed files linked through their descriptor here");
      return;
    }
    if (created == Created::kFailed) {
      MarkBenchmarkFailed(state, std::string("cannot write the files of ") + dirName);
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

bool WriteAll(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The files written with open(O_CREAT|O_EXCL), write and close: what saving
// them costs at least.
void PlainCreateMany(benchmark::State& state) {
  CreateMany(state, "plain-create",
             [](const SaveDirectory& dir, const std::string& number, const std::string& bytes) {
               const std::string name = dir.path + "/" + number + ".msg";
               const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
               const bool written = fd >= 0 && WriteAll(fd, bytes);
               if (fd >= 0) close(fd);
               return written ? Created::kYes : Created::kFailed;
             });
}

// The files written as a store must to keep its two promises, in plain
// system calls: each composed in an unnamed file (O_TMPFILE), so that a
// killed run leaves no half-written message; the DOS spelling 12.MSG looked
// up, so that no message of a DOS program gets a twin; and the file linked
// under its name, which never replaces one. What a sound save costs at least.
void GuardedCreateMany(benchmark::State& state) {
  CreateMany(state, "guarded-create",
             [](const SaveDirectory& dir, const std::string& number, const std::string& bytes) {
               const int fd = openat(dir.handle, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
               struct stat twin;
               const bool saved =
                   fd >= 0 && WriteAll(fd, bytes) &&
                   fstatat(dir.handle, (number + ".MSG").c_str(), &twin, AT_SYMLINK_NOFOLLOW) !=
                       0 &&
                   linkat(fd, "", dir.handle, (number + ".msg").c_str(), AT_EMPTY_PATH) == 0;
               const int error = errno;
               if (fd >= 0) close(fd);
               if (saved) return Created::kYes;
               // A file system without unnamed files, or a kernel that links
               // none through its descriptor without a privilege, has no such
               // floor: the first file tells.
               const bool unsupported = error == EOPNOTSUPP || error == EISDIR || error == ENOENT;
               return unsupported && number == "1" ? Created::kUnsupported : Created::kFailed;
             });
}

}  // namespace

void RegisterSavingBenchmarks(int count) {
  WithLeastOfRepetitions(benchmark::RegisterBenchmark("save/msg", SaveMany))
      ->Arg(count)
      ->Unit(benchmark::kMillisecond);
  WithLeastOfRepetitions(benchmark::RegisterBenchmark("baseline/plain_create_msg", PlainCreateMany))
      ->Arg(count)
      ->Unit(benchmark::kMillisecond);
  WithLeastOfRepetitions(
      benchmark::RegisterBenchmark("baseline/guarded_create_msg", GuardedCreateMany))
      ->Arg(count)
      ->Unit(benchmark::kMillisecond);
}

void RegisterPostingBenchmarks(const std::vector<int>& msgSizes, const std::vector<int>& jamSizes,
                               const std::vector<int>& squishSizes, int iterations) {
  auto add = [&](const char* name, Store store, const std::vector<int>& sizes) {
    auto* b = benchmark::RegisterBenchmark(name, PostInto, store);
    for (int s : sizes) b->Arg(s);
    b->Iterations(iterations)->Unit(benchmark::kMicrosecond);
  };
  add("post/msg", Store::kMsgDir, msgSizes);
  add("post/jam", Store::kJam, jamSizes);
  add("post/squish", Store::kSquish, squishSizes);
  benchmark::RegisterBenchmark("baseline/plain_append", PlainAppend)
      ->Iterations(iterations)
      ->Unit(benchmark::kMicrosecond);
  auto* list = benchmark::RegisterBenchmark("baseline/list_msg_dir", ListDirectory);
  for (int s : msgSizes) list->Arg(s);
  list->Iterations(iterations)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
