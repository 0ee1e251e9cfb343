// korvan import when something fails, or another program is at the list:
// the list there, or its absence, is left exactly as it was, and nothing of
// the new one is left behind. The faults are made for real: a file-size
// limit, a second process holding the list's lock, a list made while the
// CSV is read, signals, the real binary under `ulimit -f`.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "files/file_channel.h"
#include "files/file_name.h"
#include "tests/convert/command_run.h"
#include "tests/support/real_files.h"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kOldList = ListBytes({{"Old Ann", "1 Elm Road", "Oakdale", "", ""}});

// A CSV whose list is some 30 bytes a row.
std::string Rows(int count) {
  std::string csv;
  for (int i = 1; i <= count; ++i) csv += "Ann Lee " + std::to_string(i) + "," + std::to_string(i) + " Elm Road,Oakdale\n";
  return csv;
}

// Standard input that gives `text` and, once it is read to its end, runs
// `atEnd` before it tells the end: another program acting while the import
// is under way.
class InputThenAct : public std::streambuf {
 public:
  InputThenAct(std::string text, std::function<void()> atEnd) : text_(std::move(text)), atEnd_(std::move(atEnd)) {}

 protected:
  int_type underflow() override {
    if (!given_) {
      given_ = true;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      if (!text_.empty()) return traits_type::to_int_type(text_[0]);
    }
    if (atEnd_) std::exchange(atEnd_, nullptr)();
    return traits_type::eof();
  }

 private:
  std::string text_;
  std::function<void()> atEnd_;
  bool given_ = false;
};

// Another run of the program writing the list through the file slot, as
// choice 2 writes it, in a process of its own: it writes its first line and
// holds the file until Finish(), which has it write a second and close.
class OtherRun {
 public:
  // `name` as typed, such as "smith" for SMITH.LPI.
  OtherRun(const fs::path& directory, const std::string& name) {
    if (pipe(ready_) != 0 || pipe(go_) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      int status = 0;
      try {
        PosixFileSystem files{directory.string()};
        FileChannel list(files);
        list.OpenForWriting(name, ".lpi");
        list.WriteQuotedLine("Bo Ek");
        if (write(ready_[1], "r", 1) != 1) _exit(3);
        char byte;
        if (read(go_[0], &byte, 1) != 1) _exit(3);
        list.WriteQuotedLine("PO Box 7");
        list.CloseChannel();
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    close(ready_[1]);
    close(go_[0]);
    char byte;
    started_ = read(ready_[0], &byte, 1) == 1;
  }
  ~OtherRun() { Finish(); }

  bool started() const { return started_; }
  // The exit status of the other run.
  int Finish() {
    if (pid_ <= 0) return status_;
    if (write(go_[1], "g", 1) != 1) status_ = -1;
    close(go_[1]);
    close(ready_[0]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (status_ == 0) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  static constexpr const char* kLines = "\"Bo Ek\"\r\n\"PO Box 7\"\r\n";

 private:
  int ready_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool started_ = false;
  int status_ = 0;
};

// True when a process could not take the lock of the file now: another
// open of the file has it.
bool LockedNow(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}

class ImportFailureTest : public ConvertTest {
 protected:
  // Every name in the directory, so that a temporary file left behind shows.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) names.insert(entry.path().filename().string());
    return names;
  }

  CommandRun ImportReading(std::streambuf& input, const std::vector<std::string>& arguments) {
    std::istream in(&input);
    std::ostringstream out, err;
    CommandRun run;
    run.status = ImportCommand(arguments, files, CommandStreams{in, out, err});
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

struct LimitCase {
  const char* name;
  bool listBefore;
  std::vector<std::string> options;
  unsigned long long limit;  // bytes a file may grow to
};

class AtTheFileSizeLimit : public ImportFailureTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(AtTheFileSizeLimit, LeavesTheListThereExactlyAsItWas) {
  const LimitCase& c = GetParam();
  if (c.listBefore) Put("SMITH.LPI", kOldList);
  const std::string csv = Put("in.csv", Rows(5000));  // a list of some 150 KB
  std::vector<std::string> arguments = {csv, "smith"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  CommandRun run;
  {
    FileSizeLimit limit;
    limit.Lower(c.limit);
    run = Import(arguments);
  }
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: SMITH.LPI: Disk full; nothing was changed\n");
  if (c.listBefore) {
    EXPECT_EQ(Bytes("SMITH.LPI"), kOldList);
    EXPECT_EQ(Names(), (std::set<std::string>{"SMITH.LPI", "in.csv"}));
  } else {
    EXPECT_EQ(Names(), std::set<std::string>{"in.csv"});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtTheFileSizeLimit,
                         ::testing::Values(LimitCase{"ReplacingAList", true, {"--replace"}, 4096},
                                           LimitCase{"ReplacingAListWithNoRoomAtAll", true, {"--replace"}, 0},
                                           LimitCase{"ReplacingAListPastTheFirstBlock", true, {"--replace"}, 100000},
                                           LimitCase{"ANewList", false, {}, 4096},
                                           LimitCase{"ANewListAskedToReplace", false, {"--replace"}, 4096}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImportFailureTest, AListAnotherRunIsWritingIsRefusedAndItsLinesKept) {
  Put("SMITH.LPI", kOldList);
  const std::string csv = Put("in.csv", Rows(3));
  OtherRun other(directory.path(), "smith");
  ASSERT_TRUE(other.started());
  const CommandRun run = Import({csv, "Smith", "--replace"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvan: import: SMITH.LPI is being written by another run of Korvan; nothing was changed\n");
  // The other run goes on writing the list under its name: no line of it
  // goes to a file that a rename took the name from.
  EXPECT_EQ(other.Finish(), 0);
  EXPECT_EQ(Bytes("SMITH.LPI"), OtherRun::kLines);
  EXPECT_EQ(Names(), (std::set<std::string>{"SMITH.LPI", "in.csv"}));
}

TEST_F(ImportFailureTest, TheListBeingReplacedStaysLockedWhileTheCsvIsRead) {
  Put("SMITH.LPI", kOldList);
  std::optional<bool> lockedMeanwhile;
  InputThenAct input(Rows(3), [&] { lockedMeanwhile = LockedNow(directory.path() / "SMITH.LPI"); });
  const CommandRun run = ImportReading(input, {"-", "smith", "--replace"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lockedMeanwhile, true);
  EXPECT_EQ(Bytes("SMITH.LPI").substr(0, 13), "\"Ann Lee 1\"\r\n");
  // Let go at the end: the next writer may take the new list.
  EXPECT_FALSE(LockedNow(directory.path() / "SMITH.LPI"));
}

struct MeanwhileCase {
  const char* name;
  std::string madeAs;  // the name of the list another program makes
  std::vector<std::string> options;  // --replace: the other program is a run writing it
  std::string err;
};

class AListMadeMeanwhile : public ImportFailureTest, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(AListMadeMeanwhile, IsNotReplaced) {
  const MeanwhileCase& c = GetParam();
  std::optional<OtherRun> other;
  InputThenAct input(Rows(3), [&] {
    if (c.options.empty()) {
      Put(c.madeAs, kOldList);
    } else {
      other.emplace(directory.path(), "smith");
      EXPECT_TRUE(other->started());
    }
  });
  std::vector<std::string> arguments = {"-", "smith"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const CommandRun run = ImportReading(input, arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, c.err);
  if (other) {
    EXPECT_EQ(other->Finish(), 0);
    EXPECT_EQ(Bytes(c.madeAs), OtherRun::kLines);
  } else {
    EXPECT_EQ(Bytes(c.madeAs), kOldList);
  }
  EXPECT_EQ(Names(), std::set<std::string>{c.madeAs});
}

const std::string kMadeMeanwhile =
    "korvan: import: SMITH.LPI was made by another program while the file was read; give --replace to replace it; "
    "nothing was changed\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AListMadeMeanwhile,
    ::testing::Values(MeanwhileCase{"UnderItsName", "SMITH.LPI", {}, kMadeMeanwhile},
                      MeanwhileCase{"UnderAnotherCaseOfItsName", "smith.lpi", {}, kMadeMeanwhile},
                      MeanwhileCase{"ByARunStillWritingIt", "SMITH.LPI", {"--replace"},
                                    "korvan: import: SMITH.LPI is being written by another run of Korvan; nothing was changed\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Something other than a regular file in the list's place is no list, and
// is refused as the file slot refuses it, with or without --replace.
struct NotAFileCase {
  const char* name;
  NonFile stand;
};

class NotARegularFileInItsPlace : public ImportFailureTest, public ::testing::WithParamInterface<NotAFileCase> {
 protected:
  void SetUp() override {
    other_ = MakeNonFile(GetParam().stand, directory.path() / "ODD.LPI");
    before_ = Names();
    alarm(20);  // a FIFO opened waiting would hold the test for ever
  }
  void TearDown() override {
    alarm(0);
    if (other_ >= 0) close(other_);
  }
  int other_ = -1;
  std::set<std::string> before_;
};

TEST_P(NotARegularFileInItsPlace, IsRefusedAndLeftAsItIs) {
  const fs::file_type type = fs::symlink_status(directory.path() / "ODD.LPI").type();
  const std::string csv = Put("in.csv", Rows(3));
  before_.insert("in.csv");
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--replace"}}) {
    std::vector<std::string> arguments = {csv, "odd"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandRun run = Import(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korvan: import: ODD.LPI: Path/File access error; nothing was changed\n");
    EXPECT_EQ(fs::symlink_status(directory.path() / "ODD.LPI").type(), type);
    EXPECT_EQ(Names(), before_);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, NotARegularFileInItsPlace,
                         ::testing::Values(NotAFileCase{"Fifo", NonFile::kFifo},
                                           NotAFileCase{"FifoWithAReader", NonFile::kFifoWithReader},
                                           NotAFileCase{"LinkToDevZero", NonFile::kLinkToDevZero},
                                           NotAFileCase{"Socket", NonFile::kSocket},
                                           NotAFileCase{"Directory", NonFile::kDirectory},
                                           NotAFileCase{"LinkToADirectory", NonFile::kLinkToDirectory}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImportFailureTest, AReplacedListKeepsItsPermissionsAndTheLinkToIt) {
  fs::create_directory(directory.path() / "shared");
  WriteBytes(directory.path() / "shared" / "smith.lpi", kOldList);
  fs::permissions(directory.path() / "shared" / "smith.lpi", fs::perms(0640));
  fs::create_symlink("shared/smith.lpi", directory.path() / "SMITH.LPI");
  const CommandRun run = Import({Put("in.csv", "New Ann\n"), "smith", "--replace"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // Written where the link points, as the file slot writes through it.
  EXPECT_TRUE(fs::is_symlink(directory.path() / "SMITH.LPI"));
  EXPECT_EQ(ReadBytes(directory.path() / "shared" / "smith.lpi"), ListBytes({{"New Ann", "", "", "", ""}}));
  EXPECT_EQ(fs::status(directory.path() / "shared" / "smith.lpi").permissions(), fs::perms(0640));
  std::set<std::string> shared;
  for (const auto& entry : fs::directory_iterator(directory.path() / "shared")) shared.insert(entry.path().filename());
  EXPECT_EQ(shared, std::set<std::string>{"smith.lpi"});
}

// The real binary in a process of its own, with what a shell may give it:
// a file-size limit, SIGPIPE ignored, standard input or output a pipe.
struct BinaryRun {
  std::vector<std::string> arguments = {};
  std::optional<unsigned long long> fileSizeLimit = std::nullopt;
  bool pipeIgnored = false;  // started with SIGPIPE ignored, as some parents leave it
  bool inputPipe = false;    // standard input a pipe kept open (else /dev/null)
  bool outputPipe = false;   // standard output a pipe (else a file)
  bool inputClosed = false;  // no standard input at all, as after <&-
};

class Binary {
 public:
  Binary(const BinaryRun& run, const fs::path& directory, const fs::path& outputs) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if ((run.inputPipe && pipe2(in, O_CLOEXEC) != 0) || (run.outputPipe && pipe2(out, O_CLOEXEC) != 0)) throw std::runtime_error("pipe failed");
    const std::string outPath = (outputs / "out").string(), errPath = (outputs / "err").string();
    std::vector<std::string> words = {KORVAN_BINARY};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      const int input = run.inputPipe ? in[0] : open("/dev/null", O_RDONLY);
      const int output = run.outputPipe ? out[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errors = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(input, STDIN_FILENO);
      if (run.inputClosed) close(STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(errors, STDERR_FILENO);
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(s, SIG_DFL);
      // A signal that dumps core leaves no core file among the list's.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      signal(SIGPIPE, run.pipeIgnored ? SIG_IGN : SIG_DFL);
      if (run.fileSizeLimit) {
        const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (run.inputPipe) {
      close(in[0]);
      input_ = in[1];
    }
    if (run.outputPipe) {
      close(out[1]);
      output_ = out[0];
    }
    errPath_ = errPath;
  }
  ~Binary() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    CloseOutput();
  }

  void Send(const std::string& bytes) {
    signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  std::string ReadSome(std::size_t bytes) {
    std::string got(bytes, '\0');
    const ssize_t n = read(output_, got.data(), got.size());
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return got;
  }
  void CloseOutput() {
    if (output_ >= 0) close(output_);
    output_ = -1;
  }
  void Signal(int signal) const { kill(pid_, signal); }

  // The exit status, 128 + N after signal N; nothing when it did not end
  // within the guard's minute (then killed).
  std::optional<int> Wait() {
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  std::string Errors() const { return ReadBytes(errPath_); }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string errPath_;
};

class RealBinaryTest : public ImportFailureTest {
 protected:
  // The names in the directory once the import is under way: its new list
  // is there beside the old one (within 20 s).
  std::set<std::string> NamesOnceBegun() const {
    std::set<std::string> names = Names();
    for (int i = 0; i < 2000 && names.size() < 2; ++i) {
      std::this_thread::sleep_for(10ms);
      names = Names();
    }
    return names;
  }

  TemporaryDirectory outputs;
};

TEST_F(RealBinaryTest, AFileSizeLimitIsADiskFullWithTheOldListKept) {
  Put("SMITH.LPI", kOldList);
  const std::string csv = Put("in.csv", Rows(5000));
  Binary korvan({.arguments = {"import", csv, "smith", "--replace"}, .fileSizeLimit = 4096}, directory.path(), outputs.path());
  EXPECT_EQ(korvan.Wait(), 2) << "128 + 25 is an end by SIGXFSZ";
  EXPECT_EQ(korvan.Errors(), "korvan: import: SMITH.LPI: Disk full; nothing was changed\n");
  EXPECT_EQ(Bytes("SMITH.LPI"), kOldList);
  EXPECT_EQ(Names(), (std::set<std::string>{"SMITH.LPI", "in.csv"}));
}

// The output holds the CSV up to the limit: a failure after writing,
// status 1, told once, by the export itself, with the system's reason.
TEST_F(RealBinaryTest, AnExportAtAFileSizeLimitIsToldNotKilled) {
  Put("SMITH.LPI", ListBytes(std::vector<LabelRecord>(5000, {"Ann Lee", "4 Elm Road", "Oakdale", "", ""})));
  Binary korvan({.arguments = {"export", "smith"}, .fileSizeLimit = 4096}, directory.path(), outputs.path());
  EXPECT_EQ(korvan.Wait(), 1) << "128 + 25 is an end by SIGXFSZ";
  EXPECT_EQ(korvan.Errors(),
            "korvan: export: standard output could not be written: File too large; the CSV there is not whole\n");
  EXPECT_EQ(fs::file_size(outputs.path() / "out"), 4096u);
}

TEST_F(RealBinaryTest, AnExportWhoseReaderStopsEndsQuietly) {
  // As `korvan export smith | head` ends it, also when started with SIGPIPE ignored.
  Put("SMITH.LPI", ListBytes(std::vector<LabelRecord>(20000, {"Ann Lee", "4 Elm Road", "Oakdale", "", ""})));
  for (const bool ignored : {false, true}) {
    Binary korvan({.arguments = {"export", "smith"}, .pipeIgnored = ignored, .outputPipe = true}, directory.path(),
                  outputs.path());
    EXPECT_EQ(korvan.ReadSome(10), "\"Ann Lee\",");
    korvan.CloseOutput();
    EXPECT_EQ(korvan.Wait(), 128 + SIGPIPE) << "pipe ignored at the start: " << ignored;
    EXPECT_EQ(korvan.Errors(), "");
  }
}

TEST_F(RealBinaryTest, AClosedStandardInputIsRefusedAndAnEmptyOneGivesAnEmptyList) {
  Binary closed({.arguments = {"import", "-", "smith"}, .inputClosed = true}, directory.path(), outputs.path());
  EXPECT_EQ(closed.Wait(), 2);
  EXPECT_EQ(closed.Errors(), "korvan: import: standard input is closed: give the file's name, or - with a file or a pipe on standard "
                             "input; nothing was changed\n");
  EXPECT_EQ(Names(), std::set<std::string>{});
  Binary empty({.arguments = {"import", "-", "smith"}}, directory.path(), outputs.path());
  EXPECT_EQ(empty.Wait(), 0);
  EXPECT_EQ(empty.Errors(), "korvan: import: standard input holds nothing to make labels of: SMITH.LPI is written with no labels\n");
  EXPECT_EQ(Bytes("SMITH.LPI"), "");
}

// While the file is read, the new list is a hidden file beside the old one:
// the menu's listing does not show it, no name typed reaches it, and the
// old list is read as it was.
TEST_F(RealBinaryTest, TheNewListIsHiddenWhileTheFileIsRead) {
  Put("SMITH.LPI", kOldList);
  Binary korvan({.arguments = {"import", "-", "smith", "--replace"}, .inputPipe = true}, directory.path(), outputs.path());
  korvan.Send(Rows(100));
  const std::set<std::string> names = NamesOnceBegun();
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    if (name != "SMITH.LPI") {
      EXPECT_EQ(name[0], '.') << name;
    }
  }
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(files.List(files.CurrentDirectory(), entries), FileFailure::kNone);
  std::vector<std::string> listed;
  // As the listing takes them: names that fit 8.3, matching *.LPI.
  for (const DirectoryEntry& entry : entries)
    if (FitsEightDotThree(entry.name) && MatchesWildcard("*.LPI", entry.name)) listed.push_back(entry.name);
  EXPECT_EQ(listed, std::vector<std::string>{"SMITH.LPI"});
  EXPECT_EQ(Bytes("SMITH.LPI"), kOldList);
  korvan.CloseInput();
  EXPECT_EQ(korvan.Wait(), 0) << korvan.Errors();
  EXPECT_EQ(Names(), std::set<std::string>{"SMITH.LPI"});
}

class InterruptedImport : public RealBinaryTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedImport, RemovesItsTemporaryFileAndLeavesTheList) {
  Put("SMITH.LPI", kOldList);
  Binary korvan({.arguments = {"import", "-", "smith", "--replace"}, .inputPipe = true}, directory.path(), outputs.path());
  korvan.Send(Rows(100));
  ASSERT_EQ(NamesOnceBegun().size(), 2u);
  korvan.Signal(GetParam());
  EXPECT_EQ(korvan.Wait(), 128 + GetParam());
  EXPECT_EQ(Bytes("SMITH.LPI"), kOldList);
  EXPECT_EQ(Names(), std::set<std::string>{"SMITH.LPI"});
}

// Every signal that ends the program in order ends the import in order too:
// the list written down here, not taken from the program's own table.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedImport,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                           SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX),
                         [](const auto& param) {
                           const char* name = sigabbrev_np(param.param);
                           return name != nullptr ? std::string(name) : "RT" + std::to_string(param.param);
                         });

// SIGPIPE is no reason to leave the new list half made: it is ignored, and
// the import goes on to its end.
TEST_F(RealBinaryTest, APipeSignalDoesNotEndTheImport) {
  Put("SMITH.LPI", kOldList);
  Binary korvan({.arguments = {"import", "-", "smith", "--replace"}, .inputPipe = true}, directory.path(), outputs.path());
  korvan.Send(Rows(100));
  ASSERT_EQ(NamesOnceBegun().size(), 2u);
  korvan.Signal(SIGPIPE);
  korvan.CloseInput();
  EXPECT_EQ(korvan.Wait(), 0) << korvan.Errors();
  EXPECT_NE(Bytes("SMITH.LPI"), kOldList);
  EXPECT_EQ(Names(), std::set<std::string>{"SMITH.LPI"});
}

}  // namespace
}  // namespace korvan::testing
