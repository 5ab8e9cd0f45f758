// Tokenizes files with the Vok TextMate grammar through vscode-textmate, the
// engine of VS Code, and prints the scopes at the asked positions.
//
//   node textmate_tokens.js ENGINE_DIR GRAMMAR REQUEST.json
//
// The request is [{"file": path, "positions": [[line, column], ...]}] with
// 1-based lines and columns; the answer, on standard output, is one list per
// file of the scope stacks (outermost first) at those positions.
"use strict";
const fs = require("fs");
const path = require("path");

const [engineDir, grammarPath, requestPath] = process.argv.slice(2);
const load = (name) => require(path.join(engineDir, "node_modules", name));
const oniguruma = load("vscode-oniguruma");
const textmate = load("vscode-textmate");

async function main() {
    const wasm = fs.readFileSync(path.join(engineDir, "node_modules", "vscode-oniguruma", "release",
                                           "onig.wasm"));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
    const registry = new textmate.Registry({
        onigLib: Promise.resolve({
            createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
            createOnigString: (text) => new oniguruma.OnigString(text),
        }),
        loadGrammar: async () =>
            textmate.parseRawGrammar(fs.readFileSync(grammarPath, "utf8"), grammarPath),
    });
    const grammar = await registry.loadGrammar("source.vok");
    const answer = [];
    for (const { file, positions } of JSON.parse(fs.readFileSync(requestPath, "utf8"))) {
        const lines = fs.readFileSync(file, "latin1").split(/\r?\n/);
        const lineScopes = [];
        let state = textmate.INITIAL;
        for (const line of lines) {
            const result = grammar.tokenizeLine(line, state);
            lineScopes.push(result.tokens);
            state = result.ruleStack;
        }
        answer.push(positions.map(([line, column]) => {
            const token = (lineScopes[line - 1] || []).find(
                (t) => t.startIndex <= column - 1 && column - 1 < t.endIndex);
            return token ? token.scopes : [];
        }));
    }
    process.stdout.write(JSON.stringify(answer));
}

main().catch((error) => {
    console.error(error.stack || String(error));
    process.exit(1);
});
