#pragma once
// The localisation components that templates name by text ("FontTest", "I18NText",
// "I18NImage"): the program registers them at start, before any template loads.

void RegisterI18NTypes();
