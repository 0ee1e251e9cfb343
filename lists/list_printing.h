#pragma once
// Every label of a mailing list sent to the printer as one print run: what
// choice 3 does once the list is open and the printer ready, and what
// `korvan print NAME` does without the screen, so that both send the same
// bytes.

#include <functional>
#include <optional>

#include "console/printer_channel.h"
#include "console/untold_failure.h"
#include "files/file_channel.h"
#include "files/label_record.h"

namespace korvan {

// The task of printing the list `name` (as typed), for the messages after
// the end.
Task ListTask(const Text& name);

// Sends every label of the list open in `file`, from where it stands to its
// end, as one print run, whose job is ended after the last. Each label is
// read whole before any of it is sent, and is a piece of the run. `task.at`
// counts the labels as they are read (the one being read when an error
// comes); `afterLabel(n)`, when given, is called once label n has been
// handed to the printer. `current` holds the last label read.
//
// Raises the file's and the printer's errors, the run left for the caller
// to abandon; the labels before a faulty field go to the printer first,
// and a printer failure among them is raised in its place. Before raising,
// `task.of` is set to the list's number of labels where the rest of the
// list can be read to find it.
//
// With `copies` above 1 (korvan print --copies) each label is sent that
// many times, one copy after another, all of them the label's piece.
void SendListLabels(PrinterChannel& printer, FileChannel& file, LabelRecord& current, Task& task,
                    const std::function<void(int)>& afterLabel = {}, int copies = 1);

// The labels of the list open in `file`, from where it stands to its end,
// read into `scratch`; nothing when a field cannot be read, as their number
// is then unknown.
std::optional<int> LabelsLeft(FileChannel& file, LabelRecord& scratch);

}  // namespace korvan
