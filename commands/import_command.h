#pragma once
// korvan import FILE NAME [options]: a mailing list made from a CSV file as
// spreadsheets write it (one label a row) or a vCard file as address books
// write it (one label a contact).

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_options.h"

namespace korvan {

class PosixFileSystem;

// What "korvan import --help" shows, ending with a line end.
extern const std::string_view kImportUsage;

// `arguments` are those after the word "import". Reads FILE (standard input
// for "-"; the process's own, when `streams.in` is std::cin, as descriptor
// 0) and writes NAME.LPI where `files` finds it: whole, in a temporary file
// beside it that takes its place only at the end. Tells on `streams.err`,
// through MessageWriter, every row or contact it changed or left out, by
// row and column or by line. Touches no terminal; sets the signals it needs
// (SetCommandSignals). Gives the exit status: 0; 1 when something was
// changed, left out or reported (the list is written); 2 when the command
// line is refused, the file cannot be read or is no CSV or vCard file,
// every label came out empty, or the list cannot be written, the list
// there (or none) then left exactly as it was.
int ImportCommand(const std::vector<std::string>& arguments, PosixFileSystem& files, const CommandStreams& streams);

}  // namespace korvan
