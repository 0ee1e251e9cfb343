#include "host/printers/pdf_command_sink.h"

#include "console/program_end.h"

namespace korvan {

PrinterFailure PdfCommandSink::Begin() {
  // A job left from a document that was neither committed nor abandoned
  // is given up: its document was not whole.
  command_.Cancel();
  return command_.Start();
}

PrinterFailure PdfCommandSink::Write(const unsigned char* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    std::size_t written = 0;
    PrinterFailure failure = PrinterFailure::kNone;
    try {
      failure = command_.Write(bytes + done, size - done, written);
    } catch (const ProgramEnd&) {
      // No exception may cross Cairo's C code; the command is stopped.
      return PrinterFailure::kIoError;
    }
    done += written;
    if (failure != PrinterFailure::kNone) return failure;
    if (written == 0) return PrinterFailure::kIoError;
  }
  return PrinterFailure::kNone;
}

PrinterFailure PdfCommandSink::Commit() { return command_.Finish(); }

}  // namespace korvan
