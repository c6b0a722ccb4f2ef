/*
 * Routes each decoded packet to the callbacks registered under its protocol name, with one table
 * for server requests and one for responses. The tables are static, so AddCallback and
 * RemoveCallback need no instance, while onRecvData picks the table by the result's Op.
 * invokeCallback then runs a copy of the name's list and afterwards prunes entries that are empty
 * or no longer live. Constructing a processor empties both tables, so callbacks have to be
 * registered after it.
 */
#include "framework/net/protocol_processor.h"

#include <algorithm>
#include <exception>

#include "engine/log/stack_trace.h"
#include "framework/core/game_logger.h"

ProtocolProcessor::Table ProtocolProcessor::s_onSvrRequestCallback;
ProtocolProcessor::Table ProtocolProcessor::s_onSvrResponseCallback;

namespace {

ProtocolProcessor::Table& TableFor(SpRpcOp operation) {
  return operation == SpRpcOp::Request ? ProtocolProcessor::s_onSvrRequestCallback
                                       : ProtocolProcessor::s_onSvrResponseCallback;
}

const char* OpName(SpRpcOp op) {
  switch (op) {
    case SpRpcOp::Request: return "Request";
    case SpRpcOp::Response: return "Response";
    case SpRpcOp::Unknown: return "Unknown";
  }
  return "Unknown";
}

}  // namespace

ProtocolProcessor::ProtocolProcessor() {
  s_onSvrRequestCallback = Table();
  s_onSvrResponseCallback = Table();
}

void ProtocolProcessor::AddCallback(SpRpcOp operation, const std::string& protocolName, const ProtocolCallback& callback) {
  std::vector<ProtocolCallback>& list = TableFor(operation)[protocolName];
  // Erasing first keeps one entry per callback: with [A, B], adding A again gives [B, A], not a
  // list that calls A twice.
  if (auto it = std::find(list.begin(), list.end(), callback); it != list.end()) list.erase(it);
  list.push_back(callback);
}

void ProtocolProcessor::RemoveCallback(SpRpcOp operation, const std::string& protocolName, const ProtocolCallback& callback) {
  Table& table = TableFor(operation);
  auto it = table.find(protocolName);
  if (it == table.end()) return;
  std::erase(it->second, callback);
}

void ProtocolProcessor::onRecvData(const SpRpcResult& result) {
  try {
    const std::string name = result.Protocol ? result.Protocol->Name : std::string();
    // Points into result, so a callback must not keep the pointer after it returns.
    const SpObject* arg = result.Arg ? &*result.Arg : nullptr;
    if (result.Op == SpRpcOp::Request) {
      invokeCallback(s_onSvrRequestCallback, name, arg);
    } else if (result.Op == SpRpcOp::Response) {
      invokeCallback(s_onSvrResponseCallback, name, arg);
    } else {
      GameLogger::LogError(std::string("onRecvData error,result.Op:") + OpName(result.Op));
    }
  } catch (const std::exception& e) {
    GameLogger::LogError(std::string("exception: ") + e.what());
    GameLogger::LogError("environment stackTrace: " + engine::CurrentStackTrace());
  } catch (...) {
    GameLogger::LogError("exception: unknown error");
    GameLogger::LogError("environment stackTrace: " + engine::CurrentStackTrace());
  }
}

void ProtocolProcessor::invokeCallback(Table& table, const std::string& protocolName, const SpObject* arg) {
  auto it = table.find(protocolName);
  if (it == table.end()) return;
  // A copy: callbacks added or removed by these calls take effect from the next result.
  const std::vector<ProtocolCallback> snapshot = it->second;
  // Liveness is tested just before each call, since an earlier callback may have ended a later
  // one's target. A throw leaves for onRecvData and skips the pruning below until a later dispatch
  // of this name completes.
  for (const ProtocolCallback& callback : snapshot)
    if (callback && callback.IsLive()) callback(protocolName, arg);
  // The table may have changed under the calls; look the list up again.
  if (auto again = table.find(protocolName); again != table.end())
    std::erase_if(again->second, [](const ProtocolCallback& c) { return !c || !c.IsLive(); });
}
