#include "host/process/system_clock.h"

#include <poll.h>
#include <time.h>

#include <chrono>

#include "console/program_end.h"
#include "host/process/signals.h"

namespace korvan {
namespace {

struct LocalNow {
  struct tm fields {};
  long nanoseconds = 0;
};

LocalNow ReadLocal() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalNow local;
  localtime_r(&now.tv_sec, &local.fields);
  local.nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

TimeOfDay SystemClock::Now() {
  const LocalNow local = ReadLocal();
  // A leap second (tm_sec 60) counts as the last second of the minute.
  return TimeOfDay{local.fields.tm_hour, local.fields.tm_min, local.fields.tm_sec > 59 ? 59 : local.fields.tm_sec,
                   static_cast<int>(local.nanoseconds / 10'000'000)};
}

Date SystemClock::Today() {
  const LocalNow local = ReadLocal();
  return Date{local.fields.tm_year + 1900, local.fields.tm_mon + 1, local.fields.tm_mday};
}

void SystemClock::Sleep(int milliseconds) {
  using std::chrono::steady_clock;
  const auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (const int signal = TerminationSignal(); signal != 0) EndBySignal(signal);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return;
    // The wake-up pipe ends the sleep early when a signal arrives.
    struct pollfd wake = {SignalWakeDescriptor(), POLLIN, 0};
    const int ready = poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left));
    if (ready > 0) DrainSignalWake();
    if (ready != 0 && service_) service_();
  }
}

}  // namespace korvan
