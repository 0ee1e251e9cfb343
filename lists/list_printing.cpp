#include "lists/list_printing.h"

#include "labels/print_copies.h"

namespace korvan {

Task ListTask(const Text& name) {
  return Task{.what = "printing the list " + AsciiUpper(name), .unit = "label", .units = "labels"};
}

std::optional<int> LabelsLeft(FileChannel& file, LabelRecord& scratch) {
  int left = 0;
  try {
    while (file.IsOpen() && !file.AtFileEnd()) {
      file.ReadFieldsInto(scratch);
      ++left;
    }
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
  return left;
}

void SendListLabels(PrinterChannel& printer, FileChannel& file, LabelRecord& current, Task& task,
                    const std::function<void(int)>& afterLabel) {
  printer.BeginRun();
  bool readToTheFault = false;
  try {
    for (;;) {
      try {
        if (file.AtFileEnd()) break;
        ++task.at;
        // The whole label is read before any of it is printed.
        file.ReadFieldsInto(current);
      } catch (const RunTimeError&) {
        // The labels before a faulty one have been printed when its error is
        // raised; a printer failure among them is raised in its place, as it
        // came first. The list cannot be counted past the fault.
        readToTheFault = true;
        printer.SendGathered();
        throw;
      }
      // Each label a piece of the run, so that a printer failure tells the
      // label its failing byte belongs to.
      printer.MarkPiece(task.at);
      SendLabel(printer, current);
      if (afterLabel) afterLabel(task.at);
    }
    printer.EndRun();
  } catch (const RunTimeError& error) {
    // How many labels the list holds, for the message after the end: the
    // rest is read (not printed) while the list is still open.
    if (error.origin != ErrorOrigin::kFile && !readToTheFault) {
      LabelRecord scratch;
      if (const std::optional<int> left = LabelsLeft(file, scratch)) task.of = task.at + *left;
    }
    throw;
  }
}

}  // namespace korvan
