/*
 * Swaps signal actions through sigaction and remembers what it replaced, so that an owner can undo
 * its changes. Set fills the list that Found searches and Restore empties; the two free functions
 * keep no state.
 */
#include "host/process/signal_dispositions.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host/process/told_failure.h"

namespace korvan {
namespace {

// "signal 15 (Terminated)", for the messages.
std::string Named(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : std::string());
}

}  // namespace

SignalDispositions::~SignalDispositions() { Restore(); }

bool SignalDispositions::Set(int signal, void (*handler)(int), int flags, bool holdAll) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (holdAll) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = flags;
  struct sigaction found {};
  if (sigaction(signal, &action, &found) != 0) {
    TellFailure("the action of " + Named(signal) + " could not be set", errno);
    return false;
  }
  // Recorded only once the change has succeeded. StopNow sets SIGTSTP to SIG_DFL and then to
  // OnStop: both find the entry already there, so repeated stops do not grow the list.
  if (Found(signal) == nullptr) saved_.push_back({signal, found});
  return true;
}

const struct sigaction* SignalDispositions::Found(int signal) const {
  // The pointer returned leads into saved_, so a later Set that adds an entry, or a Restore, can
  // invalidate it.
  for (const Saved& one : saved_) {
    if (one.signal == signal) return &one.found;
  }
  return nullptr;
}

void SignalDispositions::Restore() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    // A refusal does not end the loop; the remaining signals are still put back.
    if (sigaction(it->signal, &it->found, nullptr) != 0) {
      TellFailure("the action of " + Named(it->signal) + " could not be put back", errno);
    }
  }
  // Makes the destructor's Restore do nothing after an explicit one.
  saved_.clear();
}

bool SignalIgnored(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0) {
    TellFailure("the action of " + Named(signal) + " could not be read", errno);
    // An unreadable action counts as not ignored, so RemovedOnSignal still tries to set its
    // handler.
    return false;
  }
  return current.sa_handler == SIG_IGN;
}

bool ChangeSignalMask(int how, const sigset_t& signals, sigset_t* previous) {
  // pthread_sigmask gives its error as its result, leaving errno alone.
  if (const int error = pthread_sigmask(how, &signals, previous); error != 0) {
    TellFailure("the signals held back could not be changed", error);
    return false;
  }
  return true;
}

}  // namespace korvan
