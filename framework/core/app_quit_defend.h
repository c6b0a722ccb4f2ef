#pragma once
// A quit guard offered to the game script: Init refuses every quit request, DoQuit lifts the
// veto and quits.

class AppQuitDefend {
 public:
  // Installs the veto; a second call does nothing.
  static void Init();
  // The veto: refuses the quit request.
  static bool DontQuit();
  // Removes the veto, then asks the application to quit.
  static void DoQuit();
};
