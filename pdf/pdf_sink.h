#pragma once
// Where the PDF label printer's documents go, one a print run: a file under
// a name of its own, or a job handed to a command.

#include <cstddef>

#include "console/host_interfaces.h"

namespace korvan {

class PdfSink {
 public:
  virtual ~PdfSink() = default;
  // A document begins: be ready for its bytes.
  virtual PrinterFailure Begin() = 0;
  // The document's next bytes, in order. A failure ends the document: the
  // next call is Abandon.
  virtual PrinterFailure Write(const unsigned char* data, std::size_t size) = 0;
  // The document is whole: make it the result. A failure leaves nothing of
  // it behind, as Abandon does.
  virtual PrinterFailure Commit() = 0;
  // The document is given up: nothing of it remains. Nothing to do when no
  // document has begun.
  virtual void Abandon() = 0;
};

}  // namespace korvan
