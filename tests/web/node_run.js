// Runs the browser build under Node as the native binary runs:
//   node --no-experimental-fetch tests/web/node_run.js build-web/pilgrim.js ARGS...
// The build's data file is found beside its script whatever the working
// directory, and the machine's files are reached from that directory
// (pre.js). The script runs as a page's script would, at the top level, so
// that it takes the Module given here. (Node's own fetch would be taken for
// a browser's and fail on file paths.)
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const script = path.resolve(process.argv[2]);
globalThis.Module = {
  arguments: process.argv.slice(3),
  locateFile: (name) => path.join(path.dirname(script), name),
  // Written at once: console.log into a pipe is asynchronous, and the
  // game's exit would cut what is still queued.
  print: (line) => fs.writeSync(1, line + "\n"),
  printErr: (line) => fs.writeSync(2, line + "\n"),
};
globalThis.require = require;
globalThis.__dirname = path.dirname(script);
globalThis.__filename = script;
vm.runInThisContext(fs.readFileSync(script, "utf8"), { filename: script });
