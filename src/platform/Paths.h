// Paths and files as the operating system sees them.
//
// Windows separates directories with "\", marks drives with ":" and
// splits search lists at ";". Linux separates with "/" and splits lists at
// ":". File names are case-insensitive on Windows; on Linux a name that does
// not exist as written is matched without regard to case within its
// directory, so that a script can say "LIB.VOK" for lib.vok.
#pragma once

#include <string>
#include <vector>

// The separator the platform writes between a directory and a name.
char PathSeparator();
// True for a character that ends a directory part ("\" and ":" on Windows,
// "/" on Linux). The system accepts "/" in Windows paths, but a file name
// splits only at these.
bool EndsDirectoryPart(char c);
// The character that separates the entries of PATH and VOKPATH.
char SearchListSeparator();

// The existing regular file that `path` names: the path itself if it exists,
// else (Linux) the same directory with a case-insensitive match of the last
// name. Empty when there is none.
std::string ExistingFile(const std::string& path);

// ExistingFile for a program without an extension: on Linux the file must
// also be executable.
std::string ExistingExecutable(const std::string& path);

// The extensions of programs, in the order they are tried: VOK COM EXE CMD
// BAT on Windows; on Linux VOK, then "" (a file without extension that is
// executable), then the Windows ones for a name that carries one.
const std::vector<std::string>& ProgramExtensions();

// The system's Windows directory (Windows only; empty elsewhere).
std::string WindowsDirectory();

// The absolute form of a path (current directory prepended, "." and ".."
// resolved); the path itself if that fails.
std::string FullPath(const std::string& path);
// The same, false when it fails (on Windows also when the full path would
// not fit in MAX_PATH characters).
bool ResolveFullPath(const std::string& path, std::string* full);

// Whether two full paths name the same file as the file system compares
// names (without regard to case on Windows).
bool SamePath(const std::string& a, const std::string& b);

// Full path of the running program.
bool ExecutablePath(std::string* path);
