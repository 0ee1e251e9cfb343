#include "pdf/form_reader.h"

#include "pdf/form_bytes.h"

namespace korvan {
using namespace form_bytes;

namespace {

constexpr int kChannelWidth = 80;  // the printer channel's line width

}  // namespace

std::size_t FormReader::Feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (!Take(static_cast<unsigned char>(data[i]))) return i;
  }
  return size;
}

bool FormReader::Flush() { return used_ ? EndLabel() : true; }

bool FormReader::EndLabel() {
  const bool taken = taker_.TakeLabel(label_, text_);
  for (std::string& line : text_.lines) line.clear();
  text_.beyond.fill(0);
  ++label_;
  used_ = false;
  line_ = 0;
  return taken;
}

void FormReader::Print(unsigned char byte) {
  std::string& line = text_.lines[static_cast<std::size_t>(line_)];
  if (column_ < LabelText::kMostCharacters) {
    if (line.size() <= column_) line.resize(column_ + 1, ' ');
    line[column_] = static_cast<char>(byte);
  } else {
    ++text_.beyond[static_cast<std::size_t>(line_)];
  }
  ++column_;
}

bool FormReader::Take(unsigned char byte) {
  used_ = true;
  if (break_ == Break::kCarriageReturn) {
    break_ = Break::kNone;
    if (byte == kCarriageReturn) {
      // The channel's break: the line goes on.
      printerColumn_ = 0;
      break_ = Break::kLineFeed;
      return true;
    }
  } else if (break_ == Break::kLineFeed) {
    break_ = Break::kNone;
    if (byte == kLineFeed) return true;
    // A CR without its LF was a CR of the text after all.
    column_ = 0;
  }
  if (byte >= 32) {
    Print(byte);
    if (++printerColumn_ == kChannelWidth) break_ = Break::kCarriageReturn;
    return true;
  }
  switch (byte) {
    case kCarriageReturn:
      column_ = 0;
      printerColumn_ = 0;
      break;
    case kLineFeed:
      // Down a line and not back, as on the form.
      if (++line_ == kLinesPerLabel) return EndLabel();
      break;
    case kTab: column_ = (column_ / kTabStop + 1) * kTabStop; break;
    case kBackspace:
      if (column_ > 0) --column_;
      if (printerColumn_ > 0) --printerColumn_;
      break;
    case kFormFeed: return EndLabel();
    default: break;
  }
  return true;
}

}  // namespace korvan
