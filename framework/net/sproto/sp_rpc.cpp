#include "framework/net/sproto/sp_rpc.h"

#include <string>
#include <utility>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_stream_cache.h"
#include "framework/net/sproto/sp_wire.h"

namespace {

// Encode and unpack buffers that grew past this for one large message are let go afterwards
// rather than kept for the connection's life.
constexpr size_t MAX_KEPT_BUFFER = 64 * 1024;

bool IsPlainInteger(const SpFieldPlan& field) {
  return field.kind == SpFieldKind::Integer && !field.isArray && !field.isDecimal;
}

struct PlainHeaderField {
  int tag;
  int64_t value;
};

// The count, a skip slot and a slot for each field, and each field's 12-byte chunk.
constexpr size_t PLAIN_HEADER_MAX = 2 + 2 * 4 + 2 * 12;

// Fields in tag order, each an integer: the codec's bytes for the same table, written with
// no bounds checks into at least PLAIN_HEADER_MAX bytes.
size_t PutPlainHeader(uint8_t* out, const PlainHeaderField* fields, size_t count) {
  uint8_t* p = out + 2;
  uint16_t slots = 0;
  int prevTag = -1;
  for (size_t i = 0; i < count; ++i) {
    if (fields[i].tag > prevTag + 1) {
      spwire::StoreLE(p, static_cast<uint16_t>(2 * (fields[i].tag - prevTag - 1) - 1));
      p += 2;
      ++slots;
    }
    spwire::StoreLE(p, spwire::IntegerSlot(fields[i].value));
    p += 2;
    ++slots;
    prevTag = fields[i].tag;
  }
  spwire::StoreLE(out, slots);
  for (size_t i = 0; i < count; ++i) {
    int64_t value = fields[i].value;
    if (spwire::IntegerSlot(value) != 0) continue;
    if (spwire::FitsInt32(value)) {
      spwire::StoreLE(p, uint32_t{4});
      spwire::StoreLE(p + 4, static_cast<uint32_t>(static_cast<int32_t>(value)));
      p += 8;
    } else {
      spwire::StoreLE(p, uint32_t{8});
      spwire::StoreLE(p + 4, static_cast<uint64_t>(value));
      p += 12;
    }
  }
  return static_cast<size_t>(p - out);
}

// Dispatch unpacks into its thread's own stream; a dispatch from inside a hook, which finds
// that stream in use, takes a pooled one. Per thread rather than per connection, so taking
// it needs no atomic operation.
struct ThreadUnpackStream {
  SpStream stream{SpStream::DEFAULT_SIZE};
  bool busy = false;
};

class UnpackLease {
 public:
  UnpackLease() {
    thread_local ThreadUnpackStream own;
    if (!own.busy) {
      own.busy = true;
      m_own = &own;
      m_stream = &own.stream;
    } else {
      m_pooled = SpStreamCache::Get();
      m_stream = m_pooled.get();
    }
  }
  ~UnpackLease() {
    if (!m_own) {
      SpStreamCache::Collect(std::move(m_pooled));
      return;
    }
    if (static_cast<size_t>(m_stream->Length()) > MAX_KEPT_BUFFER) *m_stream = SpStream(SpStream::DEFAULT_SIZE);
    m_own->busy = false;
  }
  UnpackLease(const UnpackLease&) = delete;
  UnpackLease& operator=(const UnpackLease&) = delete;

  SpStream& Stream() { return *m_stream; }

 private:
  ThreadUnpackStream* m_own = nullptr;
  SpStream* m_stream = nullptr;
  std::unique_ptr<SpStream> m_pooled;
};

}  // namespace

std::unique_ptr<SpRpc> SpRpc::Create(std::shared_ptr<const SpTypeManager> hostTypeManager, std::string_view headerTypeName) {
  if (!hostTypeManager) return nullptr;
  const SpType* header = hostTypeManager->GetType(headerTypeName);
  if (!header) return nullptr;
  std::unique_ptr<SpRpc> rpc(new SpRpc());
  rpc->m_encodeBuffer.resize(SpStream::DEFAULT_SIZE);
  rpc->mHostTypeManager = std::move(hostTypeManager);
  rpc->mHeaderType = header;
  rpc->m_hostProtocols = SpProtocolIndex(*rpc->mHostTypeManager);
  const std::vector<SpField>& fields = header->Fields();
  bool plain = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Name == "type") rpc->m_headerTypeSlot = static_cast<int>(i);
    else if (fields[i].Name == "session") rpc->m_headerSessionSlot = static_cast<int>(i);
    else plain = false;
    plain = plain && IsPlainInteger(header->Plan()[i]);
  }
  rpc->m_plainHeader = plain && fields.size() <= 2;
  if (rpc->m_headerTypeSlot >= 0) rpc->m_headerTypeTag = fields[static_cast<size_t>(rpc->m_headerTypeSlot)].Tag;
  if (rpc->m_headerSessionSlot >= 0) rpc->m_headerSessionTag = fields[static_cast<size_t>(rpc->m_headerSessionSlot)].Tag;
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
  m_attachProtocols = mAttachTypeManager ? SpProtocolIndex(*mAttachTypeManager) : SpProtocolIndex();
  // Sessions point into the previous schema.
  mSessions.Clear();
}

size_t SpRpc::EncodePlainHeader(const SpProtocol* protocol, int session, uint8_t* out) const {
  PlainHeaderField fields[2];
  size_t count = 0;
  if (m_headerTypeTag >= 0 && protocol) fields[count++] = {m_headerTypeTag, protocol->Tag};
  if (m_headerSessionTag >= 0 && session != 0) fields[count++] = {m_headerSessionTag, session};
  if (count == 2 && fields[0].tag > fields[1].tag) std::swap(fields[0], fields[1]);
  return PutPlainHeader(out, fields, count);
}

size_t SpRpc::EncodeTableHeader(const SpProtocol* protocol, int session, std::span<uint8_t> out,
                                std::string_view what) const {
  SpObject header = SpObject::CreateWithKeys(mHeaderType->FiledsNames());
  SpDict& dict = *header.AsSpDict();
  if (m_headerTypeSlot >= 0 && protocol) dict.SetAt(static_cast<size_t>(m_headerTypeSlot), SpObject::FromInteger(protocol->Tag));
  if (m_headerSessionSlot >= 0 && session != 0) dict.SetAt(static_cast<size_t>(m_headerSessionSlot), SpObject(session));
  SpEncodeResult result = SpCodec::EncodeTo(*mHeaderType, header, out.data(), out.size());
  if (result.ok) return result.size;
  LogEncodeError(what, "header: " + (result.error.empty() ? std::string("too large") : result.error));
  return 0;
}

bool SpRpc::EncodePackage(const SpProtocol* protocol, int session, const SpType* bodyType, const SpObject* body,
                          std::string_view what, std::vector<uint8_t>& buffer, size_t& size) const {
  size = m_plainHeader && buffer.size() >= PLAIN_HEADER_MAX ? EncodePlainHeader(protocol, session, buffer.data())
                                                             : EncodeTableHeader(protocol, session, buffer, what);
  if (size == 0) return false;
  if (!body || !bodyType) return true;
  SpEncodeResult result = SpCodec::EncodeTo(*bodyType, *body, buffer.data() + size, buffer.size() - size);
  if (result.ok) [[likely]] {
    size += result.size;
    return true;
  }
  return EncodeLargeBody(bodyType, body, what, buffer, size, std::move(result));
}

bool SpRpc::EncodeLargeBody(const SpType* bodyType, const SpObject* body, std::string_view what,
                            std::vector<uint8_t>& buffer, size_t& size, SpEncodeResult first) const {
  if (first.overflow) {
    if (first.size > static_cast<size_t>(SpCodec::MAX_SIZE)) {
      LogEncodeError(what, std::to_string(first.size) + " bytes exceed " + std::to_string(SpCodec::MAX_SIZE));
      return false;
    }
    // Header and body in one buffer large enough for both; growing keeps the header.
    buffer.resize((size + first.size + 7) / 8 * 8);
    first = SpCodec::EncodeTo(*bodyType, *body, buffer.data() + size, buffer.size() - size);
  }
  if (!first.ok) {
    LogEncodeError(what, first.error.empty() ? std::string("too large") : first.error);
    return false;
  }
  size += first.size;
  return true;
}

void SpRpc::LogEncodeError(std::string_view what, const std::string& reason) {
  SpLogError("sproto encode " + std::string(what) + ": " + reason);
}

const SpProtocol* SpRpc::OutgoingProtocol(std::string_view proto) const {
  if (!mHostTypeManager || !mAttachTypeManager || !mHeaderType) return nullptr;
  const SpProtocol* protocol = m_attachProtocols.Find(proto);
  if (!protocol) [[unlikely]] LogUnknownProtocol(proto);
  return protocol;
}

void SpRpc::LogUnknownProtocol(std::string_view proto) { SpLogError("sproto encode: unknown protocol " + std::string(proto)); }

void SpRpc::RecordSession(int session, const SpProtocol* protocol) {
  if (session != 0) mSessions.Set(session, protocol);
}

std::unique_ptr<SpStream> SpRpc::EncodeRequest(std::string_view proto, const SpObject* args, int session) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return nullptr;
  std::vector<uint8_t> buffer(SpStream::DEFAULT_SIZE);
  size_t size = 0;
  if (!EncodePackage(protocol, session, protocol->Request, args, proto, buffer, size)) return nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    RecordSession(session, protocol);
  }
  auto stream = std::make_unique<SpStream>(std::move(buffer));
  stream->SetPosition(static_cast<int>(size));
  stream->SetTail(stream->Position());
  return stream;
}

bool SpRpc::Request(std::string_view proto, const SpObject* args, int session, SpStream& output) {
  const SpProtocol* protocol = OutgoingProtocol(proto);
  if (!protocol) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  size_t size = 0;
  bool encoded = EncodePackage(protocol, session, protocol->Request, args, proto, m_encodeBuffer, size);
  if (encoded) {
    RecordSession(session, protocol);
    // Packed straight from the encoded bytes.
    SpPacker::Pack(std::span<const uint8_t>(m_encodeBuffer.data(), size), output);
  }
  if (m_encodeBuffer.size() > MAX_KEPT_BUFFER) m_encodeBuffer = std::vector<uint8_t>(SpStream::DEFAULT_SIZE);
  return encoded;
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
  std::vector<uint8_t> buffer(SpStream::DEFAULT_SIZE);
  size_t size = 0;
  if (!EncodePackage(nullptr, session, protocol->Response, args, protocol->Name, buffer, size)) return nullptr;
  auto output = std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
  SpPacker::Pack(std::span<const uint8_t>(buffer.data(), size), *output);
  return output;
}

void SpRpc::AddSession(int session, const SpProtocol* protocol, int tag) {
  if (session == 0) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!protocol) protocol = m_attachProtocols.FindByTag(tag);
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
  if (m_plainHeader && ReadPlainHeader(bytes, type, session, used)) return true;
  // Malformed plain headers go through the codec too, which names the fault.
  type.reset();
  session.reset();
  return DecodeTableHeader(bytes, type, session, used);
}

bool SpRpc::ReadPlainHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type,
                            std::optional<int64_t>& session, size_t& used) const {
  spwire::StructReader reader(bytes.data(), bytes.size());
  std::string error;
  if (!reader.Open(error)) return false;
  spwire::Field field;
  while (reader.Next(field, error)) {
    std::optional<int64_t>* value = field.tag == m_headerTypeTag      ? &type
                                    : field.tag == m_headerSessionTag ? &session
                                                                      : nullptr;
    if (!value) continue;
    if (field.isInline) *value = field.value;
    else if (field.size == 4 || field.size == 8) *value = spwire::LoadInteger(field.chunk, field.size);
    else return false;
  }
  used = reader.Used();
  return error.empty();
}

bool SpRpc::DecodeTableHeader(std::span<const uint8_t> bytes, std::optional<int64_t>& type,
                              std::optional<int64_t>& session, size_t& used) const {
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
  // Built in place, so the decoded body is never moved.
  std::optional<SpRpcResult> result(std::in_place);
  if (!DispatchInto(stream, *result)) result.reset();
  return result;
}

bool SpRpc::DispatchInto(const SpStream& stream, SpRpcResult& result) {
  if (!mHeaderType) return false;
  UnpackLease lease;
  SpStream& u = lease.Stream();
  if (!SpPacker::Unpack(stream, u)) return false;
  u.Rewind();

  std::optional<int64_t> type;
  std::optional<int64_t> sessionValue;
  size_t headerSize = 0;
  if (!DecodeHeader(u.Remaining(), type, sessionValue, headerSize)) return false;
  u.SetPosition(u.Position() + static_cast<int>(headerSize));

  int session = 0;
  if (sessionValue) {
    if (!spwire::FitsInt32(*sessionValue)) {
      SpLogError("SpRpcResult: header session is not a 32-bit integer");
      return false;
    }
    session = static_cast<int>(*sessionValue);
  }

  if (type) {
    if (!spwire::FitsInt32(*type)) {
      SpLogError("not find sproto message id, " + std::to_string(*type == INT64_MAX ? 0 : *type));
      return false;
    }
    int tag = static_cast<int>(*type);
    if (m_onRequestData && !m_onRequestData(u, tag)) return false;
    const SpProtocol* protocol = m_hostProtocols.FindByTag(tag);
    if (!protocol) {
      SpLogError("not find sproto message id, " + std::to_string(tag));
      return false;
    }
    result.Session = session;
    result.Protocol = protocol;
    result.Op = SpRpcOp::Request;
    if (protocol->Request) {
      SpDecodeResult body = SpCodec::DecodeFrom(*protocol->Request, u.Remaining(), result.Arg.emplace());
      if (!body.ok) {
        SpLogError("SpRpcResult: " + protocol->Name + " request: " + body.error);
        return false;
      }
    }
    if (session != 0) {
      std::lock_guard<std::mutex> guard(m_lock);
      if (mServerSessions.size() >= MAX_SERVER_SESSIONS && !mServerSessions.Contains(session)) {
        mServerSessions.EraseLowest();
      }
      mServerSessions.Set(session, protocol);
    }
    return true;
  }

  const SpProtocol* protocol = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    (void)mSessions.Take(session, protocol);
  }
  // Called without the lock: the hook may send.
  bool passOn = !m_onResponseData || m_onResponseData(u, protocol, session);
  result.Session = session;
  result.Protocol = protocol;
  result.Op = SpRpcOp::Response;
  if (!passOn) {
    result.bProcess = true;
    return true;
  }
  if (!protocol) {
    SpLogError("not contain session: " + std::to_string(session));
    return false;
  }
  if (protocol->Response) {
    SpDecodeResult body = SpCodec::DecodeFrom(*protocol->Response, u.Remaining(), result.Arg.emplace());
    if (!body.ok) {
      SpLogError("SpRpcResult: " + protocol->Name + " response: " + body.error);
      return false;
    }
  }
  return true;
}
