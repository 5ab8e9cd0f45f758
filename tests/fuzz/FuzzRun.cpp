// Compiles and runs any text as a script (main called, as the command line
// does) under a statement budget, with the builtins that reach outside the
// process left out, in a temporary folder of its own.
#include "FuzzHost.h"

#include "core/eval/EnvironmentScope.h"
#include "core/run/Interpret.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // tmpfile and Interpret of a file name work here, nowhere else.
    static char folder[] = "/tmp/orvan-fuzz-XXXXXX";
    if (mkdtemp(folder) && chdir(folder) == 0)
        return 0;
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    host.Reset();
    EnvironmentScope* environment = CreateEnvironmentScope();
    InterpContext* cx = CreateTopContext(&host);
    RegisterBuiltinGroups(cx, FuzzHost::Harmless);
    std::string source(reinterpret_cast<const char*>(data), size);
    int exitCode = 0;
    InterpretSource(cx, source.c_str(), true, INTERP_TEXT, nullptr, &exitCode);
    DestroyContext(cx);
    DestroyEnvironmentScope(environment);
    return 0;
}
