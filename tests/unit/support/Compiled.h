// Compiles source in-process into a fresh top context, for tests that look
// at the token lists or at the messages of a compile.
#pragma once

#include "support/CapturingHost.h"

#include <string>

struct InterpContext;
struct TokenNode;

class Compiled {
public:
    // `isFile`: `source` names a file to compile instead of being the code.
    explicit Compiled(const std::string& source, bool isFile = false);
    ~Compiled();
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    bool ok() const { return ok_; }
    const std::string& errors() const { return host_.errors; }
    InterpContext* context() const { return cx_; }

    // The list of a function (":Global Initialization:" by default), dumped.
    std::string Tokens(const char* function = nullptr, bool withMarkers = false) const;
    bool HasFunction(const char* name) const;
    // The first node of the code outside functions.
    const TokenNode* GlobalList() const;

private:
    CapturingHost host_;
    InterpContext* cx_;
    bool ok_;
};
