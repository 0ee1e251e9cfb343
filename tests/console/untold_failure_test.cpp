// The messages after the end for work that an error cut short under a route.

#include "console/untold_failure.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

RunTimeError Error(int number, ErrorOrigin origin, std::string reason = "") {
  RunTimeError error(number);
  error.origin = origin;
  error.reason = std::move(reason);
  return error;
}

const Task kList{.what = "printing the list SMITH", .unit = "label", .units = "labels", .at = 17, .of = 30};
const Task kCopies{.what = "printing 5 copies of a label", .unit = "copy", .units = "copies", .at = 5, .of = 5};

struct Told {
  const char* name;
  Task task;
  RunTimeError error;
  std::optional<int> failedPiece;
  const char* text;
};

void PrintTo(const Told& told, std::ostream* out) { *out << told.name; }

class UntoldFailureCases : public ::testing::TestWithParam<Told> {};

TEST_P(UntoldFailureCases, SayWhatWasCutShortHowFarItGotAndWhy) {
  EXPECT_EQ(UntoldFailureText(GetParam().task, GetParam().error, GetParam().failedPiece), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, UntoldFailureCases,
    ::testing::Values(
        // The failing byte lay in a label gathered before the one being read.
        Told{"PrinterFailureStandsAtItsPiece", kList,
             Error(kDeviceUnavailable, ErrorOrigin::kPrinter, "pdf:/no/such/x.pdf: No such file or directory"), 3,
             "printing the list SMITH stopped at label 3 of 30: Device unavailable (pdf:/no/such/x.pdf: No such file or "
             "directory)"},
        Told{"FileFailureStandsAtTheLabelRead", kList, Error(kInputPastEndOfFile, ErrorOrigin::kFile), std::nullopt,
             "printing the list SMITH stopped at label 17 of 30: Input past end of file"},
        Told{"UnknownCountIsLeftOut", Task{.what = "printing the list Q", .unit = "label", .units = "labels", .at = 3},
             Error(kInputPastEndOfFile, ErrorOrigin::kFile), std::nullopt,
             "printing the list Q stopped at label 3: Input past end of file"},
        Told{"JobThatFailsAsItEnds", kCopies,
             Error(kDeviceIoError, ErrorOrigin::kPrinter, "the printer command \"lp\" ended with exit status 1"),
             std::nullopt,
             "printing 5 copies of a label failed as the job ended, after 5 copies: Device I/O error (the printer command "
             "\"lp\" ended with exit status 1)"},
        Told{"OneCopyIsSingular", Task{.what = "printing 1 copy of a label", .unit = "copy", .units = "copies", .at = 1, .of = 1},
             Error(kDeviceIoError, ErrorOrigin::kPrinter), std::nullopt,
             "printing 1 copy of a label failed as the job ended, after 1 copy: Device I/O error"},
        Told{"NothingBegun", Task{.what = "printing the list NONE", .unit = "label", .units = "labels"},
             Error(kFileNotFound, ErrorOrigin::kFile, "NONE.LPI: No such file or directory"), std::nullopt,
             "printing the list NONE failed: File not found (NONE.LPI: No such file or directory)"},
        Told{"WorkOfOnePart", Task{.what = "saving the label HOME"},
             Error(kDiskFull, ErrorOrigin::kFile, "HOME.LP1: No space left on device"), std::nullopt,
             "saving the label HOME failed: Disk full (HOME.LP1: No space left on device)"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace korvan
