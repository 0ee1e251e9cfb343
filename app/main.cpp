// Korvan: an address-label maker for an 80 x 25 colour text screen.

#include "app/screen_loop.h"
#include "host/linux_program.h"

int main() {
  return korvan::RunOnLinux([](korvan::Host& host) { return korvan::RunProgram(host); });
}
