#include "pdf/continuous_form.h"

#include "pdf/form_bytes.h"
#include "pdf/stock.h"

namespace korvan {
using namespace form_bytes;

ContinuousForm::ContinuousForm(int columns, FormCanvas& canvas) : columns_(columns), canvas_(canvas) {}

std::size_t ContinuousForm::Feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (!Take(static_cast<unsigned char>(data[i]))) return i;
  }
  return size;
}

bool ContinuousForm::Flush() {
  if (pending_.empty()) return true;
  const bool ok = canvas_.PrintText(pendingLine_, static_cast<int>(pendingColumn_), pending_);
  pending_.clear();
  return ok;
}

void ContinuousForm::NextLabel() {
  ++label_;
  used_ = false;
  line_ = 0;
}

bool ContinuousForm::Take(unsigned char byte) {
  if (!used_) {
    // Text gathered so far belongs to the label before; it goes first.
    if (!Flush() || !canvas_.StartLabel(label_)) return false;
    used_ = true;
  }
  if (byte >= 32) {
    if (column_ < columns_) {
      const bool follows = !pending_.empty() && pendingLine_ == line_ &&
                           pendingColumn_ + static_cast<std::int64_t>(pending_.size()) == column_;
      if (!follows) {
        if (!Flush()) return false;
        pendingLine_ = line_;
        pendingColumn_ = column_;
      }
      pending_ += static_cast<char>(byte);
    }
    ++column_;
    return true;
  }
  switch (byte) {
    case kCarriageReturn: column_ = 0; break;
    case kLineFeed:
      if (++line_ == kLinesPerLabel) NextLabel();
      break;
    case kTab: {
      constexpr auto stop = static_cast<std::int64_t>(kTabStop);
      column_ = (column_ / stop + 1) * stop;
      break;
    }
    case kBackspace:
      if (column_ > 0) --column_;
      break;
    case kFormFeed: NextLabel(); break;
    default: break;
  }
  return true;
}

}  // namespace korvan
