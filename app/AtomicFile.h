// Replacing a file so that a crash or power loss at any moment leaves either the old or
// the new contents: write a temporary file in the same directory, fsync it, rename it
// over the target, fsync the directory.
#pragma once

#include <string>

namespace AtomicFile {

// The temporary file used while replacing path.
std::string temporaryPathFor(const std::string& path);

// False when any step fails; the target is then untouched and the temporary file removed.
[[nodiscard]] bool replace(const std::string& path, const std::string& bytes);

}  // namespace AtomicFile
