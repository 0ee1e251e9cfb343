// The file slot over a file system in memory: the exact bytes written, the
// reading of label files, the calling order and every failure's number.

#include "files/file_channel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/run_time_error.h"
#include "tests/files/memory_file_system.h"
#include "tests/files/visible_bytes.h"
#include "tests/support/raised_error.h"

namespace korvan {
namespace {

using testing::ErrorOf;
using testing::MemoryFileSystem;
using testing::VisibleBytes;
using testing::VisibleList;

constexpr const char* kListName = "C:\\LABELS\\SMITH.LPI";

// The two-label mailing list of the file format, 83 bytes.
const std::string kTwoLabels =
    "\"Ann Lee\"\r\n\"4 Elm Road\"\r\n\"Oakdale, OH\"\r\n\"\"\r\n\"\"\r\n"
    "\"Bo Ek\"\r\n\"  PO Box 7\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
const std::vector<std::string> kTwoLabelLines = {"Ann Lee", "4 Elm Road", "Oakdale, OH", "", "",
                                                 "Bo Ek",   "  PO Box 7", "",            "", ""};

class FileChannelTest : public ::testing::Test {
 protected:
  // The labels of a mailing list as the printing flow reads them: the end
  // test before each label, five fields each.
  std::vector<std::string> ReadMailingList(const std::string& bytes) {
    files.files[kListName] = bytes;
    channel.OpenForReading("smith", ".lpi");
    std::vector<std::string> lines;
    while (!channel.AtFileEnd())
      for (int i = 0; i < 5; ++i) lines.push_back(channel.ReadField());
    channel.CloseChannel();
    return lines;
  }

  MemoryFileSystem files;
  FileChannel channel{files};
};

TEST_F(FileChannelTest, WritesTheTwoLabelExampleToTheByte) {
  channel.OpenForWriting("Smith", ".lpi");
  for (const std::string& line : kTwoLabelLines) channel.WriteQuotedLine(line);
  channel.CloseChannel();
  EXPECT_FALSE(channel.IsOpen());
  ASSERT_EQ(files.files[kListName].size(), 83u);
  EXPECT_EQ(VisibleBytes(files.files[kListName]), VisibleBytes(kTwoLabels));
}

TEST_F(FileChannelTest, HandsEveryLineToTheHostWhenItIsWritten) {
  channel.OpenForWriting("smith", ".lpi");
  channel.WriteQuotedLine("Ann Lee");
  EXPECT_EQ(VisibleBytes(files.files[kListName]), VisibleBytes("\"Ann Lee\"\r\n"));
  channel.WriteQuotedLine("");
  EXPECT_EQ(files.writes, 2);
  EXPECT_EQ(VisibleBytes(files.files[kListName]), VisibleBytes("\"Ann Lee\"\r\n\"\"\r\n"));
}

TEST_F(FileChannelTest, ReadsTheTwoLabelExampleBack) {
  EXPECT_EQ(VisibleList(ReadMailingList(kTwoLabels)), VisibleList(kTwoLabelLines));
}

TEST_F(FileChannelTest, ReadsThroughALargeBuffer) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += kTwoLabels;
  EXPECT_EQ(ReadMailingList(bytes).size(), 20000u);
  EXPECT_LT(files.reads, 5);
}

TEST_F(FileChannelTest, ReadsCorrectlyWhateverTheHostGivesAtATime) {
  files.largestRead = 3;
  EXPECT_EQ(VisibleList(ReadMailingList(kTwoLabels)), VisibleList(kTwoLabelLines));
}

TEST_F(FileChannelTest, LinesSurviveWritingAndReading) {
  const std::vector<std::string> lines = {"", "  two leading", "trailing  ", " , commas, ,", std::string(300, 'x')};
  channel.OpenForWriting("x", ".LP1");
  for (const std::string& line : lines) channel.WriteQuotedLine(line);
  channel.CloseChannel();
  channel.OpenForReading("x", ".LP1");
  std::vector<std::string> read;
  for (int i = 0; i < 5; ++i) read.push_back(channel.ReadField());
  EXPECT_TRUE(channel.AtFileEnd());
  channel.CloseChannel();
  EXPECT_EQ(VisibleList(read), VisibleList(lines));
}

TEST_F(FileChannelTest, ALineWithAQuoteReadsBackAsTwoValues) {
  channel.OpenForWriting("x", ".LP1");
  channel.WriteQuotedLine("He said \"hi\"");
  channel.WriteQuotedLine("next");
  channel.CloseChannel();
  EXPECT_EQ(VisibleBytes(files.files["C:\\LABELS\\X.LP1"]), VisibleBytes("\"He said \"hi\"\"\r\n\"next\"\r\n"));
  channel.OpenForReading("x", ".LP1");
  EXPECT_EQ(channel.ReadField(), "He said ");
  EXPECT_EQ(channel.ReadField(), "hi\"\"");
  EXPECT_EQ(channel.ReadField(), "next");
}

TEST_F(FileChannelTest, ASavedLabelOfThreeLinesFailsAtTheFourth) {
  files.files["C:\\LABELS\\HOME.LP1"] = "\"a\"\r\n\"b\"\r\n\"c\"\r\n";
  channel.OpenForReading("home", ".LP1");
  for (int i = 0; i < 3; ++i) channel.ReadField();
  EXPECT_EQ(ErrorOf([&] { channel.ReadField(); }), kInputPastEndOfFile);
  // The slot stays open for the route to close.
  EXPECT_TRUE(channel.IsOpen());
}

TEST_F(FileChannelTest, ASavedLabelOfSevenLinesGivesItsFirstFive) {
  files.files["C:\\LABELS\\HOME.LP1"] = "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n\"6\"\r\n\"7\"\r\n";
  channel.OpenForReading("home", ".LP1");
  std::vector<std::string> read;
  for (int i = 0; i < 5; ++i) read.push_back(channel.ReadField());
  channel.CloseChannel();
  EXPECT_EQ(VisibleList(read), VisibleList({"1", "2", "3", "4", "5"}));
}

TEST_F(FileChannelTest, AMailingListEndsAfterItsLastCompleteLabel) {
  const std::string label = "\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"e\"\r\n";
  const std::vector<std::string> lines = {"a", "b", "c", "d", "e"};
  for (const std::string& bytes : {label, label.substr(0, label.size() - 2), label + "\x1A", label + "\x1A\"f\"\r\n"})
    EXPECT_EQ(VisibleList(ReadMailingList(bytes)), VisibleList(lines)) << VisibleBytes(bytes);
  EXPECT_TRUE(ReadMailingList("").empty());
}

TEST_F(FileChannelTest, AnIncompleteLastLabelFailsAtItsFirstMissingLine) {
  // Seven lines: the first label and two lines of the second.
  files.files[kListName] = kTwoLabels.substr(0, kTwoLabels.find("\"Bo Ek\"")) + "\"Bo Ek\"\r\n\"x\"\r\n";
  channel.OpenForReading("smith", ".lpi");
  for (int i = 0; i < 5; ++i) channel.ReadField();
  ASSERT_FALSE(channel.AtFileEnd());
  EXPECT_EQ(channel.ReadField(), "Bo Ek");
  EXPECT_EQ(channel.ReadField(), "x");
  EXPECT_EQ(ErrorOf([&] { channel.ReadField(); }), kInputPastEndOfFile);
}

TEST_F(FileChannelTest, TheEndTestConsumesNothing) {
  // One more line end after the last label: not the end, and an empty value.
  files.files[kListName] = "\"a\"\r\n\r\n";
  channel.OpenForReading("smith", ".lpi");
  EXPECT_FALSE(channel.AtFileEnd());
  EXPECT_FALSE(channel.AtFileEnd());
  EXPECT_EQ(channel.ReadField(), "a");
  EXPECT_FALSE(channel.AtFileEnd());
  EXPECT_EQ(channel.ReadField(), "");
  EXPECT_TRUE(channel.AtFileEnd());
}

TEST_F(FileChannelTest, OpeningAgainUnderTheSameNameEmptiesTheFile) {
  files.files[kListName] = kTwoLabels;
  channel.OpenForWriting("smith", ".lpi");
  channel.CloseChannel();
  EXPECT_EQ(files.files[kListName], "");
}

TEST_F(FileChannelTest, RefusesASecondOpeningAfterFormingTheName) {
  channel.OpenForWriting("smith", ".lpi");
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("smith", ".lpi"); }), kFileAlreadyOpen);
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("other", ".lpi"); }), kFileAlreadyOpen);
  // A refused name is reported first.
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("a*b", ".lpi"); }), kBadFileName);
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("lpt1:", ".lpi"); }), kDeviceUnavailable);
  // The slot stays open with its file.
  channel.WriteQuotedLine("kept");
  channel.CloseChannel();
  EXPECT_EQ(files.files[kListName], "\"kept\"\r\n");
}

TEST_F(FileChannelTest, ARefusedNameReachesNoDisk) {
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("abcdefghi", ".lpi"); }), kBadFileName);
  EXPECT_TRUE(files.calls.empty());
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(FileChannelTest, AFullDiskClosesTheSlotAtTheLineThatDidNotFit) {
  files.room = 11 + 5;  // the first line and five bytes of the second
  channel.OpenForWriting("smith", ".lpi");
  channel.WriteQuotedLine("Ann Lee");
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine("4 Elm Road"); }), kDiskFull);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_TRUE(files.handles.empty()) << "the file was not closed";
  // What reached the disk of the line that did not fit is cut off again.
  EXPECT_EQ(VisibleBytes(files.files[kListName]), VisibleBytes("\"Ann Lee\"\r\n"));
  EXPECT_EQ(std::count(files.calls.begin(), files.calls.end(), "truncate 11"), 1);
  // Closing again does nothing; the slot can be opened anew.
  channel.CloseChannel();
  channel.OpenForReading("smith", ".lpi");
}

TEST_F(FileChannelTest, AShortWriteReportedAsSuccessIsADiskFull) {
  files.room = 3;
  files.shortWriteFailure = FileFailure::kNone;
  channel.OpenForWriting("smith", ".lpi");
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine("Ann Lee"); }), kDiskFull);
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(FileChannelTest, AFailingCloseStillClosesTheSlot) {
  channel.OpenForWriting("smith", ".lpi");
  files.closeFailure = FileFailure::kNoSpace;
  EXPECT_EQ(ErrorOf([&] { channel.CloseChannel(); }), kDiskFull);
  EXPECT_FALSE(channel.IsOpen());
}

TEST_F(FileChannelTest, ClosingQuietlyNeverRaises) {
  channel.CloseQuietly();
  channel.OpenForWriting("smith", ".lpi");
  files.closeFailure = FileFailure::kIoError;
  EXPECT_EQ(ErrorOf([&] { channel.CloseQuietly(); }), 0);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_TRUE(files.handles.empty());
}

TEST_F(FileChannelTest, DiskFaultsWhileReadingRaiseTheirNumbers) {
  files.files[kListName] = kTwoLabels;
  channel.OpenForReading("smith", ".lpi");
  files.readFailure = FileFailure::kNoMedium;
  EXPECT_EQ(ErrorOf([&] { channel.AtFileEnd(); }), kDiskNotReady);
  files.readFailure = FileFailure::kIoError;
  EXPECT_EQ(ErrorOf([&] { channel.ReadField(); }), kDeviceIoError);
}

struct FailureCase {
  FileFailure failure;
  const char* name;
  int openForWriting, openForReading, write, read, close, list;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Every kind of failure, at every step that reaches the disk.
const FailureCase kFailures[] = {
    // failure                    name              open-w open-r write read close list
    {FileFailure::kNotFound, "NotFound", 67, 53, 57, 57, 57, 53},
    {FileFailure::kPathNotFound, "PathNotFound", 76, 76, 57, 57, 57, 53},
    {FileFailure::kAccessDenied, "AccessDenied", 75, 75, 57, 57, 57, 53},
    {FileFailure::kReadOnly, "ReadOnly", 70, 70, 70, 70, 70, 70},
    {FileFailure::kLocked, "Locked", 70, 70, 70, 70, 70, 70},
    {FileFailure::kNoSpace, "NoSpace", 61, 53, 61, 57, 61, 57},
    {FileFailure::kNoHandles, "NoHandles", 67, 53, 57, 57, 57, 57},
    {FileFailure::kIoError, "IoError", 57, 57, 57, 57, 57, 57},
    {FileFailure::kNoDevice, "NoDevice", 68, 68, 68, 68, 68, 68},
    {FileFailure::kNameTooLong, "NameTooLong", 64, 64, 57, 57, 57, 64},
    {FileFailure::kNoMedium, "NoMedium", 71, 71, 71, 71, 71, 71},
    {FileFailure::kWrongMedium, "WrongMedium", 72, 72, 72, 72, 72, 72},
    {FileFailure::kOther, "Other", 67, 53, 57, 57, 57, 57},
};

class FileFailureTable : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FileFailureTable, GivesTheNumberOfEachStep) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kOpenForWriting), c.openForWriting);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kOpenForReading), c.openForReading);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kWrite), c.write);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kRead), c.read);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kClose), c.close);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kList), c.list);
  EXPECT_EQ(FileErrorNumber(c.failure, FileOperation::kFreeSpace), c.list);
}

TEST_P(FileFailureTable, TheSlotRaisesThemAndStaysClosedAfterAFailedOpen) {
  const FailureCase& c = GetParam();
  MemoryFileSystem files;
  files.files[kListName] = kTwoLabels;
  FileChannel channel(files);
  files.openWriteFailure = c.failure;
  EXPECT_EQ(ErrorOf([&] { channel.OpenForWriting("smith", ".lpi"); }), c.openForWriting);
  EXPECT_FALSE(channel.IsOpen());
  files.openReadFailure = c.failure;
  EXPECT_EQ(ErrorOf([&] { channel.OpenForReading("smith", ".lpi"); }), c.openForReading);
  EXPECT_FALSE(channel.IsOpen());

  files.openWriteFailure = FileFailure::kNone;
  channel.OpenForWriting("smith", ".lpi");
  files.writeFailure = c.failure;
  EXPECT_EQ(ErrorOf([&] { channel.WriteQuotedLine("x"); }), c.write);
  EXPECT_FALSE(channel.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileFailureTable, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST(FileFailureNumbers, NoFailureIsNoError) {
  EXPECT_EQ(FileErrorNumber(FileFailure::kNone, FileOperation::kOpenForReading), 0);
}

}  // namespace
}  // namespace korvan
