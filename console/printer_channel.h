#pragma once
// The printer channel: text lines to LPT1, each ended by CR LF, broken after
// every 80th printable byte, every CR followed by its LF, nothing else sent.
//
// Within a print run (BeginRun to EndRun) the bytes are gathered and handed
// to the device in writes of up to kPrinterWriteSize bytes; outside a run
// every call sends its bytes at once. Either way a failure stands at the byte
// the device refused: the bytes before it have gone, nothing after it is
// sent, and the column is what the bytes that went made of it. As the
// failing byte may belong to a line gathered well before the call that
// raises, a flow marks its pieces (the copies of a label), and the channel
// tells which piece the failing byte is in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/host_interfaces.h"
#include "console/text.h"

namespace korvan {

inline constexpr int kPrinterWidth = 80;
// The most bytes one write hands to the device.
inline constexpr std::size_t kPrinterWriteSize = 64 * 1024;
// The channel's room past the write being gathered: more than one piece
// adds (a printer line's bytes), or the lines a flow forms itself overrun.
inline constexpr std::size_t kPrinterRoomPastWrite = 1024;

class PrinterChannel {
 public:
  // `beforeWait` runs before every device call that may wait (a write, the
  // end of a run): the console shows there a picture that the display's
  // rate limit held back, so the screen does not lag behind the printer
  // while the program waits for it.
  explicit PrinterChannel(PrinterDevice& device, std::function<void()> beforeWait = {})
      : device_(device), beforeWait_(std::move(beforeWait)) {}

  // Sends one line and its line end. Raises 68, 24, 25, 27 or 57 at the
  // failing byte, the bytes before it sent and the column kept.
  void SendLine(const Text& text);
  // Sends the lines in order, and then `emptyLinesAfter` empty lines, as
  // SendLine each would. The device is opened at the first line (raising 68
  // there when it cannot be); within a run the bytes are gathered, and a
  // failure of a write shows at the call that made it.
  void SendLines(std::span<const Text> lines, int emptyLinesAfter = 0);

  // Whether the device takes whole labels of Unicode lines
  // (PrinterDevice::UnicodeLabels): the PDF label printer under its label
  // layout. Such a device sets the label as written; any other gets code
  // page 437 through SendLines.
  bool TakesUnicodeLabels() const { return device_.UnicodeLabels() != nullptr; }
  // Sends one label whole to such a device, after the bytes gathered before
  // it. Opens the device as SendLines does (raising 68); a failure raises
  // as a write's does, at the piece marked last. Precondition:
  // TakesUnicodeLabels().
  void SendUnicodeLabel(const UnicodeLabel& label);

  // For a flow that forms printer lines itself (a list's labels, straight
  // from the file): where they go, after the bytes gathered, as far as the
  // end of the write being gathered. The kPrinterRoomPastWrite bytes after
  // that may be written too: the last lines formed may cross it, and go
  // with the next write. Opens the device as SendLines does (raising 68).
  // Empty unless the column is 0, as it is but after a line cut short.
  std::span<char> RoomForLines();
  // Sends the first `size` bytes of that room as they stand. Precondition:
  // they are lines of fewer than kPrinterWidth printable bytes, each ended
  // by CR LF, to which the rules add nothing: the column stays 0. Raises as
  // SendLines does. Until a write is filled, the room left begins after
  // them. Here, as it may come at every label: the common case is an add.
  void SendFormedLines(std::size_t size) {
    used_ += size;
    if (!inRun_ || used_ >= kPrinterWriteSize) FinishAppending();
  }

  // The lines sent from here on, to the next mark, are piece `number` of the
  // run (a copy of a label). Here, as it comes at every label of a list.
  void MarkPiece(int number) {
    // A piece that has sent nothing yet gives way to the next.
    if (!pieces_.empty() && pieces_.back().offset == used_) pieces_.pop_back();
    pieces_.push_back({static_cast<std::uint32_t>(used_), number});
  }
  // The piece holding the byte at which the failure raised last stands: for
  // a failed opening the piece being sent; nothing when no piece was marked
  // since the run began, and for a job that failed at the run's end.
  std::optional<int> FailedPiece() const { return failedPiece_; }

  // A print run starts: the bytes sent until EndRun are one job.
  void BeginRun();
  // Hands every byte gathered so far to the device, so that an error raised
  // elsewhere (a faulty field of a list) comes after the labels before it.
  void SendGathered();
  // The run is over: the gathered bytes go, then the device ends its job.
  // Raises the failure of a write, or 57 when the job failed.
  void EndRun();
  // An error cut the run short: the bytes not yet handed over are dropped
  // (nothing after a failure is sent), the job is ended all the same, and
  // nothing is raised, as the run's own error is the one that counts.
  void AbandonRun();
  bool InRun() const { return inRun_; }

  // At the program's end only; sends nothing.
  void Close();

  bool IsOpen() const { return open_; }
  int PrinterColumn() const { return column_; }

 private:
  // Before bytes are appended: the device open, the buffer made, whole
  // writes gone, so that used_ < kPrinterWriteSize.
  void StartAppending();
  // After: in a run, whole writes go; outside one, everything goes.
  void FinishAppending();
  // Opens the device before the first byte of a run, or of a send outside
  // one; a failed opening raises 68 and leaves the channel closed, so the
  // next line tries again.
  void OpenForSending();
  // Appends a line as sent from `column`, which is then 0.
  void AppendLine(int& column, const Text& text);
  void AppendLineEnd();
  // Before a piece is appended: every whole write gathered goes to the
  // device, so a piece (at most a printer line's bytes) always fits.
  void MakeRoom();
  // Hands the first `size` bytes gathered to the device in one write
  // (repeated while the device takes part of them). On a failure the column
  // is worked out from the bytes the device took, the rest is dropped and
  // the failure is raised.
  void TransmitFront(std::size_t size);
  // A failure stands at buffer_[at]: notes its piece, then drops the marks.
  void NoteFailedPiece(std::size_t at);

  static constexpr std::size_t kBufferSize = kPrinterWriteSize + kPrinterRoomPastWrite;

  PrinterDevice& device_;
  std::function<void()> beforeWait_;
  bool open_ = false;
  bool inRun_ = false;
  bool openedInRun_ = false;  // the device was opened for this run: EndRun is due
  // 0 to kPrinterWidth: printable bytes since the last CR, counting every
  // byte gathered so far.
  int column_ = 0;
  // Bytes formed but not yet handed to the device: buffer_[0, used_), made
  // at the first line. The column at the first of them.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int pendingColumn_ = 0;
  // Where each marked piece begins in buffer_, in order; the first may have
  // begun before buffer_[0] (its start offset is then 0). Invariant: every
  // start is at most used_.
  struct PieceStart {
    std::uint32_t offset;
    int number;
  };
  std::vector<PieceStart> pieces_;
  std::optional<int> failedPiece_;
};

}  // namespace korvan
