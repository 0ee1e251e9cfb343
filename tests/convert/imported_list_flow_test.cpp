// A spreadsheet saved as CSV, imported, and printed with menu choice 3: the
// printer gets each row as a label.

#include <gtest/gtest.h>

#include <sstream>

#include "commands/import_command.h"
#include "tests/commands/command_run.h"
#include "tests/support/flow_fixture.h"

namespace korvan::testing {
namespace {

class ImportedListFlow : public FlowTest {};

TEST_F(ImportedListFlow, LibreOfficeSheetImportedPrintsOneLabelARow) {
  std::istringstream in;
  std::ostringstream out, err;
  const int status = ImportCommand({FixturePath("libreoffice-utf8.csv"), "addr", "--header", "--lines", "1,2,3+4+5"}, files,
                                   CommandStreams{in, out, err});
  EXPECT_EQ(status, 1);  // the quotes of Bob "Buzz" Lee, Ł, a cell of two lines, the empty row
  keys.Type("3\raddr\r\r5\ry");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.printer.bytes,
            "Ann Lee\r\n4 Elm Road\r\nOakdale OH 44120\r\n\r\n\r\n\r\n"
            "Bob 'Buzz' Lee\r\n  PO Box 7\r\nBoston MA 02134\r\n\r\n\r\n\r\n"
            "Zo\x89 Lukasiewicz\r\n12 Main St, Apt 3\r\nMontr\x82" "al QC H2X 1Y4\r\n\r\n\r\n\r\n"
            "O'Brien & Sons\r\nUnit 2 Harbour Yard\r\nDublin\r\n\r\n\r\n\r\n"
            "Caf\x82 M\x81ller\r\nBahnhofstra\xE1" "e 5\r\nZ\x81rich 8001\r\n\r\n\r\n\r\n");
}

}  // namespace
}  // namespace korvan::testing
