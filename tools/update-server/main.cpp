// update-server: serves a published update site over HTTP or HTTPS on loopback.

#include <iostream>
#include <string>
#include <vector>

#include "tools/update-server/file_server.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto options = update_server::ParseServerOptions(args);
  if (!options) {
    std::cerr << "update-server: " << options.Error() << "\n" << update_server::SERVER_USAGE;
    return 2;
  }
  try {
    update_server::FileServer server(std::move(*options), std::cout);
    // The first line is the port, so a caller that asked for port 0 learns which one it got.
    std::cout << server.Port() << std::endl;
    server.Run();
  } catch (const std::exception& error) {
    std::cerr << "update-server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
