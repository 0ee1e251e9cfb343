#include "pdf/page_group_blanker.h"

namespace korvan {

bool PageGroupBlanker::Write(const unsigned char* data, std::size_t size) {
  held_.append(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = held_.find(kCairoPageGroup); at != std::string::npos;
       at = held_.find(kCairoPageGroup, at + kCairoPageGroup.size())) {
    // Blanks, and the line end after them, in place of the entry.
    held_.replace(at, kCairoPageGroup.size() - 1, kCairoPageGroup.size() - 1, ' ');
  }
  // What is held back could be the start of an entry cut by this write.
  const std::size_t keep = std::min(held_.size(), kCairoPageGroup.size() - 1);
  const std::size_t ready = held_.size() - keep;
  if (ready == 0) return true;
  const bool written = out_(reinterpret_cast<const unsigned char*>(held_.data()), ready);
  held_.erase(0, ready);
  return written;
}

bool PageGroupBlanker::Finish() {
  if (held_.empty()) return true;
  const bool written = out_(reinterpret_cast<const unsigned char*>(held_.data()), held_.size());
  held_.clear();
  return written;
}

}  // namespace korvan
