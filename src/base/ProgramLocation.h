// Where the running program lives, recorded once at start-up.
#pragma once

#include <string>

// Records the directory and file name of the program and installs the
// out-of-memory handler. False if the path is empty.
bool SetProgramLocation(const char* programPath);
void ReleaseProgramLocation();

// Up to and including the last directory separator; empty if none.
const std::string& ProgramDirectory();
const std::string& ProgramFileName();
// ProgramDirectory followed by ProgramFileName.
std::string ProgramPath();
