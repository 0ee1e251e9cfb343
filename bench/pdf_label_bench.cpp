// The PDF label printer's figures, in process, each contender in a child of
// its own so that its peak memory is its own:
//
// - 300,000 labels through the printer channel to the printer of pdf:FILE
//   on 5160 sheets: the ordinary list of the other benchmarks as printer
//   bytes under the label layout and under layout=form; labels of 0 to 5
//   short words a line, whose words seldom repeat; and labels of mixed
//   scripts given whole as Unicode lines (Latin with diacritics, Greek,
//   Cyrillic, Hebrew, Arabic, Devanagari, Chinese, Japanese), each made
//   from its number, so that few lines repeat. Each beside the same for
//   1,000 labels, so that the CPU of the long run over the short one is the
//   labels' own and the peak memories can be set side by side.
// - the 3,000-label sheet job.
// - the roll, one page a label: 100,000 and 300,000 labels, the memory
//   each page adds, and a million labels.
//
//   korvan_pdf_label_bench [LABELS]     (300000 when not given)
//   korvan_pdf_label_bench --one ordinary|short|mixed|roll LABELS
//       one print in this process, for heaptrack or perf

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_labels.h"
#include "console/printer_channel.h"
#include "host/printers/pdf_printer_device.h"
#include "pdf/glabels_catalogue.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

enum class List { kOrdinary, kShortWords, kMixedScripts };

// Pieces of names and places in each script, put together by a label's number.
struct ScriptPieces {
  std::array<const char*, 6> given, family, street;
  const char* town;
};
const ScriptPieces kScripts[] = {
    {{"Łukasz", "Małgorzata", "Jiří", "Ştefan", "Gülşen", "Nguyễn"},
     {"Żółw", "Wiśniewska", "Dvořák", "Țăranu", "Öztürk", "Thị Hương"},
     {"ul. Świętokrzyska", "Náměstí Míru", "Strada Brașov", "Bağdat Caddesi", "Phường Bến Nghé", "Łąkowa"},
     "Kraków"},
    {{"Δημήτρης", "Ελένη", "Γιώργος", "Μαρία", "Νίκος", "Σοφία"},
     {"Παπαδόπουλος", "Οικονόμου", "Νικολάου", "Γεωργίου", "Ιωάννου", "Κωνσταντίνου"},
     {"Οδός Ερμού", "Λεωφόρος Αλεξάνδρας", "Οδός Πατησίων", "Οδός Αθηνάς", "Οδός Σταδίου", "Οδός Αιόλου"},
     "Αθήνα"},
    {{"Дмитрий", "Анна", "Сергей", "Ольга", "Иван", "Наталья"},
     {"Иванов", "Петрова", "Смирнов", "Кузнецова", "Попов", "Соколова"},
     {"ул. Тверская", "пр. Мира", "ул. Арбат", "ул. Ленина", "Невский пр.", "ул. Гагарина"},
     "Москва"},
    {{"דוד", "שרה", "משה", "רחל", "יוסף", "מרים"},
     {"כהן", "לוי", "מזרחי", "פרץ", "ביטון", "אברהם"},
     {"רחוב הרצל", "רחוב בן יהודה", "שדרות רוטשילד", "רחוב יפו", "רחוב אלנבי", "רחוב דיזנגוף"},
     "תל אביב"},
    {{"محمد", "فاطمة", "أحمد", "مريم", "علي", "خديجة"},
     {"عبد الله", "الحسن", "إبراهيم", "يوسف", "خالد", "منصور"},
     {"شارع الملك فيصل", "شارع التحلية", "طريق الملك فهد", "شارع العليا", "شارع الأمير سلطان", "شارع الستين"},
     "الرياض"},
    {{"राजेश", "प्रिया", "अमित", "सुनीता", "विजय", "अनीता"},
     {"कुमार", "शर्मा", "वर्मा", "गुप्ता", "सिंह", "पटेल"},
     {"महात्मा गांधी मार्ग", "नेहरू नगर", "राजपथ", "चांदनी चौक", "लाजपत नगर", "कनॉट प्लेस"},
     "नई दिल्ली"},
    {{"小明", "秀英", "伟", "芳", "娜", "强"},
     {"王", "李", "张", "刘", "陈", "杨"},
     {"建国路", "长安街", "人民路", "解放路", "中山路", "和平路"},
     "北京市朝阳区"},
    {{"太郎", "花子", "健", "美咲", "翔", "陽菜"},
     {"山田", "佐藤", "鈴木", "高橋", "田中", "渡辺"},
     {"丸の内", "銀座", "新宿", "渋谷", "池袋", "六本木"},
     "東京都千代田区"},
};
constexpr int kScriptCount = static_cast<int>(std::size(kScripts));

UnicodeLabel MixedScriptLabel(int n) {
  const ScriptPieces& s = kScripts[n % kScriptCount];
  const int k = n / kScriptCount;
  return {std::string(s.given[static_cast<std::size_t>(k % 6)]) + " " + s.family[static_cast<std::size_t>(k / 6 % 6)],
          std::string(s.street[static_cast<std::size_t>(k / 36 % 6)]) + " " + std::to_string(1 + k % 997),
          std::string(s.town) + " " + std::to_string(10000 + k % 89999), "", ""};
}

// The printer of KORVAN_LPT1=pdf:FILE with KORVAN_LABELS=`labels`; the
// list sent as mailing-list printing sends it, one label a piece.
int PrintList(const fs::path& file, const char* labels, List list, int count) {
  PdfPrinterDevice device({PdfPrinterTarget::Kind::kFile, file.string()},
                          ParseStockSetting(labels, InstalledCatalogue).setting);
  try {
    PrinterChannel channel(device);
    channel.BeginRun();
    for (int n = 0; n < count; ++n) {
      channel.MarkPiece(n + 1);
      if (list == List::kMixedScripts) {
        channel.SendUnicodeLabel(MixedScriptLabel(n));
      } else {
        channel.SendLines(list == List::kOrdinary ? kLabels[static_cast<std::size_t>(n) % kLabelKinds]
                                                  : ShortWordLabel(static_cast<std::uint64_t>(n)),
                          1);
      }
    }
    channel.EndRun();
    channel.Close();
  } catch (...) {
    return 1;
  }
  // No line cut, no character without a font.
  return device.LastFileName() == file.string() && device.FailureNotes().empty() ? 0 : 1;
}

struct Figure {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  std::uintmax_t bytes = 0;
  bool ok = false;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

Figure Measure(const fs::path& file, const char* labels, List list, int count) {
  std::error_code ignored;
  fs::remove(file, ignored);
  Figure figure;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return figure;
  if (child == 0) _exit(PrintList(file, labels, list, count));
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return figure;
  figure.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figure.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  figure.peakKb = usage.ru_maxrss;
  figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  figure.bytes = fs::file_size(file, ignored);
  fs::remove(file, ignored);
  return figure;
}

// The least CPU of a few runs, and the largest peak memory.
Figure Best(const fs::path& file, const char* labels, List list, int count, int runs) {
  Figure best;
  best.cpu = 1e9;
  best.ok = true;
  for (int n = 0; n < runs; ++n) {
    const Figure f = Measure(file, labels, list, count);
    best.ok = best.ok && f.ok;
    if (f.cpu < best.cpu) {
      best.cpu = f.cpu;
      best.wall = f.wall;
      best.bytes = f.bytes;
    }
    best.peakKb = std::max(best.peakKb, f.peakKb);
  }
  return best;
}

void Row(const char* name, int labels, const Figure& f) {
  std::printf("%-44s %8d %8.2f %8.2f %10.1f %9ld  %s\n", name, labels, f.wall, f.cpu,
              static_cast<double>(f.bytes) / (1024.0 * 1024.0), f.peakKb, f.ok ? "ok" : "FAILED");
}

}  // namespace
}  // namespace korvan

int main(int argc, char** argv) {
  using namespace korvan;
  if (argc == 4 && std::string(argv[1]) == "--one") {
    const std::string kind = argv[2];
    const List list = kind == "short" ? List::kShortWords : kind == "mixed" ? List::kMixedScripts : List::kOrdinary;
    const fs::path file = fs::temp_directory_path() / ("korvan-pdf-bench-" + std::to_string(getpid()) + ".pdf");
    const int status = PrintList(file, kind == "roll" ? "roll" : "5160", list, std::atoi(argv[3]));
    std::error_code ignored;
    fs::remove(file, ignored);
    return status;
  }
  const int labels = argc > 1 ? std::atoi(argv[1]) : 300000;
  const int shortList = 1000;
  constexpr int kRuns = 3;
  const fs::path dir = fs::temp_directory_path() / ("korvan-pdf-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path pdf = dir / "labels.pdf";
  std::printf("%-44s %8s %8s %8s %10s %9s\n", "print", "labels", "wall s", "cpu s", "PDF MiB", "peak KiB");
  bool ok = true;
  struct Contender {
    const char* name;
    const char* labels;
    List list;
    Figure big, small;
  };
  Contender contenders[] = {
      {"5160, label layout, ordinary list (bytes)", "5160", List::kOrdinary, {}, {}},
      {"5160, layout=form, ordinary list (bytes)", "5160,layout=form", List::kOrdinary, {}, {}},
      {"5160, label layout, short words (bytes)", "5160", List::kShortWords, {}, {}},
      {"5160, label layout, mixed scripts (Unicode)", "5160", List::kMixedScripts, {}, {}},
  };
  for (Contender& c : contenders) {
    c.big = Best(pdf, c.labels, c.list, labels, kRuns);
    c.small = Best(pdf, c.labels, c.list, shortList, kRuns);
    Row(c.name, labels, c.big);
    Row(c.name, shortList, c.small);
    ok = ok && c.big.ok && c.small.ok;
  }
  const double form = contenders[1].big.cpu - contenders[1].small.cpu;
  for (const Contender& c : contenders) {
    const double cpu = c.big.cpu - c.small.cpu;
    std::printf("%-44s CPU over %d: %.2f s, %.2f x the form; %.1f us a label; peak %ld KiB (%d: %ld KiB)\n", c.name,
                shortList, cpu, form > 0 ? cpu / form : 0.0, cpu / (labels - shortList) * 1e6, c.big.peakKb, shortList,
                c.small.peakKb);
  }
  const Figure job = Best(pdf, "5160", List::kOrdinary, 3000, kRuns);
  Row("5160, label layout, the 3,000-label job", 3000, job);
  ok = ok && job.ok;

  // The roll: one page a label. What each page adds is the memory Cairo
  // keeps to the document's end.
  const Figure roll100 = Measure(pdf, "roll", List::kOrdinary, 100000);
  const Figure roll300 = Measure(pdf, "roll", List::kOrdinary, 300000);
  const Figure roll1m = Measure(pdf, "roll", List::kOrdinary, 1000000);
  Row("roll, label layout", 100000, roll100);
  Row("roll, label layout", 300000, roll300);
  Row("roll, label layout", 1000000, roll1m);
  ok = ok && roll100.ok && roll300.ok && roll1m.ok;
  std::printf("roll: %.1f bytes of memory a page (100,000 to 1,000,000 pages); a million labels %.1f MB\n",
              static_cast<double>(roll1m.peakKb - roll100.peakKb) * 1024.0 / 900000.0,
              static_cast<double>(roll1m.peakKb) * 1024.0 / 1e6);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok ? 0 : 1;
}
