#pragma once
// The module's single route to the log, so the framework logger can take it over in one place.

#include <string>

void SpLogError(std::string message);
void SpLogInfo(std::string message);
