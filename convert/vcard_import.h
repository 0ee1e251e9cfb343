#pragma once
// The contacts of a vCard file into labels, one a contact: those without
// the address asked for are left out, and every one of them is told.

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/contact.h"
#include "convert/csv_import.h"
#include "convert/label_lines.h"
#include "convert/vcard_reader.h"

namespace korvan {

class VcardImport {
 public:
  // `encoding` and `textIsUtf8` as VcardReader takes them.
  VcardImport(const ContactLabelOptions& options, const std::string& encoding, bool textIsUtf8, ImportReports& reports,
              Cp437Conversion& conversion, LabelSink sink);

  // Throws Refusal when a value is not valid in its character set.
  void Feed(std::string_view bytes) { reader_.Feed(bytes); }
  void Finish() { reader_.Finish(); }

  std::size_t contacts() const { return reader_.contacts(); }
  std::size_t labels() const { return labels_; }
  std::size_t labelsWithText() const { return labelsWithText_; }

 private:
  void TakeContact(Contact&& contact, bool ended);

  const ContactLabelOptions& options_;
  ImportReports& reports_;
  LabelLines lines_;
  LabelSink sink_;
  VcardReader reader_;
  std::size_t labels_ = 0;
  std::size_t labelsWithText_ = 0;
};

}  // namespace korvan
