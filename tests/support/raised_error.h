#pragma once
// The error number a call raises, for tests that compare it.

#include "console/run_time_error.h"

namespace korvan::testing {

// The number of the RunTimeError the call raised, 0 when it raised none.
template <typename Call>
int ErrorOf(Call&& call) {
  try {
    call();
  } catch (const RunTimeError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace korvan::testing
