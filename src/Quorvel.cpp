// The program: the window without arguments, the command line with them.

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ConvertCommand.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "convert") {
    return quorvel::ConvertCommand({args.begin() + 1, args.end()}, stderr);
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(quorvel::UsageText().c_str(), stdout);
    return quorvel::kExitOk;
  }
  std::fputs(quorvel::UsageText().c_str(), args.empty() ? stdout : stderr);
  return args.empty() ? quorvel::kExitOk : quorvel::kExitBadInput;
}
