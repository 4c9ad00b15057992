#pragma once

// Files that are written whole or not at all: the bytes go to a new file
// beside the target under a name nobody can predict, which is renamed over
// the target only once it is complete. Also tells whether two paths name
// the same file, so that a writer never truncates one of its own inputs.

#include <string>

namespace zelplatform {

// Both paths name an existing file and it is the same one (device and
// inode here; volume and file index elsewhere), whatever links or
// spellings lead to it.
bool sameFile(const std::string& a, const std::string& b);

bool pathExists(const std::string& path);

// The path a write to `path` would reach: symbolic links in its last
// component are followed. A path that is no link comes back unchanged.
std::string resolveWriteTarget(const std::string& path);

// A fresh, unpredictable name in the folder of `target`, for a file to be
// created exclusively ("wbx"); empty when no random bytes can be had.
std::string siblingTemporaryName(const std::string& target);

// Makes the complete file `temporary` the new `target`: gives it the
// permissions of the file it replaces (a new file keeps those it was
// created with), writes it to the disk and renames it over the target.
// False with the reason in `error` on failure; `temporary` then still exists.
bool replaceWithFile(const std::string& temporary, const std::string& target, std::string* error);

// Makes writes past the process's file size limit fail with an error
// instead of ending the process.
void reportOversizeWritesAsErrors();

}  // namespace zelplatform
