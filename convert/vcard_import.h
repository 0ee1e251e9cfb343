#pragma once
// The contacts of a vCard file into labels, one a contact: those without
// the address asked for are left out, and every one of them is told.

#include <cstddef>
#include <string_view>

#include "convert/contact.h"
#include "convert/vcard_reader.h"

namespace korvan {

class AddressLabels;
class ImportReports;
struct AddressFileOptions;

class VcardImport {
 public:
  // `textIsUtf8` as VcardReader takes it; the values of no CHARSET are in
  // the options' encoding.
  VcardImport(const AddressFileOptions& options, bool textIsUtf8, ImportReports& reports, AddressLabels& labels);

  // Throws Refusal when a value is not valid in its character set.
  void Feed(std::string_view bytes) { reader_.Feed(bytes); }
  void Finish() { reader_.Finish(); }

  std::size_t contacts() const { return reader_.contacts(); }

 private:
  void TakeContact(Contact&& contact, bool ended);

  const ContactLabelOptions& options_;
  ImportReports& reports_;
  AddressLabels& labels_;
  VcardReader reader_;
};

}  // namespace korvan
