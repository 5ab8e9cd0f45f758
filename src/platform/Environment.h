// The process environment as the C runtime holds it.
#pragma once

// The runtime's environment block: "name=text" entries ended by a null
// entry. Owned by the runtime; copy what must outlive a change to it.
char** ProcessEnvironmentBlock();

// Makes `block` the runtime's environment (what its getenv and program start
// read) and returns the block that was in force.
char** SwapRuntimeEnvironment(char** block);
