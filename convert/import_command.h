#pragma once
// korvan import FILE.csv NAME [options]: a mailing list made from a CSV
// file as spreadsheets write it, one label a row.

#include <string>
#include <string_view>
#include <vector>

#include "console/host_interfaces.h"
#include "convert/command_line.h"

namespace korvan {

// What "korvan import --help" shows, ending with a line end.
extern const std::string_view kImportUsage;

// `arguments` are those after the word "import". Reads FILE.csv (standard
// input for "-"), writes NAME.LPI through `files`, and tells on
// `streams.err` every row it changed or left out, by row and column.
// Touches no terminal. Gives the exit status: 0; 1 when something was
// changed or left out (the list is written); 2 when the command line is
// refused or the file cannot be read or the list cannot be written.
int ImportCommand(const std::vector<std::string>& arguments, FileSystem& files, const CommandStreams& streams);

}  // namespace korvan
