// Faults the disk and the printer cannot be made to show on demand, met in
// whole flows against the fake host: each through every route that can be in
// force, and after each the next flow opens and writes its file normally.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "tests/support/faulty_file_system.h"
#include "tests/support/route_faults.h"

namespace korvan::testing {
namespace {

std::string Quoted(const std::string& line) { return "\"" + line + "\"\r\n"; }

class FakeFault : public RouteFaultTest, public ::testing::WithParamInterface<ErrorRoute> {
 protected:
  void SetUp() override { route = GetParam(); }
  // Counts the calls from the start of the fault's flow, after the route's
  // visit: scripted right before MeetFault.
  void FailAt(FileCall call, int nth, FileFailure failure, std::size_t bytesTaken = 0) {
    keys.Then([=, this] { faulty.FailAt(call, nth, failure, bytesTaken); });
  }
  FaultyFileSystem faulty{files};
};

// ---- A full disk while a mailing list is typed ------------------------------

TEST_P(FakeFault, AWriteTheDiskTakesOnlyPartOfKeepsEveryWholeLineBeforeItAndClosesTheSlot) {
  InstallRoute();
  std::string typed;
  std::string kept;
  for (int n = 1; n <= 8; ++n) {
    const std::string line = "line " + std::to_string(n);
    typed += line + "\r";
    if (n < 8) kept += Quoted(line);
  }
  // The eighth line (the third of the second label): the disk takes 3 bytes.
  FailAt(FileCall::kWrite, 8, FileFailure::kNone, 3);
  MeetFault("2\rshort\r" + typed, kDiskFull);
  RunAndCheck(faulty);
  EXPECT_TRUE(faulty.Struck());
  // The three bytes of the eighth line are cut off again: a half line
  // would be printed later as if it were a whole one.
  EXPECT_EQ(FileBytes("SHORT.LPI"), kept);
  EXPECT_EQ(faulty.OpenFiles(), 0u);
}

// ---- Read errors ------------------------------------------------------------

// Labels of one length, so that the labels a read delivered whole are known.
std::string NumberedLabel(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  return Quoted(std::string("Label ") + number) + Quoted(std::string("Street ") + number) + Quoted("Oakdale, OH") +
         Quoted("") + Quoted("");
}
std::string NumberedLabelPrinted(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  return std::string("Label ") + number + "\r\nStreet " + number + "\r\nOakdale, OH\r\n\r\n\r\n\r\n";
}

TEST_P(FakeFault, AReadErrorInAListPrintsTheLabelsReadWholeBeforeItAndNoMore) {
  InstallRoute();
  std::string list;
  for (int n = 0; n < 8000; ++n) list += NumberedLabel(n);
  PutFile("BIG.LPI", list);
  // The first read fills the buffer; the next one fails.
  FailAt(FileCall::kRead, 2, FileFailure::kIoError);
  // Printing a list installs its own route.
  MeetFault("3\rbig\r ", kDeviceIoError, ErrorRoute::kBadFilenameNotice);
  RunAndCheck(faulty);
  ASSERT_TRUE(faulty.Struck());
  ASSERT_LT(faulty.BytesRead(), list.size());
  const std::size_t whole = faulty.BytesRead() / NumberedLabel(0).size();
  ASSERT_GT(whole, 0u);
  std::string printed;
  for (std::size_t n = 0; n < whole; ++n) printed += NumberedLabelPrinted(static_cast<int>(n));
  EXPECT_EQ(fake.printer.bytes, printed);
  EXPECT_EQ(FileBytes("BIG.LPI"), list);
  EXPECT_EQ(faulty.OpenFiles(), 0u);
}

TEST_P(FakeFault, AReadErrorInASavedLabelReturnsToTheMenuAtOnce) {
  InstallRoute();
  PutFile("HOME.LP1", NumberedLabel(7));
  FailAt(FileCall::kRead, 1, FileFailure::kIoError);
  // Choice 4 installs the route back to the menu after its name entry.
  MeetFault("4\rhome\r", kDeviceIoError, ErrorRoute::kBackToMenu);
  RunAndCheck(faulty);
  ASSERT_TRUE(faulty.Struck());
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_EQ(faulty.OpenFiles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Routes, FakeFault, kEveryRoute, RouteParamName);

// ---- Every failure kind of saving a label -----------------------------------

struct SaveFault {
  const char* name;
  FileCall call;
  int nth;
  FileFailure failure;
  std::size_t bytesTaken;
  int number;
  int linesKept;  // whole lines of HOME.LP1 afterwards; -1: no file made
  std::size_t extraBytes;
};

const SaveFault kSaveFaults[] = {
    {"LockedAtOpening", FileCall::kOpenForWriting, 1, FileFailure::kLocked, 0, kPermissionDenied, -1, 0},
    {"NoHandleAtOpening", FileCall::kOpenForWriting, 1, FileFailure::kNoHandles, 0, kTooManyFiles, -1, 0},
    {"NoDeviceAtOpening", FileCall::kOpenForWriting, 1, FileFailure::kNoDevice, 0, kDeviceUnavailable, -1, 0},
    {"NoMediumAtOpening", FileCall::kOpenForWriting, 1, FileFailure::kNoMedium, 0, kDiskNotReady, -1, 0},
    {"WriteProtectedAtFirstLine", FileCall::kWrite, 1, FileFailure::kReadOnly, 0, kPermissionDenied, 0, 0},
    {"IoErrorAtFirstLine", FileCall::kWrite, 1, FileFailure::kIoError, 0, kDeviceIoError, 0, 0},
    {"WrongMediumAtSecondLine", FileCall::kWrite, 2, FileFailure::kWrongMedium, 0, kDiskMediaError, 1, 0},
    {"NothingTakenAtThirdLine", FileCall::kWrite, 3, FileFailure::kNone, 0, kDiskFull, 2, 0},
    {"NoSpaceInsideFifthLine", FileCall::kWrite, 5, FileFailure::kNoSpace, 4, kDiskFull, 4, 0},
    {"ShortWriteInsideSecondLine", FileCall::kWrite, 2, FileFailure::kNone, 7, kDiskFull, 1, 0},
    {"NoSpaceAtClosing", FileCall::kClose, 1, FileFailure::kNoSpace, 0, kDiskFull, 5, 0},
    {"IoErrorAtClosing", FileCall::kClose, 1, FileFailure::kIoError, 0, kDeviceIoError, 5, 0},
};

std::string SaveFaultName(const ::testing::TestParamInfo<std::tuple<SaveFault, ErrorRoute>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

class SaveFaultFlow : public RouteFaultTest, public ::testing::WithParamInterface<std::tuple<SaveFault, ErrorRoute>> {
 protected:
  void SetUp() override { route = std::get<1>(GetParam()); }
  FaultyFileSystem faulty{files};
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }

TEST_P(SaveFaultFlow, TakesTheRouteWithItsNumberAndKeepsTheLinesThatReachedTheDisk) {
  const SaveFault& fault = std::get<0>(GetParam());
  InstallRoute();
  const std::string lines[] = {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", ""};
  std::string file;
  for (const std::string& line : lines) file += Quoted(line);
  keys.Then([&] { faulty.FailAt(fault.call, fault.nth, fault.failure, fault.bytesTaken); });
  MeetFault("1\rAnn Lee\r4 Elm Road\rOakdale, OH\r\r\rYYhome\r", fault.number);
  RunAndCheck(faulty);
  ASSERT_TRUE(faulty.Struck());
  if (fault.linesKept < 0) {
    EXPECT_FALSE(FileExists("HOME.LP1"));
  } else {
    std::string kept;
    for (int n = 0; n < fault.linesKept; ++n) kept += Quoted(lines[n]);
    kept += file.substr(kept.size(), fault.extraBytes);
    EXPECT_EQ(FileBytes("HOME.LP1"), kept);
  }
  // Nothing was printed: the flow never reached the copies.
  EXPECT_EQ(fake.printer.bytes, "");
  EXPECT_EQ(faulty.OpenFiles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveFaultFlow, ::testing::Combine(::testing::ValuesIn(kSaveFaults), kEveryRoute),
                         SaveFaultName);

// ---- Listing faults ---------------------------------------------------------

class ListingFault : public FakeFault {};

TEST_P(ListingFault, OfChoiceFourGoToTheRouteBeforeIt) {
  // Met before a name is typed: nothing was begun that the end must tell.
  untoldFault = false;
  InstallRoute();
  PutFile("HOME.LP1", NumberedLabel(1));
  FailAt(FileCall::kList, 1, FileFailure::kIoError);
  MeetFault("4\r", kDeviceIoError);
  RunAndCheck(faulty);
  ASSERT_TRUE(faulty.Struck());
}

TEST_P(ListingFault, OfTheFreeSpaceOfChoiceThreeGoToItsOwnRoute) {
  untoldFault = false;
  InstallRoute();
  PutFile("SMITH.LPI", NumberedLabel(1));
  FailAt(FileCall::kFreeSpace, 1, FileFailure::kNoMedium);
  MeetFault("3\r", kDiskNotReady, ErrorRoute::kBadFilenameNotice);
  RunAndCheck(faulty);
  ASSERT_TRUE(faulty.Struck());
}

INSTANTIATE_TEST_SUITE_P(Routes, ListingFault, kEveryRoute, RouteParamName);

// ---- The printer failing at a byte, for every kind of failure ---------------

struct PrinterFault {
  const char* name;
  PrinterFailure failure;
  int number;
};

const PrinterFault kPrinterFaults[] = {
    {"Unavailable", PrinterFailure::kUnavailable, kDeviceUnavailable},
    {"NotReady", PrinterFailure::kNotReady, kDeviceTimeout},
    {"Fault", PrinterFailure::kFault, kDeviceFault},
    {"PaperOut", PrinterFailure::kPaperOut, kOutOfPaper},
    {"IoError", PrinterFailure::kIoError, kDeviceIoError},
};

std::string PrinterFaultName(const ::testing::TestParamInfo<std::tuple<PrinterFault, ErrorRoute>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

void PrintTo(const PrinterFault& fault, std::ostream* out) { *out << fault.name; }

class PrinterFaultFlow : public RouteFaultTest,
                         public ::testing::WithParamInterface<std::tuple<PrinterFault, ErrorRoute>> {
 protected:
  void SetUp() override { route = std::get<1>(GetParam()); }
};

const std::string kTwoCopies = "Ann Lee\r\n4 Elm Road\r\n\r\n\r\n\r\n\r\nAnn Lee\r\n4 Elm Road\r\n\r\n\r\n\r\n\r\n";

TEST_P(PrinterFaultFlow, StopsAtTheFailingByteWithEveryByteBeforeItSent) {
  const PrinterFault& fault = std::get<0>(GetParam());
  InstallRoute();
  // Byte 20 is the LF after "4 Elm Road": its CR went, the LF does not.
  fake.printer.failAt = 20;
  fake.printer.failure = fault.failure;
  MeetFault("1\rAnn Lee\r4 Elm Road\r\r\r\rYN2\r ", fault.number);
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, kTwoCopies.substr(0, 20));
}

TEST_P(PrinterFaultFlow, AFailedOpeningIsUnavailableWithNothingSent) {
  InstallRoute();
  fake.printer.openFailures = 1;
  fake.printer.openFailure = std::get<0>(GetParam()).failure;
  MeetFault("1\rAnn Lee\r4 Elm Road\r\r\r\rYN2\r ", kDeviceUnavailable);
  RunAndCheck();
  EXPECT_EQ(fake.printer.bytes, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrinterFaultFlow, ::testing::Combine(::testing::ValuesIn(kPrinterFaults), kEveryRoute),
                         PrinterFaultName);

}  // namespace
}  // namespace korvan::testing
