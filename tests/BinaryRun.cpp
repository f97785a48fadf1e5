// The one place the tests start the game binary (see RunBinary).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"

namespace test {

BinaryRun RunBinary(const std::string& args, const std::optional<std::string>& script) {
  const std::string dir = MakeTempDir("bin");
  std::string cmd = std::string(PILGRIM_BINARY) + " " + args;
  if (args.find("--data") == std::string::npos) cmd += " --data " + dir + "/data";
  if (script) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the binary starts.
    std::ofstream(dir + "/script.txt", std::ios::binary) << *script;
    cmd += " --script " + dir + "/script.txt";
  }
  cmd += " >" + dir + "/out.txt 2>" + dir + "/err.txt";
  BinaryRun run;
  const int status = std::system(cmd.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFileText(dir + "/out.txt");
  run.err = ReadFileText(dir + "/err.txt");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // With exceptions turned off, a line that does not parse comes back as a discarded value
    // instead of throwing, and its raw text is stored.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    run.states.push_back(j.is_discarded() ? nlohmann::json(line) : std::move(j));
  }
  // Both outputs are in memory by now, so the directory can go.
  std::filesystem::remove_all(dir);
  return run;
}

}  // namespace test
