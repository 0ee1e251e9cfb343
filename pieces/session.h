#pragma once
// The program's whole state, passed by reference to every screen.

#include "console/console.h"
#include "files/file_channel.h"
#include "files/label_record.h"

namespace korvan {

struct Session {
  explicit Session(Host& host) : console(host), fileSlot(host.files) {}

  Console console;
  FileChannel fileSlot;
  LabelRecord currentLabel;
};

}  // namespace korvan
