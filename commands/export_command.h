#pragma once
// korvan export NAME [options]: a mailing list as CSV on standard output,
// one label a row, for a spreadsheet or any CSV reader.

#include <string>
#include <string_view>
#include <vector>

#include "console/host_interfaces.h"
#include "commands/command_options.h"

namespace korvan {

// What "korvan export --help" shows, ending with a line end.
extern const std::string_view kExportUsage;

// `arguments` are those after the word "export". Reads NAME.LPI through
// `files` by the same reading rule as printing a mailing list, and writes
// it on `streams.out`: UTF-8, every cell quoted, CR LF, five columns.
// Touches no terminal; sets the signals it needs (SetCommandSignals), so a
// reader that stops early ends it quietly. Gives the exit status: 0; 1 when the reading rule
// stops before the end of the file (the labels read are written, the reason
// goes on `streams.err`); 2 when the command line is refused, the list
// cannot be opened or read, or the output cannot be written.
int ExportCommand(const std::vector<std::string>& arguments, FileSystem& files, const CommandStreams& streams);

}  // namespace korvan
