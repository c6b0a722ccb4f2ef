#pragma once
// The dialogue system's data asset as far as the script is concerned: its event hooks call
// CallEvent, which sends "CallTaskEvent" with the hook's parameter to the script's
// "HotFix_Project.EventHandler" through HotFixCallEvent. Main thread.

#include <string>

class DialogueSO {
 public:
  // Nothing happens while no script is loaded; a script exception propagates as
  // std::runtime_error with the script's stack.
  void CallEvent(const std::string& parm);
};
