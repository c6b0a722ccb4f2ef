#include "framework/net/sproto/sp_rpc.h"

#include <string>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_stream_cache.h"

namespace {

// Returns a pooled stream to the cache when it goes out of scope.
struct PooledStream {
  std::unique_ptr<SpStream> stream;
  ~PooledStream() { SpStreamCache::Collect(std::move(stream)); }
};

}  // namespace

std::unique_ptr<SpRpc> SpRpc::Create(std::shared_ptr<const SpTypeManager> hostTypeManager, std::string_view headerTypeName) {
  if (!hostTypeManager) return nullptr;
  const SpType* header = hostTypeManager->GetType(headerTypeName);
  if (!header) return nullptr;
  std::unique_ptr<SpRpc> rpc(new SpRpc());
  rpc->mHostTypeManager = std::move(hostTypeManager);
  rpc->mHeaderType = header;
  const std::vector<SpField>& fields = header->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Name == "type") rpc->m_headerTypeSlot = static_cast<int>(i);
    if (fields[i].Name == "session") rpc->m_headerSessionSlot = static_cast<int>(i);
  }
  rpc->m_requestHeader = SpObject::CreateWithKeys(header->FiledsNames());
  return rpc;
}

bool SpRpc::Attach(std::string_view schemaText) {
  SpImportResult imported = SpTypeManager::Import(schemaText);
  if (!imported) {
    SpLogError("sproto schema: " + imported.error);
    return false;
  }
  Attach(imported.manager);
  return true;
}

void SpRpc::Attach(std::shared_ptr<const SpTypeManager> attachTypeManager) {
  std::lock_guard<std::mutex> guard(m_sessionLock);
  mAttachTypeManager = std::move(attachTypeManager);
  // Sessions point into the previous schema.
  mSessions.Clear();
}

void SpRpc::FillHeader(SpObject& header, const SpProtocol* protocol, int session) const {
  SpDict& dict = *header.AsSpDict();
  if (m_headerTypeSlot >= 0) {
    dict.SetAt(static_cast<size_t>(m_headerTypeSlot), protocol ? SpObject::FromInteger(protocol->Tag) : SpObject());
  }
  if (m_headerSessionSlot >= 0) {
    dict.SetAt(static_cast<size_t>(m_headerSessionSlot), session != 0 ? SpObject(session) : SpObject());
  }
}

bool SpRpc::EncodePackage(const SpObject& header, const SpType* bodyType, const SpObject* body, std::string_view what,
                          SpStream& stream) {
  auto fail = [&](const std::string& reason) {
    SpLogError("sproto encode " + std::string(what) + ": " + reason);
    return false;
  };
  auto writeHeader = [&](SpStream& into) {
    into.Reset();
    SpEncodeResult head = SpCodec::EncodeTo(*mHeaderType, header, into.Data(), static_cast<size_t>(into.Length()));
    if (head.ok) {
      into.SetPosition(static_cast<int>(head.size));
      into.SetTail(into.Position());
    }
    return head;
  };
  SpEncodeResult head = writeHeader(stream);
  if (!head.ok) return fail("header: " + (head.error.empty() ? std::string("too large") : head.error));
  if (!body || !bodyType) return true;
  SpCodec codec(mAttachTypeManager.get());
  SpEncodeResult result = codec.Encode(*bodyType, *body, stream);
  if (result.ok) return true;
  if (!result.overflow) return fail(result.error);
  if (result.size > static_cast<size_t>(SpCodec::MAX_SIZE)) {
    return fail(std::to_string(result.size) + " bytes exceed " + std::to_string(SpCodec::MAX_SIZE));
  }
  // Header and body both go again into one stream large enough for them.
  stream = SpStream(static_cast<int>((head.size + result.size + 7) / 8 * 8));
  (void)writeHeader(stream);
  SpEncodeResult retry = codec.Encode(*bodyType, *body, stream);
  if (!retry.ok) return fail(retry.error.empty() ? std::string("too large") : retry.error);
  return true;
}

const SpProtocol* SpRpc::OutgoingProtocol(std::string_view proto) const {
  if (!mHostTypeManager || !mAttachTypeManager || !mHeaderType) return nullptr;
  const SpProtocol* protocol = mAttachTypeManager->GetProtocolByName(proto);
  if (!protocol) SpLogError("sproto encode: unknown protocol " + std::string(proto));
  return protocol;
}

void SpRpc::RecordSession(int session, const SpProtocol* protocol) {
  if (session == 0) return;
  std::lock_guard<std::mutex> guard(m_sessionLock);
  mSessions.Set(session, protocol);
}

std::unique_ptr<SpStream> SpRpc::EncodeRequest(std::string_view proto, const SpObject* args, int session) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return nullptr;
  SpObject header = SpObject::CreateWithKeys(mHeaderType->FiledsNames());
  FillHeader(header, protocol, session);
  auto stream = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  if (!EncodePackage(header, protocol->Request, args, proto, *stream)) return nullptr;
  RecordSession(session, protocol);
  return stream;
}

bool SpRpc::Request(std::string_view proto, const SpObject* args, int session, SpStream& output) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return false;
  std::lock_guard<std::mutex> guard(m_encodeLock);
  FillHeader(m_requestHeader, protocol, session);
  if (!EncodePackage(m_requestHeader, protocol->Request, args, proto, m_encodeStream)) return false;
  RecordSession(session, protocol);
  m_encodeStream.Rewind();
  SpPacker::Pack(m_encodeStream, output);
  return true;
}

std::unique_ptr<SpStream> SpRpc::Request(std::string_view proto, const SpObject* args, int session) {
  auto output = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  if (!Request(proto, args, session, *output)) return nullptr;
  return output;
}

std::unique_ptr<SpStream> SpRpc::Response(int session, const SpObject* args) {
  if (!mHeaderType) return nullptr;
  const SpProtocol* protocol = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    (void)mServerSessions.Take(session, protocol);
  }
  if (!protocol) {
    SpLogError("not contain session: " + std::to_string(session));
    return nullptr;
  }
  SpObject header = SpObject::CreateWithKeys(mHeaderType->FiledsNames());
  FillHeader(header, nullptr, session);
  SpStream encoded(SpStream::DEFAULT_SIZE);
  if (!EncodePackage(header, protocol->Response, args, protocol->Name, encoded)) return nullptr;
  auto output = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  encoded.Rewind();
  SpPacker::Pack(encoded, *output);
  return output;
}

void SpRpc::AddSession(int session, const SpProtocol* protocol, int tag) {
  if (session == 0) return;
  std::lock_guard<std::mutex> guard(m_sessionLock);
  if (!protocol && mAttachTypeManager) protocol = mAttachTypeManager->GetProtocolByTag(tag);
  mSessions.Set(session, protocol);
}

size_t SpRpc::PendingSessionCount() const {
  std::lock_guard<std::mutex> guard(m_sessionLock);
  return mSessions.size();
}

size_t SpRpc::ServerSessionCount() const {
  std::lock_guard<std::mutex> guard(m_sessionLock);
  return mServerSessions.size();
}

std::optional<SpRpcResult> SpRpc::Dispatch(const SpStream& stream) {
  if (!mHeaderType) return std::nullopt;
  PooledStream unpacked{SpPacker::Unpack(stream)};
  if (!unpacked.stream) return std::nullopt;
  SpStream& u = *unpacked.stream;
  u.Rewind();

  SpObject header;
  SpDecodeResult decoded = SpCodec::DecodeFrom(*mHeaderType, u.Remaining(), header);
  if (!decoded.ok) {
    SpLogError("SpRpcResult: header: " + decoded.error);
    return std::nullopt;
  }
  u.SetPosition(u.Position() + static_cast<int>(decoded.used));

  // The header is a table of the header type: its fields sit in their slots.
  const SpDict& fields = *header.AsSpDict();
  auto slot = [&](int index) { return index < 0 ? nullptr : fields.ValueAt(static_cast<size_t>(index)); };
  int session = 0;
  if (const SpObject* value = slot(m_headerSessionSlot)) {
    if (!value->IsInt()) {
      SpLogError("SpRpcResult: header session is not a 32-bit integer");
      return std::nullopt;
    }
    session = value->AsInt();
  }

  if (const SpObject* typeValue = slot(m_headerTypeSlot)) {
    if (!typeValue->IsInt()) {
      SpLogError("not find sproto message id, " + std::to_string(typeValue->IsLong() ? typeValue->AsLong() : 0));
      return std::nullopt;
    }
    int type = typeValue->AsInt();
    if (m_onRequestData && !m_onRequestData(u, type)) return std::nullopt;
    const SpProtocol* protocol = mHostTypeManager->GetProtocolByTag(type);
    if (!protocol) {
      SpLogError("not find sproto message id, " + std::to_string(type));
      return std::nullopt;
    }
    SpRpcResult result;
    result.Session = session;
    result.Protocol = protocol;
    result.Op = SpRpcOp::Request;
    if (protocol->Request) {
      SpObject arg;
      SpDecodeResult body = SpCodec::DecodeFrom(*protocol->Request, u.Remaining(), arg);
      if (!body.ok) {
        SpLogError("SpRpcResult: " + protocol->Name + " request: " + body.error);
        return std::nullopt;
      }
      result.Arg = std::move(arg);
    }
    if (session != 0) {
      std::lock_guard<std::mutex> guard(m_sessionLock);
      if (mServerSessions.size() >= MAX_SERVER_SESSIONS && !mServerSessions.Contains(session)) {
        mServerSessions.EraseLowest();
      }
      mServerSessions.Set(session, protocol);
    }
    return result;
  }

  const SpProtocol* protocol = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    (void)mSessions.Find(session, protocol);
  }
  bool passOn = !m_onResponseData || m_onResponseData(u, protocol, session);
  {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    mSessions.Erase(session);
  }
  SpRpcResult result;
  result.Session = session;
  result.Protocol = protocol;
  result.Op = SpRpcOp::Response;
  if (!passOn) {
    result.bProcess = true;
    return result;
  }
  if (!protocol) {
    SpLogError("not contain session: " + std::to_string(session));
    return std::nullopt;
  }
  if (protocol->Response) {
    SpObject arg;
    SpDecodeResult body = SpCodec::DecodeFrom(*protocol->Response, u.Remaining(), arg);
    if (!body.ok) {
      SpLogError("SpRpcResult: " + protocol->Name + " response: " + body.error);
      return std::nullopt;
    }
    result.Arg = std::move(arg);
  }
  return result;
}
