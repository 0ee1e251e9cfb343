#pragma once
// The PDF documents of "pdf:FILE": FILE for the first, then FILE's name with
// -2, -3 ... before its extension (labels.pdf, labels-2.pdf, ...), each time
// the first of those names above the last one used that no file holds. An
// existing file is never replaced. A document is written under a temporary
// name beside FILE and takes its own name only when it is whole, so a run
// abandoned by an error leaves nothing under that name.
//
// FILE that is a character device or a FIFO (/dev/stdout, a named pipe)
// takes the documents' bytes as they come, one document after the other.

#include <cstddef>
#include <string>
#include <vector>

#include "pdf/pdf_sink.h"

namespace korvan {

// The name of document `number` (from 1) of `path`: the path itself for 1,
// else "-number" put before the extension of its last component.
std::string NumberedPdfName(const std::string& path, int number);

// The hidden name a document is written under beside `path` while it is
// made: ".korvan-PROCESS-SERIAL.pdf.part" in path's folder, some 30
// characters whatever the length of path's own last component.
std::string PartFileName(const std::string& path, long process, unsigned serial);

class PdfFileSink : public PdfSink {
 public:
  explicit PdfFileSink(std::string path);
  ~PdfFileSink() override;
  PdfFileSink(const PdfFileSink&) = delete;
  PdfFileSink& operator=(const PdfFileSink&) = delete;

  // The file cannot be made: 68; no room for it: 27.
  PrinterFailure Begin() override;
  // No room: 27 (a full disk, a quota, the file size limit); a device
  // that has gone 68; anything else 57.
  PrinterFailure Write(const unsigned char* data, std::size_t size) override;
  // The document takes its name; failures as for Write, and 68 when no name
  // can be given to it.
  PrinterFailure Commit() override;
  void Abandon() override;

  // The name the last document was given; empty before the first.
  const std::string& LastName() const { return lastName_; }
  // "pdf:FILE" and the system's words for the last failure; empty when the
  // last document did not fail.
  const std::string& FailureReason() const { return reason_; }

 private:
  // Notes the system's reason `error` for a failure, and returns it.
  PrinterFailure Failed(PrinterFailure failure, int error);
  PrinterFailure Flush();
  PrinterFailure Rename();
  // A FIFO: waits until it takes bytes again; false when the program has
  // been asked to end.
  bool WaitUntilWritable();

  std::string path_;
  int fd_ = -1;
  std::string temporary_;  // the document's name while it is written; empty on a device
  bool polled_ = false;    // a FIFO, written without blocking
  std::vector<unsigned char> buffer_;
  int lastNumber_ = 0;  // the number of the last name given
  std::string lastName_;
  std::string reason_;
};

}  // namespace korvan
