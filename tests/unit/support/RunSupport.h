// Running Vok code in-process for the evaluator's tests: the code is loaded
// into the fixture's top context (as INTERP_LOAD does), so its global
// variables stay there to be looked at afterwards.
#pragma once

#include "support/EvalTestSupport.h"

#include <string>

class RunTest : public EvalTest {
protected:
    // Compiles and runs `code` (no main). True when it ran without an error;
    // `*exitCode` gets the run's code.
    bool Run(const std::string& code, int* exitCode = nullptr);
    // A global variable the code made, or null.
    Value* Global(const char* name);
    // Describe() of a global, or "missing".
    std::string Show(const char* name);
    // How often `text` occurs in what the run wrote.
    int Occurrences(const std::string& text) const;
};
