#pragma once
// The PDF documents of "pdf|COMMAND": each one print job of the command, as
// "|command" makes them (PrinterCommand: /bin/sh -c, a session of its own, its
// error output kept, a failed job noted). The job starts when its document
// begins and is finished when the document is whole; a document given up
// stops the command before its input ends, so that it never takes a part of
// a document for the whole of one.

#include <cstddef>
#include <string>
#include <utility>

#include "pdf/pdf_sink.h"
#include "host/printers/printer_command.h"

namespace korvan {

class PdfCommandSink : public PdfSink {
 public:
  explicit PdfCommandSink(std::string command) : command_(std::move(command)) {}

  // The command cannot be started: 68.
  PrinterFailure Begin() override;
  // A command that has ended and reads no more: 57. A request to end the
  // program stops the command, and is 57 here too; the caller, which may be
  // inside Cairo, tells it from the signal (TerminationSignal) once it has
  // returned from there.
  PrinterFailure Write(const unsigned char* data, std::size_t size) override;
  // The job's end: a command that failed is 57. A request to end the program
  // throws ProgramEnd, as PrinterCommand::Finish does.
  PrinterFailure Commit() override;
  void Abandon() override { command_.Cancel(); }

  std::string FailureNotes() const { return command_.FailureNotes(); }
  std::string FailureReason() const { return command_.FailureReason(); }

 private:
  PrinterCommand command_;
};

}  // namespace korvan
