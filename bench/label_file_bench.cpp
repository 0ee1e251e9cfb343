// Writing and reading a mailing list of 100,000 labels through the file
// slot on the real file system, beside cat of the same file. Prints figures.

#include <sys/resource.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/file_channel.h"
#include "host/files/posix_file_system.h"

namespace {

constexpr int kLabels = 100000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "korvan-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  korvan::PosixFileSystem files(dir.string());
  korvan::FileChannel channel(files);
  const long startKilobytes = PeakKilobytes();

  const korvan::LabelRecord label = {"Ann Lee", "4 Elm Road", "Oakdale, OH 44000", "", "Attn: shipping, dock 2"};
  auto start = std::chrono::steady_clock::now();
  channel.OpenForWriting("bench", ".lpi");
  for (int n = 0; n < kLabels; ++n)
    for (const korvan::LabelLine& line : label) channel.WriteQuotedLine(line);
  channel.CloseChannel();
  const double writeSeconds = Seconds(std::chrono::steady_clock::now() - start);
  const auto bytes = fs::file_size(dir / "BENCH.LPI");

  start = std::chrono::steady_clock::now();
  channel.OpenForReading("bench", ".lpi");
  long labels = 0;
  std::size_t characters = 0;
  korvan::LabelRecord read;
  while (!channel.AtFileEnd()) {
    for (korvan::LabelLine& line : read) {
      line = channel.ReadField();
      characters += line.size();
    }
    ++labels;
  }
  channel.CloseChannel();
  const double readSeconds = Seconds(std::chrono::steady_clock::now() - start);

  const std::string cat = "cat '" + (dir / "BENCH.LPI").string() + "' > /dev/null";
  start = std::chrono::steady_clock::now();
  const int catStatus = std::system(cat.c_str());
  const double catSeconds = Seconds(std::chrono::steady_clock::now() - start);

  std::printf("mailing list: %d labels, %ju bytes\n", kLabels, static_cast<std::uintmax_t>(bytes));
  std::printf("write through FileChannel: %.3f s (%.0f lines/s, one host write a line)\n", writeSeconds,
              5.0 * kLabels / writeSeconds);
  std::printf("read through FileChannel:  %.3f s (%ld labels, %zu characters)\n", readSeconds, labels, characters);
  std::printf("cat of the same file:      %.3f s (status %d, includes starting the shell)\n", catSeconds, catStatus);
  std::printf("peak resident memory:      %ld KiB (%ld KiB before the run)\n", PeakKilobytes(), startKilobytes);
  fs::remove_all(dir);
  return labels == kLabels ? 0 : 1;
}
