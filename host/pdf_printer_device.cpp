#include "host/pdf_printer_device.h"

#include <memory>
#include <utility>

#include "console/program_exit.h"
#include "host/pdf_command_sink.h"
#include "host/pdf_file_sink.h"
#include "host/signals.h"

namespace korvan {
namespace {

std::unique_ptr<PdfSink> SinkOf(const PdfPrinterTarget& target, PdfFileSink*& file, PdfCommandSink*& command) {
  if (target.kind == PdfPrinterTarget::Kind::kCommand) {
    auto sink = std::make_unique<PdfCommandSink>(target.target);
    command = sink.get();
    return sink;
  }
  auto sink = std::make_unique<PdfFileSink>(target.target);
  file = sink.get();
  return sink;
}

}  // namespace

PdfPrinterDevice::PdfPrinterDevice(const PdfPrinterTarget& target, std::optional<LabelSetting> labels)
    : usable_(labels.has_value()), printer_(labels.value_or(LabelSetting{}), SinkOf(target, file_, command_)) {}

PdfPrinterDevice::~PdfPrinterDevice() { Close(); }

PrinterFailure PdfPrinterDevice::Open() {
  if (printer_.RunOpen()) return PrinterFailure::kNone;
  if (!usable_) return PrinterFailure::kUnavailable;
  return printer_.BeginRun();
}

PrinterFailure PdfPrinterDevice::Write(const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  EndIfAsked();
  const PrinterFailure failure = printer_.Write(data, size, written);
  // A request to end the program that cut a write to the sink short shows
  // as a failed write; it is the program's end, not a printer's fault.
  if (failure != PrinterFailure::kNone) EndIfAsked();
  return failure;
}

PrinterFailure PdfPrinterDevice::EndRun(bool abandoned) {
  if (abandoned) {
    printer_.AbandonRun();
    return PrinterFailure::kNone;
  }
  const PrinterFailure failure = printer_.EndRun();
  if (failure != PrinterFailure::kNone) EndIfAsked();
  return failure;
}

void PdfPrinterDevice::Close() { printer_.AbandonRun(); }

std::string PdfPrinterDevice::FailureNotes() const {
  return command_ != nullptr ? command_->FailureNotes() : std::string();
}

std::string PdfPrinterDevice::FailureReason() const {
  if (!usable_) return "KORVAN_LABELS names no stock that can be used";
  return command_ != nullptr ? command_->FailureReason() : file_->FailureReason();
}

std::string PdfPrinterDevice::LastFileName() const { return file_ != nullptr ? file_->LastName() : std::string(); }

void PdfPrinterDevice::EndIfAsked() {
  if (const int signal = TerminationSignal(); signal != 0) {
    printer_.AbandonRun();
    EndBySignal(signal);
  }
}

}  // namespace korvan
