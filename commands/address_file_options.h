#pragma once
// The options of korvan import that say how an address file is read, which
// korvan print --from takes too.

#include <set>
#include <string>

#include "commands/command_options.h"
#include "convert/address_file.h"

namespace korvan {

// Their names, with their dashes.
extern const std::set<std::string> kAddressFileValueOptions;
extern const std::set<std::string> kAddressFileFlagOptions;
extern const std::set<std::string> kAddressFileOptionalValueOptions;  // --households, --households=family

// The options of `parsed` that say how the file is read; the file itself is
// not set. Throws Refusal for one that cannot be used.
AddressFileOptions AddressFileOptionsOf(const ParsedArguments& parsed);

}  // namespace korvan
