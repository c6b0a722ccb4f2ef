#pragma once
// Callbacks by protocol name for decoded packets: requests the server sends and responses to
// the client's requests. Main thread only.
//
// Response callbacks are kept per protocol name, not per request: a callback registered for
// "sayhello" is called for every later "sayhello" response until it is removed.

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/delegate.h"
#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_rpc.h"

// (protocol name, decoded object or null)
using ProtocolCallback = Delegate<const std::string&, const SpObject*>;
// The connection hands each decoded result to this.
using OnRecvData = std::function<void(const SpRpcResult&)>;

class ProtocolProcessor {
 public:
  using Table = std::unordered_map<std::string, std::vector<ProtocolCallback>>;

  // Replaces both tables with empty ones.
  ProtocolProcessor();

  // Request picks the request table, Response and Unknown the response table. A callback
  // already in the name's list is moved to its end.
  static void AddCallback(SpRpcOp operation, const std::string& protocolName, const ProtocolCallback& callback);
  static void RemoveCallback(SpRpcOp operation, const std::string& protocolName, const ProtocolCallback& callback);

  // Calls the callbacks of the result's protocol and direction. A failing callback is logged
  // (its error and the current stack) and ends this result's dispatch; it never reaches the
  // connection.
  void onRecvData(const SpRpcResult& result);

  static Table s_onSvrRequestCallback;
  static Table s_onSvrResponseCallback;

 private:
  static void invokeCallback(Table& table, const std::string& protocolName, const SpObject* arg);
};
