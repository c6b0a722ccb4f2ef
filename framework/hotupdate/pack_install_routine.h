#pragma once
// The verify-and-unpack routine of one downloaded pack, one step per frame: verify the MD5,
// then extract one entry per frame, then install and go on with the next pack.

#include <cstddef>
#include <optional>
#include <string>

#include "framework/hotupdate/pack_install.h"

class HotUpdater;

class PackInstallRoutine {
 public:
  // updater must outlive the routine (it owns it).
  explicit PackInstallRoutine(HotUpdater& updater);
  // One frame's step; true when the routine has finished.
  bool Step();

 private:
  enum class Phase { Announce, Verify, Open, Extract, Install };
  bool Verify();
  bool OpenArchive();
  bool ExtractNext();
  void Install();
  bool Abandon(const std::string& error);

  HotUpdater& m_updater;
  Phase m_phase = Phase::Announce;
  std::string m_path;
  std::optional<PackInstall> m_install;
  size_t m_index = 0;
};
