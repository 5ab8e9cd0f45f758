// Paths and files as the operating system sees them.
//
// Windows separates directories with "\" (and "/"), marks drives with ":" and
// splits search lists at ";". Linux separates with "/" and splits lists at
// ":". File names are case-insensitive on Windows; on Linux a name that does
// not exist as written is matched without regard to case within its
// directory, so that a script can say "LIB.VOK" for lib.vok.
#pragma once

#include <string>

// The separator the platform writes between a directory and a name.
char PathSeparator();
// True for a character that ends a directory part ("\" "/" ":" on Windows).
bool EndsDirectoryPart(char c);
// The character that separates the entries of PATH and VOKPATH.
char SearchListSeparator();

// The existing regular file that `path` names: the path itself if it exists,
// else (Linux) the same directory with a case-insensitive match of the last
// name. Empty when there is none.
std::string ExistingFile(const std::string& path);

// The absolute form of a path (current directory prepended, "." and ".."
// resolved); the path itself if that fails.
std::string FullPath(const std::string& path);

// Whether two full paths name the same file as the file system compares
// names (without regard to case on Windows).
bool SamePath(const std::string& a, const std::string& b);

// Full path of the running program.
bool ExecutablePath(std::string* path);
