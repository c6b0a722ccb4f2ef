// The headless client: ./dev demo runs it with --demo.
#include <iostream>
#include <string_view>
#include <vector>

#include "apps/client/client_options.h"
#include "apps/client/headless_client.h"
#include "apps/client/net_probe.h"
#include "apps/client/update_only.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = ParseClientOptions(args);
  if (!options) {
    std::cerr << "client: " << options.Error() << "\n";
    // Status 2 means the options were unusable, while the probe uses 1 for a run that failed.
    return 2;
  }
  if (options->help) {
    std::cout << ClientHelpText();
    return 0;
  }
  // The order decides when options are mixed: updateOnly wins over netProbe, and the full launch
  // runs when neither is set.
  if (options->updateOnly) return RunUpdateOnly(*options, std::cout, std::cerr);
  if (!options->netProbe.empty()) return RunNetProbeMode(*options, std::cout, std::cerr);
  return RunHeadlessClient(*options, std::cout);
}
