/*
 * Passes the module's error and info texts to GameLogger.
 */
#include "framework/net/sproto/sp_log.h"

#include "framework/core/game_logger.h"

void SpLogError(std::string message) { GameLogger::LogError(message); }
void SpLogInfo(std::string message) { GameLogger::Log(message); }
