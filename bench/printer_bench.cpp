// Printing 32767 copies of a five-line label, as PrintCopies sends them (one
// batch of six lines a copy, all of them one print run): the channel's own
// cost against a device that keeps nothing, the channel into a file and into
// `|cat > FILE`, beside cat copying the same bytes from file to file. Prints
// the figures and the count of writes handed to the device.

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/counting_printer.h"
#include "console/printer_channel.h"
#include "host/printers/lpt1_printer.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 32767;

const std::array<Text, 6> kLabel = {"Mr. Ambrose Q. Hollingsworth", "Hollingsworth & Daughters Ltd.",
                                    "1234 North Meridian Street, Apt 5", "Indianapolis, IN 46204",
                                    "U.S.A.", ""};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, long long bytes, double seconds, long long writes) {
  std::printf("%-34s %9lld bytes %8.1f ms %9.1f MB/s", what, bytes, seconds * 1000, static_cast<double>(bytes) / seconds / 1e6);
  if (writes >= 0) std::printf(" %7lld writes", writes);
  std::printf("\n");
}

// Sends the copies through a channel over `device` in one run; the seconds
// include its end, so a command's own work is counted until it has ended.
double PrintCopies(PrinterDevice& device) {
  const auto start = std::chrono::steady_clock::now();
  PrinterChannel channel(device);
  channel.BeginRun();
  for (int n = 1; n <= kCopies; ++n) channel.SendLines(kLabel);
  channel.EndRun();
  channel.Close();
  return SecondsSince(start);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Run() {
  std::string pattern = (fs::temp_directory_path() / "korvan-printer-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;

  std::string oneCopy;
  for (const Text& line : kLabel) oneCopy += line + "\r\n";
  std::string expected;
  for (int n = 0; n < kCopies; ++n) expected += oneCopy;
  std::printf("%d copies of a %zu-byte label\n", kCopies, oneCopy.size());

  CountingPrinter nothing(nullptr);
  const double inMemory = PrintCopies(nothing);
  Report("channel, device keeping nothing", nothing.bytes, inMemory, nothing.writes);

  const fs::path toFile = dir / "file.prn";
  Lpt1Printer filePrinter(toFile.string());
  CountingPrinter countedFile(&filePrinter);
  const double intoFile = PrintCopies(countedFile);
  Report("channel to a file", countedFile.bytes, intoFile, countedFile.writes);

  const fs::path toCommand = dir / "command.prn";
  Lpt1Printer commandPrinter("|cat > '" + toCommand.string() + "'");
  CountingPrinter countedCommand(&commandPrinter);
  const double intoCommand = PrintCopies(countedCommand);
  Report("channel to |cat > FILE", countedCommand.bytes, intoCommand, countedCommand.writes);

  const fs::path source = dir / "source.prn";
  const fs::path copy = dir / "copy.prn";
  std::ofstream(source, std::ios::binary) << expected;
  const std::string command = "cat '" + source.string() + "' > '" + copy.string() + "'";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  Report("cat FILE > FILE (with sh start)", static_cast<long long>(expected.size()), SecondsSince(start), -1);

  const bool same = FileText(toFile) == expected && FileText(toCommand) == expected && FileText(copy) == expected;
  std::printf("every output holds the same %zu bytes: %s\n", expected.size(), same ? "yes" : "NO");
  fs::remove_all(dir);
  return same && status == 0 ? 0 : 1;
}

}  // namespace
}  // namespace korvan

int main() { return korvan::Run(); }
