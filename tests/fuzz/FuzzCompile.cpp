// The front end on any text: tokenizer, preprocessor and compile of a source
// in a fresh top context. A compile may fail; it must not crash or leak.
#include "FuzzHost.h"

#include "core/frontend/Tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    host.Reset();
    InterpContext* cx = CreateTopContext(&host);
    RegisterBuiltinGroups(cx, FuzzHost::Harmless);
    std::string source(reinterpret_cast<const char*>(data), size);
    CompileSource(cx, &source, false);
    DestroyContext(cx);
    return 0;
}
