#pragma once
// The name-forming rule: a typed name (and the extension a flow appends) in
// full form on drive C:, the directories from the root and the file's name,
// upper case. The checks apply to what the user typed; the current
// directory is put in front as the host stores it. Pure.

#include "console/host_interfaces.h"
#include "console/text.h"

namespace korvan {

// The typed name and the extension as one file name, from the root: the
// directories and, last, the name. Raises 68 for a device form or a drive
// other than C:, 64 for a name the rule refuses.
DosPath FormFileName(const Text& typedName, const Text& extension, const DosPath& currentDirectory);

// A listing pattern in full form: wildcards are allowed in its last
// component, and a pattern that names only a drive or a directory lists
// every entry ("*.*").
struct FormedPattern {
  DosPath directory;  // from the root
  Text name;          // upper case, may hold * and ?
};
FormedPattern FormPattern(const Text& pattern, const DosPath& currentDirectory);

// True when the host name is one the rule can give back: one to eight
// characters, optionally a dot and one to three more, none of them refused.
bool FitsEightDotThree(const Text& name);

// The DOS wildcard match of an 8.3 name against a formed pattern name,
// without regard to case: * fills the rest of the name or extension with ?,
// and ? matches any character or the padding after a shorter name.
bool MatchesWildcard(const Text& patternName, const Text& name);

}  // namespace korvan
