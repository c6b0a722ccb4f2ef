#include "framework/net/sproto/sp_log.h"

#include "engine/log/log.h"

void SpLogError(std::string message) { engine::Log::Error(std::move(message)); }
void SpLogInfo(std::string message) { engine::Log::Info(std::move(message)); }
