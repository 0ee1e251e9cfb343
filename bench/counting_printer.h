#pragma once
// The printer device of the benchmarks: counts the writes and the bytes
// taken, and hands them on to a device underneath, or keeps nothing when
// there is none. Out of paper, taking nothing, while `paperOut` is set.

#include <cstddef>

#include "console/host_interfaces.h"

namespace korvan {

class CountingPrinter : public PrinterDevice {
 public:
  explicit CountingPrinter(PrinterDevice* inner = nullptr) : inner_(inner) {}
  PrinterFailure Open() override { return inner_ ? inner_->Open() : PrinterFailure::kNone; }
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written) override {
    ++writes;
    written = 0;
    if (paperOut) return PrinterFailure::kPaperOut;
    if (inner_ == nullptr) {
      written = size;
    } else if (const PrinterFailure failure = inner_->Write(data, size, written); failure != PrinterFailure::kNone) {
      bytes += static_cast<long long>(written);
      return failure;
    }
    bytes += static_cast<long long>(written);
    return PrinterFailure::kNone;
  }
  PrinterFailure EndRun(bool abandoned) override { return inner_ ? inner_->EndRun(abandoned) : PrinterFailure::kNone; }
  void Close() override {
    if (inner_) inner_->Close();
  }

  long long writes = 0;
  long long bytes = 0;
  bool paperOut = false;

 private:
  PrinterDevice* inner_;
};

}  // namespace korvan
