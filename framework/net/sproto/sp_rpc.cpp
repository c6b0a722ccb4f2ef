#include "framework/net/sproto/sp_rpc.h"

#include <string>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_stream_cache.h"
#include "framework/net/sproto/sp_wire.h"

namespace {

// Returns a pooled stream to the cache when it goes out of scope.
struct PooledStream {
  std::unique_ptr<SpStream> stream;
  ~PooledStream() { SpStreamCache::Collect(std::move(stream)); }
};


bool IsPlainInteger(const SpFieldPlan& field) {
  return field.kind == SpFieldKind::Integer && !field.isArray && !field.isDecimal;
}

}  // namespace

std::unique_ptr<SpRpc> SpRpc::Create(std::shared_ptr<const SpTypeManager> hostTypeManager, std::string_view headerTypeName) {
  if (!hostTypeManager) return nullptr;
  const SpType* header = hostTypeManager->GetType(headerTypeName);
  if (!header) return nullptr;
  std::unique_ptr<SpRpc> rpc(new SpRpc());
  rpc->mHostTypeManager = std::move(hostTypeManager);
  rpc->mHeaderType = header;
  const std::vector<SpField>& fields = header->Fields();
  bool plain = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Name == "type") rpc->m_headerTypeSlot = static_cast<int>(i);
    else if (fields[i].Name == "session") rpc->m_headerSessionSlot = static_cast<int>(i);
    else plain = false;
    plain = plain && IsPlainInteger(header->Plan()[i]);
  }
  rpc->m_plainHeader = plain && fields.size() <= 2;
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
  std::lock_guard<std::mutex> guard(m_lock);
  mAttachTypeManager = std::move(attachTypeManager);
  // Sessions point into the previous schema.
  mSessions.Clear();
}

SpEncodeResult SpRpc::EncodeHeader(const SpProtocol* protocol, int session, SpStream& stream) const {
  stream.Reset();
  SpEncodeResult result;
  if (m_plainHeader) {
    // Fields in tag order, each an integer: the codec's bytes for the same table.
    spwire::Writer w(stream.Data(), static_cast<size_t>(stream.Length()));
    const std::vector<SpFieldPlan>& plan = mHeaderType->Plan();
    int64_t values[2];
    int tags[2];
    size_t count = 0;
    size_t slotCount = 0;
    int prevTag = -1;
    for (size_t i = 0; i < plan.size(); ++i) {
      int slot = static_cast<int>(i);
      if (slot == m_headerTypeSlot && protocol) values[count] = protocol->Tag;
      else if (slot == m_headerSessionSlot && session != 0) values[count] = session;
      else continue;
      tags[count++] = plan[i].tag;
      slotCount += spwire::Writer::SlotsFor(plan[i].tag, prevTag);
      prevTag = plan[i].tag;
    }
    w.PutU16(static_cast<uint16_t>(slotCount));
    prevTag = -1;
    for (size_t i = 0; i < count; ++i) w.PutSlot(tags[i], prevTag, spwire::IntegerSlot(values[i]));
    for (size_t i = 0; i < count; ++i) {
      if (spwire::IntegerSlot(values[i]) == 0) w.PutIntegerChunk(values[i]);
    }
    result.size = w.Pos();
    result.ok = result.size <= static_cast<size_t>(stream.Length());
    result.overflow = !result.ok;
  } else {
    SpObject header = SpObject::CreateWithKeys(mHeaderType->FiledsNames());
    SpDict& dict = *header.AsSpDict();
    if (m_headerTypeSlot >= 0 && protocol) dict.SetAt(static_cast<size_t>(m_headerTypeSlot), SpObject::FromInteger(protocol->Tag));
    if (m_headerSessionSlot >= 0 && session != 0) dict.SetAt(static_cast<size_t>(m_headerSessionSlot), SpObject(session));
    result = SpCodec::EncodeTo(*mHeaderType, header, stream.Data(), static_cast<size_t>(stream.Length()));
  }
  if (result.ok) {
    stream.SetPosition(static_cast<int>(result.size));
    stream.SetTail(stream.Position());
  }
  return result;
}

bool SpRpc::EncodePackage(const SpProtocol* protocol, int session, const SpType* bodyType, const SpObject* body,
                          std::string_view what, SpStream& stream) {
  auto fail = [&](const std::string& reason) {
    SpLogError("sproto encode " + std::string(what) + ": " + reason);
    return false;
  };
  SpEncodeResult head = EncodeHeader(protocol, session, stream);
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
  (void)EncodeHeader(protocol, session, stream);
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
  if (session != 0) mSessions.Set(session, protocol);
}

std::unique_ptr<SpStream> SpRpc::EncodeRequest(std::string_view proto, const SpObject* args, int session) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return nullptr;
  auto stream = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  if (!EncodePackage(protocol, session, protocol->Request, args, proto, *stream)) return nullptr;
  std::lock_guard<std::mutex> guard(m_lock);
  RecordSession(session, protocol);
  return stream;
}

bool SpRpc::Request(std::string_view proto, const SpObject* args, int session, SpStream& output) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!EncodePackage(protocol, session, protocol->Request, args, proto, m_encodeStream)) return false;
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
    std::lock_guard<std::mutex> guard(m_lock);
    (void)mServerSessions.Take(session, protocol);
  }
  if (!protocol) {
    SpLogError("not contain session: " + std::to_string(session));
    return nullptr;
  }
  SpStream encoded(SpStream::DEFAULT_SIZE);
  if (!EncodePackage(nullptr, session, protocol->Response, args, protocol->Name, encoded)) return nullptr;
  auto output = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  encoded.Rewind();
  SpPacker::Pack(encoded, *output);
  return output;
}

void SpRpc::AddSession(int session, const SpProtocol* protocol, int tag) {
  if (session == 0) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!protocol && mAttachTypeManager) protocol = mAttachTypeManager->GetProtocolByTag(tag);
  mSessions.Set(session, protocol);
}

size_t SpRpc::PendingSessionCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return mSessions.size();
}

size_t SpRpc::ServerSessionCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return mServerSessions.size();
}

bool SpRpc::DecodeHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type, std::optional<int64_t>& session,
                         size_t& used) const {
  if (m_plainHeader) {
    spwire::StructReader reader(bytes.data(), bytes.size());
    std::string ignored;
    bool ok = reader.Open(ignored);
    spwire::Field field;
    const std::vector<SpFieldPlan>& plan = mHeaderType->Plan();
    while (ok && reader.Next(field, ignored)) {
      std::optional<int64_t>* value = nullptr;
      for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].tag != field.tag) continue;
        value = static_cast<int>(i) == m_headerTypeSlot ? &type : &session;
      }
      if (!value) continue;
      if (field.isInline) *value = field.value;
      else if (field.size == 4 || field.size == 8) *value = spwire::LoadInteger(field.chunk, field.size);
      else ok = false;
    }
    // Malformed headers go through the codec, which names the fault.
    if (ok && ignored.empty()) {
      used = reader.Used();
      return true;
    }
    type.reset();
    session.reset();
  }
  SpObject header;
  SpDecodeResult decoded = SpCodec::DecodeFrom(*mHeaderType, bytes, header);
  if (!decoded.ok) {
    SpLogError("SpRpcResult: header: " + decoded.error);
    return false;
  }
  const SpDict& fields = *header.AsSpDict();
  auto read = [&](int index, std::optional<int64_t>& out) {
    const SpObject* value = index < 0 ? nullptr : fields.ValueAt(static_cast<size_t>(index));
    if (value && value->IsInteger()) out = value->AsLong();
    else if (value) out = INT64_MAX;  // not an integer: no session or tag has that value
  };
  read(m_headerTypeSlot, type);
  read(m_headerSessionSlot, session);
  used = decoded.used;
  return true;
}

std::optional<SpRpcResult> SpRpc::Dispatch(const SpStream& stream) {
  if (!mHeaderType) return std::nullopt;
  PooledStream unpacked{SpPacker::Unpack(stream)};
  if (!unpacked.stream) return std::nullopt;
  SpStream& u = *unpacked.stream;
  u.Rewind();

  std::optional<int64_t> type;
  std::optional<int64_t> sessionValue;
  size_t headerSize = 0;
  if (!DecodeHeader(u.Remaining(), type, sessionValue, headerSize)) return std::nullopt;
  u.SetPosition(u.Position() + static_cast<int>(headerSize));

  int session = 0;
  if (sessionValue) {
    if (!spwire::FitsInt32(*sessionValue)) {
      SpLogError("SpRpcResult: header session is not a 32-bit integer");
      return std::nullopt;
    }
    session = static_cast<int>(*sessionValue);
  }

  if (type) {
    if (!spwire::FitsInt32(*type)) {
      SpLogError("not find sproto message id, " + std::to_string(*type == INT64_MAX ? 0 : *type));
      return std::nullopt;
    }
    int tag = static_cast<int>(*type);
    if (m_onRequestData && !m_onRequestData(u, tag)) return std::nullopt;
    const SpProtocol* protocol = mHostTypeManager->GetProtocolByTag(tag);
    if (!protocol) {
      SpLogError("not find sproto message id, " + std::to_string(tag));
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
      std::lock_guard<std::mutex> guard(m_lock);
      if (mServerSessions.size() >= MAX_SERVER_SESSIONS && !mServerSessions.Contains(session)) {
        mServerSessions.EraseLowest();
      }
      mServerSessions.Set(session, protocol);
    }
    return result;
  }

  const SpProtocol* protocol = nullptr;
  bool passOn = true;
  if (m_onResponseData) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      (void)mSessions.Find(session, protocol);
    }
    // Called without the lock: the hook may send.
    passOn = m_onResponseData(u, protocol, session);
    std::lock_guard<std::mutex> guard(m_lock);
    mSessions.Erase(session);
  } else {
    std::lock_guard<std::mutex> guard(m_lock);
    (void)mSessions.Take(session, protocol);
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
