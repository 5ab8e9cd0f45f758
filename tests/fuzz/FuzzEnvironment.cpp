// The environment-entry parser: each line of the input is one "NAME...=text"
// entry of a process environment; every variable named is bound from its
// entries, written back as text and published again.
#include "FuzzHost.h"

#include "core/eval/EnvironmentScope.h"
#include "core/eval/Scope.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    host.Reset();
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i] != 0)
            lines.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> entries;
    std::set<std::string> names;
    for (const std::string& line : lines) {
        entries.push_back(line.c_str());
        size_t end = line.find_first_of("=.[");
        if (end != std::string::npos && end > 0)
            names.insert(line.substr(0, end));
    }
    entries.push_back(nullptr);

    EnvironmentScope* environment = CreateEnvironmentScope(entries.data());
    InterpContext* cx = CreateTopContext(&host);
    for (const std::string& name : names) {
        cx->runState = RunState::Normal;
        if (Value* variable = BindEnvironmentVariable(cx, name.c_str())) {
            std::string text = ValueToEnvironmentText(variable);
            (void)ApplyEnvironmentText(variable, cx, ("=" + text).c_str());
        }
    }
    cx->runState = RunState::Normal;
    PublishEnvironment();
    DestroyContext(cx);
    DestroyEnvironmentScope(environment);
    return 0;
}
