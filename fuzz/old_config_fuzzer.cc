// brevconv on a BREVLIN.CFG holding anything: a text of the earlier layout
// must leave the old file, byte for byte, as BREVLIN.OLD and the record of
// what the text says as BREVLIN.CFG (the names the programs give new files
// are in lower case); what it refuses as not that layout must be left as it
// is, with nothing made beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/converter.h"
#include "convert/progress_console.h"
#include "fuzz/sandbox.h"
#include "stats/config_record.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::freopen("/dev/null", "w", stdout)) fuzzing::Finding("cannot silence standard output");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Sandbox& sandbox = Sandbox::Get();
  sandbox.Clear();
  sandbox.Write("bbs/brevlin.cfg", text);
  const std::filesystem::path bbs = sandbox.Root() / "bbs";
  std::filesystem::current_path(bbs);
  std::string refusal;
  {
    platform::ScopedEnv env(sandbox.Env());
    convert::PlainConsole console;
    refusal = convert::ConvertConfiguration(console);
  }
  std::filesystem::current_path(sandbox.Root());

  if (!refusal.empty()) {
    // What is not the old layout is left as it is, and nothing is made.
    if (ReadFile(bbs / "brevlin.cfg") != text) Finding("a refused BREVLIN.CFG was changed");
    if (std::filesystem::exists(bbs / "brevlin.old")) Finding("a refusal made BREVLIN.OLD");
    if (std::filesystem::exists(bbs / "brevlin.new")) Finding("a refusal left BREVLIN.NEW");
    return 0;
  }
  const auto record = stats::EncodeConfigRecord(convert::ConvertOldText(text));
  if (ReadFile(bbs / "brevlin.old") != text) Finding("BREVLIN.OLD is not the old file");
  if (ReadFile(bbs / "brevlin.cfg") != std::string(record.begin(), record.end())) {
    Finding("BREVLIN.CFG is not the record the old text gives");
  }
  return 0;
}
