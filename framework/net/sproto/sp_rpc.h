#pragma once
// SpRpc: sproto RPC packages (a "package" header, then the body, packed once) over two
// schemas: the host schema (header and requests from the server) and the attached schema
// (the client's requests and their responses).
//
// The client's pending requests (mSessions) and the server's pending requests
// (mServerSessions) are separate tables: a server request that reuses a session number can
// never change how the client's own response is decoded. Both are guarded by one lock.
// Request into a caller's stream reuses one encode buffer, Dispatch its thread's unpack
// stream, and a plain header never becomes a table, so in steady state they make no heap
// allocation.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_protocol_index.h"
#include "framework/net/sproto/sp_session_table.h"
#include "framework/net/sproto/sp_stream.h"
#include "framework/net/sproto/sp_type.h"

enum class SpRpcOp : int { Request = 0, Response = 1, Unknown = 2 };

struct SpRpcResult {
  int Session = 0;
  const SpProtocol* Protocol = nullptr;  // lives as long as the SpRpc's schemas
  SpRpcOp Op = SpRpcOp::Unknown;
  std::optional<SpObject> Arg;
  bool bProcess = false;  // the script side claimed the message; framework callbacks skip it
};

class SpRpc {
 public:
  // Server requests waiting for an answer are kept up to this many (the lowest session goes
  // first), since nothing obliges the client to answer them.
  static constexpr size_t MAX_SERVER_SESSIONS = 1024;

  // Asked before a server request is decoded; false claims (drops) it. The stream is
  // positioned after the header and is only valid during the call.
  using RequestHook = std::function<bool(SpStream& stream, int type)>;
  // Asked for every response with the protocol recorded for its session (or null); false
  // marks the result as processed.
  using ResponseHook = std::function<bool(SpStream& stream, const SpProtocol* protocol, int session)>;

  // Null when the manager is null or has no type named headerTypeName.
  static std::unique_ptr<SpRpc> Create(std::shared_ptr<const SpTypeManager> hostTypeManager, std::string_view headerTypeName);

  // Sets the outgoing schema, once before traffic starts (it is read without the lock); the
  // text form logs and returns false when it does not parse.
  bool Attach(std::string_view schemaText);
  void Attach(std::shared_ptr<const SpTypeManager> attachTypeManager);

  // Header (type = the protocol's tag, session unless 0) then args, unpacked. Null (and
  // logged) when the protocol is unknown, args do not fit the request type, or the
  // encoding would exceed SpCodec::MAX_SIZE.
  std::unique_ptr<SpStream> EncodeRequest(std::string_view proto, const SpObject* args, int session);
  // EncodeRequest packed into output at its position.
  bool Request(std::string_view proto, const SpObject* args, int session, SpStream& output);
  // The same into a new stream; null on failure.
  std::unique_ptr<SpStream> Request(std::string_view proto, const SpObject* args = nullptr, int session = 0);
  // Packed answer to the server request recorded under session; null when none is recorded.
  std::unique_ptr<SpStream> Response(int session, const SpObject* args);
  // Records which outgoing protocol a session's response belongs to (by tag when protocol is
  // null); a session of 0 records nothing.
  void AddSession(int session, const SpProtocol* protocol, int tag);
  // Unpacks and decodes one packed package. Malformed input, an unknown request tag or an
  // unknown response session is logged and gives no result.
  std::optional<SpRpcResult> Dispatch(const SpStream& stream);

  void SetRequestHook(RequestHook hook) { m_onRequestData = std::move(hook); }
  void SetResponseHook(ResponseHook hook) { m_onResponseData = std::move(hook); }

  const SpTypeManager* HostTypeManager() const { return mHostTypeManager.get(); }
  const SpTypeManager* AttachTypeManager() const { return mAttachTypeManager.get(); }
  const SpType* HeaderType() const { return mHeaderType; }
  size_t PendingSessionCount() const;
  size_t ServerSessionCount() const;

 private:
  SpRpc() = default;

  // Header {type: the protocol's tag unless protocol is null, session unless 0} then the
  // optional body into buffer from its start, growing it when the body does not fit; size is
  // the package's. False (and logged) on failure.
  bool EncodePackage(const SpProtocol* protocol, int session, const SpType* bodyType, const SpObject* body,
                     std::string_view what, std::vector<uint8_t>& buffer, size_t& size) const;
  // A plain header into at least PLAIN_HEADER_MAX bytes; its size.
  size_t EncodePlainHeader(const SpProtocol* protocol, int session, uint8_t* out) const;
  // Any other header, through a table and the codec; its size, or 0 (logged) when it fails.
  size_t EncodeTableHeader(const SpProtocol* protocol, int session, std::span<uint8_t> out, std::string_view what) const;
  // The body after a first attempt that did not fit (or failed): retried into a grown buffer.
  bool EncodeLargeBody(const SpType* bodyType, const SpObject* body, std::string_view what, std::vector<uint8_t>& buffer,
                       size_t& size, SpEncodeResult first) const;
  // Failure logs, kept out of line so the paths that succeed stay small.
  [[gnu::cold, gnu::noinline]] static void LogEncodeError(std::string_view what, const std::string& reason);
  [[gnu::cold, gnu::noinline]] static void LogUnknownProtocol(std::string_view proto);
  // The header's type and session (each unset when absent) and its size; false (and logged)
  // when it does not decode.
  bool DecodeHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type, std::optional<int64_t>& session,
                    size_t& used) const;
  // The same read straight off the wire for a plain header; false when it does not read cleanly.
  bool ReadPlainHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type, std::optional<int64_t>& session,
                       size_t& used) const;
  // The same through a table and the codec, which names what is wrong.
  [[gnu::cold]] bool DecodeTableHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type,
                                       std::optional<int64_t>& session, size_t& used) const;
  // The outgoing protocol named proto, or null (logged) when it is unknown or a schema is missing.
  const SpProtocol* OutgoingProtocol(std::string_view proto) const;
  // Dispatch into result; false when there is no result.
  bool DispatchInto(const SpStream& stream, SpRpcResult& result);
  // Caller holds m_lock.
  void RecordSession(int session, const SpProtocol* protocol);

  std::shared_ptr<const SpTypeManager> mHostTypeManager;
  std::shared_ptr<const SpTypeManager> mAttachTypeManager;
  const SpType* mHeaderType = nullptr;
  int m_headerTypeSlot = -1;  // slot of the header's "type" field, -1 when it has none
  int m_headerSessionSlot = -1;
  int m_headerTypeTag = -1;  // tags of the same fields, -1 when absent
  int m_headerSessionTag = -1;
  // The header holds nothing but plain integer "type" and "session" fields (the usual
  // "package"): it is then written and read on the wire directly, without a table.
  bool m_plainHeader = false;
  SpProtocolIndex m_hostProtocols;
  // Set with the outgoing schema; read without the lock like the schema itself.
  SpProtocolIndex m_attachProtocols;
  // Guards the session tables and m_encodeBuffer.
  mutable std::mutex m_lock;
  SpSessionTable mSessions;
  SpSessionTable mServerSessions;
  std::vector<uint8_t> m_encodeBuffer;  // reused by Request into a caller's stream
  RequestHook m_onRequestData;
  ResponseHook m_onResponseData;
};
