/*
 * Passes the command line and the standard streams to RunSprotoCli and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/sproto/sproto_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunSprotoCli(args, std::cin, std::cout, std::cerr);
}
