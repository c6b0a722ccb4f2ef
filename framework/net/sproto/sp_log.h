#pragma once
// The module's single route to the log: the framework logger, with its severity switches.

#include <string>

void SpLogError(std::string message);
void SpLogInfo(std::string message);
