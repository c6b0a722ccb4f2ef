#pragma once
// Connection states and the listener that hears them, on the main thread, one change a frame.

#include <optional>
#include <string>

enum class NetState : int {
  ConnectStart = 0,
  ConnectSuccess = 1,
  ConnectFail = 2,
  Disconnect = 3,
  ResendStart = 4,
  ResendSuccess = 5,
  ResendFail = 6,
  Error = 7,
};

const char* NetStateName(NetState state);

// The param is the receive error's message for Error from the receive path, otherwise none.
using NetStateValue = std::optional<std::string>;

struct NetStateParam {
  NetState netstate = NetState::Disconnect;
  NetStateValue param;
};

class INetStateListener {
 public:
  virtual ~INetStateListener() = default;
  virtual void OnNetStateChanged(NetState state, const NetStateValue& param) = 0;
};
