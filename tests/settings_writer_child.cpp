// Writes settings, saves them, then leaves a large batch of unsaved changes in flight and
// waits to be killed. Usage: settings_writer_child FILE ROUND
// Prints "saved" on stdout once Save() has returned.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/settings/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE ROUND\n", argv[0]);
    return 2;
  }
  engine::SettingsStore store(argv[1]);
  const std::string round = argv[2];
  store.SetString("round", round);
  store.SetString("语言_" + round, "简体中文");
  store.SetInt("count_" + round, 1000 + std::stoi(round));
  store.SetFloat("MUSIC_VOLUME_FACTOR", 0.75f);
  engine::SettingsResult saved = store.Save();
  if (!saved.Ok()) {
    std::fprintf(stderr, "%s\n", saved.error.c_str());
    return 1;
  }
  // Far more than SQLite's page cache holds, so pages of the open transaction spill into the
  // file itself before the kill; the next open must roll them back from the journal.
  const std::string bulk(1000, 'u');
  for (int i = 0; i < 8000; ++i) store.SetString("unsaved_" + std::to_string(i), bulk);
  store.SetString("round", "unsaved");
  store.DeleteKey("语言_" + round);

  std::fputs("saved\n", stdout);
  std::fflush(stdout);
  for (;;) pause();
}
