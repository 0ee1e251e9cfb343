#pragma once
// The host's clock: local time of day to hundredths and the local date.

#include <functional>

#include "console/host_interfaces.h"

namespace korvan {

class SystemClock : public Clock {
 public:
  // `service` runs while sleeping when a signal arrives (a resize redraws
  // the picture during the pause).
  explicit SystemClock(std::function<void()> service = {}) : service_(std::move(service)) {}

  TimeOfDay Now() override;
  Date Today() override;
  // Sleeps; SIGTERM or SIGHUP meanwhile throws ProgramEnd, as it does
  // during a key read.
  void Sleep(int milliseconds) override;

 private:
  std::function<void()> service_;
};

}  // namespace korvan
