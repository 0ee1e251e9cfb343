#pragma once
// Print jobs handed to a command, one job at a time: the command runs by
// /bin/sh -c in a session of its own (no controlling terminal, so it can
// neither draw into the picture nor take keys), the job's bytes on its
// standard input, its standard output on /dev/null, and its error output
// kept. It has no other descriptor of the program. The job is over when its
// input has been closed and the command has ended; it failed when the
// command ended with a non-zero status, by a signal, or with bytes it had not
// read. A request to end the program (SIGTERM, SIGHUP) cuts a write to the
// command, or the wait for it, short: its process group is sent SIGTERM (then
// SIGKILL after a short grace) and reaped, and ProgramEnd is thrown. A
// command stopped so has its input closed only once it has gone: the end of
// its input must not tell it that the job is whole.
//
// Used by LPT1's "|command"; a printer that hands a document a run to a
// command uses it the same way: Start, Write, Finish, or Cancel for a
// document given up.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/host_interfaces.h"

namespace korvan {

class PrinterCommand {
 public:
  explicit PrinterCommand(std::string command);
  // A job still running is finished as FinishQuietly does.
  ~PrinterCommand();
  PrinterCommand(const PrinterCommand&) = delete;
  PrinterCommand& operator=(const PrinterCommand&) = delete;

  bool Running() const { return process_ > 0; }
  // Starts a job; kUnavailable when the command cannot be started.
  PrinterFailure Start();
  // The job's next bytes; `written` counts those the pipe took. kIoError
  // when the command has ended and will read no more. Throws ProgramEnd on a
  // request to end the program.
  PrinterFailure Write(const char* data, std::size_t size, std::size_t& written);
  // Ends the job: its input closed, the command waited for. kIoError when
  // the job failed, which is noted. Throws ProgramEnd when a request to end
  // the program cut the wait short.
  PrinterFailure Finish();
  // The same for the program's end; never throws. A request to end the
  // program stops the command instead of waiting for it.
  void FinishQuietly();
  // Gives the job up, for a document that must not be printed in part: a
  // command still running is stopped as a request to end the program stops
  // it, its input still open, so that it never reads the end of the input
  // that would make what it has a whole job. A command that had ended of
  // itself is waited for as Finish waits, its failure noted. Never throws.
  void Cancel();

  // For each failed job (the last five, and how many before them): a line
  // naming the command and how it ended, then the last lines it wrote on its
  // error output. Empty when no job failed.
  std::string FailureNotes() const;
  // Why the last job failed, in a few words ("the printer command "lp"
  // ended with exit status 1"); empty when it did not.
  std::string FailureReason() const { return reason_; }

 private:
  // What a wait on the job watches: the command's input (when writing),
  // its end, its error output, the request to end the program and the
  // terminal's signals.
  struct JobWait {
    pollfd fds[5];
    nfds_t count = 0;
    nfds_t exitAt = 0, errorsAt = 0, signalsAt = 0;
  };
  JobWait Waits(bool forInput) const;
  // One wait: what came on the error output is taken, a stop made.
  int Wait(JobWait& wait);
  // Waits until the pipe takes bytes again, reading the error output
  // meanwhile; false when the command has ended.
  bool WaitUntilWritable();
  // Closes the input and waits for the end; nothing when a request to end
  // the program cut the wait short (the command is then stopped).
  std::optional<int> WaitForEnd();
  // How the finished job failed (noted for the end), empty when it did not;
  // nothing when the wait was cut short.
  std::optional<std::string> EndJob();
  void Stop();
  [[noreturn]] void EndForTermination(int signal);
  void TakeErrorOutput();
  void Forget();
  void Note(const std::string& howItEnded);
  // "the printer command "lp -d office"", as the messages name it.
  std::string Named() const;
  // A job that could not be started, with errno `error`.
  PrinterFailure NotStarted(int error);

  std::string command_;
  pid_t process_ = -1;
  int input_ = -1;        // the write end of the command's standard input
  int readEnd_ = -1;      // our own copy of its read end: tells the bytes left unread
  int exit_ = -1;         // a pidfd, readable once the command has ended; -1 where there is none
  int errorOutput_ = -1;  // the read end of its error output
  std::string errorTail_;  // the last bytes of it
  bool inputRefused_ = false;  // the command ended before it took every byte
  std::string reason_;
  std::vector<std::string> notes_;
  int notesDropped_ = 0;
};

}  // namespace korvan
