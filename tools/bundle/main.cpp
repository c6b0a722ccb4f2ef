// bundle pack SRC_DIR -o NAME.bundle | bundle list NAME.bundle | bundle extract NAME.bundle -o DIR
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/bundle/bundle_archive.h"

namespace {

constexpr const char* USAGE = "usage: bundle pack SRC_DIR -o NAME.bundle | list NAME.bundle | extract NAME.bundle -o DIR";

// Every failure is one line on stderr and exit status 1.
int Failed(const std::string& problem) {
  // problem must hold no line break, or the failure would take more than one line.
  std::cerr << "bundle: " << problem << '\n';
  return 1;
}

// Splits "CMD INPUT [-o OUTPUT]" in either order of INPUT and -o.
bool ParseArguments(const std::vector<std::string>& args, std::string& input, std::string& output, std::string& problem) {
  // Starts after the command, which is at index 0.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) {
        problem = "-o needs a path";
        return false;
      }
      // Takes the next argument whatever it looks like; a repeated -o replaces the earlier value.
      output = args[++i];
    } else if (input.empty() && (args[i].empty() || args[i][0] != '-')) {
      input = args[i];
    } else {
      // Reached by a second input or by an option other than -o: in "pack a b -o c", a becomes the
      // input and b ends up here.
      problem = "unexpected argument '" + args[i] + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Failed(std::string("no command; ") + USAGE);
  const std::string& command = args[0];
  std::string input;
  std::string output;
  std::string problem;
  // Runs before the command is looked at, so a stray argument is reported ahead of an unknown
  // command.
  if (!ParseArguments(args, input, output, problem)) return Failed(problem + "; " + USAGE);

  if (command == "pack" || command == "extract") {
    // ParseArguments accepts a command line with parts left out; an empty string here means not
    // given.
    if (input.empty() || output.empty())
      return Failed(command + " needs " + (command == "pack" ? "SRC_DIR -o NAME.bundle" : "NAME.bundle -o DIR"));
    if (command == "pack") {
      auto entries = bundle_tool::PackBundle(input, output);
      if (!entries) return Failed(entries.Error());
      std::cout << "packed " << entries->size() << " assets into " << output << '\n';
    } else {
      auto files = bundle_tool::ExtractBundle(input, output);
      if (!files) return Failed(files.Error());
      std::cout << "extracted " << *files << " files into " << output << '\n';
    }
    return 0;
  }
  if (command == "list") {
    if (input.empty() || !output.empty()) return Failed("list needs NAME.bundle and no -o");
    auto entries = bundle_tool::ListBundle(input);
    if (!entries) return Failed(entries.Error());
    // One entry per line, with a tab between name and size.
    for (const bundle_tool::BundleEntry& entry : *entries) std::cout << entry.name << '\t' << entry.size << '\n';
    return 0;
  }
  return Failed("unknown command '" + command + "'; " + USAGE);
}
