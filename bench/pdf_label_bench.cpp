// The PDF label printer's figures: a mailing list of 300,000 labels sent
// through the printer channel to the PDF label printer on a 30-up sheet
// (5160) and a file of its own, as KORVAN_LPT1=pdf:FILE makes it, beside
// the same list to a plain file printer; the same for 1,000 labels, whose
// peak memory must match the long list's.
// Each contender runs in a child of its own, so its peak memory is its own.
//
//   korvan_pdf_label_bench [LABELS]     (300000 when not given)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_labels.h"
#include "pdf/glabels_catalogue.h"
#include "console/printer_channel.h"
#include "host/lpt1_printer.h"
#include "host/pdf_printer_device.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Sends the list, one label at a time, as mailing-list printing does.
bool SendList(PrinterDevice& device, int labels) {
  PrinterChannel channel(device);
  channel.BeginRun();
  for (int n = 0; n < labels; ++n) {
    channel.SendLines(kLabels[static_cast<std::size_t>(n) % kLabelKinds], 1);
  }
  channel.EndRun();
  channel.Close();
  return true;
}

int PrintToPdf(const fs::path& file, int labels) {
  // The printer of KORVAN_LPT1=pdf:FILE with KORVAN_LABELS=5160.
  PdfPrinterDevice device({PdfPrinterTarget::Kind::kFile, file.string()}, ParseStockSetting("5160", InstalledCatalogue).setting);
  try {
    SendList(device, labels);
  } catch (...) {
    return 1;
  }
  return device.LastFileName() == file.string() ? 0 : 1;
}

int PrintToFile(const fs::path& file, int labels) {
  Lpt1Printer printer(file.string());
  try {
    SendList(printer, labels);
  } catch (...) {
    return 1;
  }
  printer.Close();
  return 0;
}

struct Figure {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  std::uintmax_t bytes = 0;
  bool ok = false;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

Figure Measure(int (*print)(const fs::path&, int), const fs::path& file, int labels) {
  std::error_code ignored;
  fs::remove(file, ignored);
  Figure figure;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return figure;
  if (child == 0) _exit(print(file, labels));
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return figure;
  figure.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figure.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  figure.peakKb = usage.ru_maxrss;
  figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  figure.bytes = fs::file_size(file, ignored);
  return figure;
}

void Row(const char* name, int labels, const Figure& f) {
  std::printf("%-28s %8d %9.2f %9.2f %12.1f %10ld  %s\n", name, labels, f.wall, f.cpu,
              static_cast<double>(f.bytes) / (1024.0 * 1024.0), f.peakKb, f.ok ? "ok" : "FAILED");
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  using namespace korvan;
  const int labels = argc > 1 ? std::atoi(argv[1]) : 300000;
  const int shortList = 1000;
  const fs::path dir = fs::temp_directory_path() / ("korvan-pdf-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("%-28s %8s %9s %9s %12s %10s\n", "printer", "labels", "wall s", "cpu s", "output MiB", "peak KiB");
  const Figure pdf = Measure(PrintToPdf, dir / "labels.pdf", labels);
  Row("pdf:FILE, 5160 (30-up)", labels, pdf);
  const Figure plain = Measure(PrintToFile, dir / "labels.prn", labels);
  Row("plain file", labels, plain);
  const Figure pdfShort = Measure(PrintToPdf, dir / "short.pdf", shortList);
  Row("pdf:FILE, 5160 (30-up)", shortList, pdfShort);
  const Figure plainShort = Measure(PrintToFile, dir / "short.prn", shortList);
  Row("plain file", shortList, plainShort);
  std::printf("PDF beside plain file: %.1f x the time, %.1f x the bytes; peak memory %ld KiB for %d labels, %ld KiB for %d\n",
              plain.wall > 0 ? pdf.wall / plain.wall : 0.0,
              plain.bytes > 0 ? static_cast<double>(pdf.bytes) / static_cast<double>(plain.bytes) : 0.0, pdf.peakKb,
              labels, pdfShort.peakKb, shortList);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return pdf.ok && plain.ok && pdfShort.ok && plainShort.ok ? 0 : 1;
}
