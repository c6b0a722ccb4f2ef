/*
 * Connects the script's ClientNet class with the native network client. Calls that connect, send
 * or listen go through Client(), which initialises the shared instance if it has no processor yet.
 * States and answers travel the other way through ToScript, as static calls on the managed
 * ClientNet. One static ScriptStateForwarder serves both directions: it listens for states, and
 * its address is the key of the answer callback.
 */
#include <mono/metadata/object.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "framework/net/client_net.h"
#include "framework/scripthost/delegate_registry.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_values.h"

using engine::script::ToUtf8;
using engine::script::Value;

namespace {

// Built on first use, so SetScriptGameServer may run before or after the bindings are registered.
std::string& GameServer() {
  static std::string hostPort;
  return hostPort;
}

// The script's callbacks live in the managed ClientNet; native code hands it each event.
void ToScript(std::string_view method, std::vector<Value> args) {
  HotFixMgr* host = HotFixMgr::Instance();
  // Without a script host or domain the event is dropped silently. With one, a script error is
  // thrown on to the native code that raised the event.
  if (host == nullptr || !host->appdomain) return;
  (void)ValueOrThrow(host->appdomain->InvokeStatic("ClientNet", method, args));
}

// One listener per ClientNet instance forwards every state to the script.
class ScriptStateForwarder : public INetStateListener {
 public:
  // Calling this again with the same client changes nothing, so Connect and ListenToStates can
  // both use it in any order. A second registration would risk delivering each state to the script
  // twice.
  void ListenTo(ClientNet* client) {
    if (m_client.Get() == client) return;
    m_client = client;
    client->AddNetStateListener(this);
  }
  void OnNetStateChanged(NetState state, const NetStateValue& param) override {
    // A state without a parameter is sent with an empty Value, so DispatchState gets two arguments
    // either way.
    ToScript("DispatchState", {static_cast<int32_t>(state), param ? Value(*param) : Value()});
  }

 private:
  engine::Ref<ClientNet> m_client;
};

// The static object keeps one address for the whole process, which both the listener registration
// and the callback key in Send depend on.
ScriptStateForwarder& Forwarder() {
  static ScriptStateForwarder forwarder;
  return forwarder;
}

// Text, integer and boolean fields of a table answer; nested values are not carried.
void DeliverAnswer(const std::string& proto, const SpObject* answer) {
  // A null or non-table answer still produces the begin and end calls, with no fields between
  // them. For a table with name "a", level 3, ok true and a nested list, the script gets
  // AnswerText for name, AnswerInteger with 3 for level and with 1 for ok, and nothing for the
  // list. An error thrown by one of these calls ends the delivery there.
  ToScript("BeginAnswer", {proto});
  if (answer != nullptr && answer->IsTable()) {
    answer->ForEachEntry([](std::string_view key, const SpObject& value) {
      if (value.IsString()) ToScript("AnswerText", {std::string(key), std::string(value.AsString())});
      else if (value.IsInteger()) ToScript("AnswerInteger", {std::string(key), value.AsLong()});
      else if (value.IsBoolean()) ToScript("AnswerInteger", {std::string(key), int64_t{value.AsBoolean() ? 1 : 0}});
    });
  }
  ToScript("EndAnswer", {proto});
}

// A null array counts as an empty list, but a null element is refused with its position, for
// example "null field name at 2".
std::vector<std::string> Texts(MonoArray* array, const char* what) {
  std::vector<std::string> texts;
  if (array == nullptr) return texts;
  const uintptr_t count = mono_array_length(array);
  for (uintptr_t i = 0; i < count; ++i) {
    MonoString* text = mono_array_get(array, MonoString*, i);
    if (text == nullptr) throw std::invalid_argument(std::string("null ") + what + " at " + std::to_string(i));
    texts.push_back(ToUtf8(text));
  }
  return texts;
}

// Pairs the two arrays by index, and every value is stored as text. The lengths are compared first
// because the loop runs over names and would otherwise read past the end of a shorter texts.
SpObject TableOf(MonoArray* keys, MonoArray* values) {
  const std::vector<std::string> names = Texts(keys, "field name");
  const std::vector<std::string> texts = Texts(values, "field value");
  if (names.size() != texts.size())
    throw std::invalid_argument("table of " + std::to_string(names.size()) + " names and " + std::to_string(texts.size()) + " values");
  SpObject table;
  for (size_t i = 0; i < names.size(); ++i) table.Insert(names[i], SpObject(texts[i]));
  return table;
}

// The shared instance, set up with the built-in schemas when nothing native has done so.
ClientNet* Client() {
  ClientNet* client = ClientNet::instance();
  if (client->processor() == nullptr) client->Init();
  return client;
}

bool Connect(MonoString* ip, int32_t port, bool isReconnect) {
  return GuardEngineCall([&] {
    ClientNet* client = Client();
    // Listening starts before connecting, so states raised during the attempt already reach the
    // script.
    Forwarder().ListenTo(client);
    return client->Connect(ToUtf8(ip), port, isReconnect);
  });
}
bool IsConnect() {
  // Asks the instance directly and not through Client(), so a mere query does not initialise the
  // client. Disconnect and Close do the same.
  return GuardEngineCall([] { return ClientNet::instance()->isConnect(); });
}
// The table is built before anything is sent, so mismatched arrays or null elements stop the call
// with no message sent. Without a callback the message goes out with no answer handler attached.
void Send(MonoString* proto, MonoArray* keys, MonoArray* values, bool withCallback) {
  GuardEngineCall([&] {
    ClientNet* client = Client();
    const SpObject arg = TableOf(keys, values);
    const std::string name = ToUtf8(proto);
    if (!withCallback) return client->Send(name, &arg);
    // One identity for every script callback: the managed side keeps the per-protocol lists.
    const ProtocolCallback forward = ProtocolCallback::Keyed(&Forwarder(), 1, &DeliverAnswer, engine::Ref<engine::Object>(client));
    client->Send(name, &arg, forward);
  });
}
// Lets the script receive states without connecting itself, and initialises the client if needed.
void ListenToStates() {
  GuardEngineCall([] { Forwarder().ListenTo(Client()); });
}
void Disconnect() {
  GuardEngineCall([] { ClientNet::instance()->Disconnect(); });
}
void Close() {
  GuardEngineCall([] { ClientNet::instance()->Close(); });
}
MonoString* GetGameServer() {
  return GuardEngineCall([] { return engine::script::NewManagedString(GameServer()); });
}

}  // namespace

// The script reads this text on each NativeGameServer call, so a later change is seen by the next
// call but not by a string already fetched.
void SetScriptGameServer(std::string hostPort) { GameServer() = std::move(hostPort); }

void RegisterNetBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  // The casts hide the signatures from the compiler, so each function must keep the parameters
  // that the script declares for that name.
  const Entry entries[] = {
      {"ClientNet::NativeConnect", reinterpret_cast<const void*>(&Connect)},
      {"ClientNet::NativeIsConnect", reinterpret_cast<const void*>(&IsConnect)},
      {"ClientNet::NativeSend", reinterpret_cast<const void*>(&Send)},
      {"ClientNet::NativeListenToStates", reinterpret_cast<const void*>(&ListenToStates)},
      {"ClientNet::NativeDisconnect", reinterpret_cast<const void*>(&Disconnect)},
      {"ClientNet::NativeClose", reinterpret_cast<const void*>(&Close)},
      {"ClientNet::NativeGameServer", reinterpret_cast<const void*>(&GetGameServer)},
  };
  for (const Entry& entry : entries) engine::script::RegisterInternalCall(entry.name, entry.fn);
  // The script's answer callbacks never cross to native code; registered so the script's
  // use of them is known.
  DelegateRegistry::instance().RegisterMethodDelegate("(string, SpTable)");
}
