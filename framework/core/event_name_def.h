#pragma once
// Names of the events the framework itself raises on the event bus.

struct EventNameDef {
  static constexpr const char* LANGUAGE_TYPE_CHANGED = "LANGUAGE_TYPE_CHANGED";
};
