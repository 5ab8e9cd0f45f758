// The process environment as the C runtime holds it.
#pragma once

// The runtime's environment block: "name=text" entries ended by a null
// entry. Owned by the runtime; copy what must outlive a change to it.
char** ProcessEnvironmentBlock();
