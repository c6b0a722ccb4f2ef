// Packed bytes from the network: unpack, decode against a schema type, and check that what
// decodes encodes back to the same value. The first byte picks the type; the rest is the
// packed message. Every other input also goes through the RPC dispatcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/log/log.h"
#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

// The uneven tags matter as much as the field kinds. Gaps jumps from 5 to 12, which the wire
// bridges with skip slot 2 * (12 - 5 - 1) - 1 = 11; HighTag needs far larger skips. Nested
// contains itself, so the input decides how deep decoding goes.
const char SCHEMA[] = R"(# Test schema covering every field kind.
.Point {
	x 0 : integer
	y 1 : integer
}

.Item {
	id 0 : integer
	name 1 : string
	count 2 : integer
}

.KV {
	key 0 : string
	value 1 : integer
}

.Basic {
	i 0 : integer
	b 1 : boolean
	s 2 : string
	bin 3 : binary
	d 4 : double
	fp 5 : integer(2)	# hundredths
	pt 6 : Point
}

.Gaps {
	a 0 : integer
	b 1 : string
	c 5 : boolean
	d 12 : integer
	e 40 : string
}

.HighTag {
	h 1000 : integer
	s 5000 : string
}

.Arrays {
	ints 0 : *integer
	bools 1 : *boolean
	strs 2 : *string
	points 3 : *Point
	doubles 4 : *double
	bins 5 : *binary
	fps 6 : *integer(3)
}

.Maps {
	byid 0 : *Item(id)
	byname 1 : *Item(name)
	kv 2 : *KV()
}

.Nested {
	name 0 : string
	.Inner {
		v 0 : integer
		tags 1 : *string
	}
	inner 1 : Inner
	inners 2 : *Inner
	child 3 : Nested
}

.Wide {
	f0 0 : integer
	f1 1 : string
	f2 2 : boolean
	f3 3 : integer
	f4 4 : double
	f5 5 : binary
	f6 6 : integer
	f7 7 : string
	f8 8 : boolean
	f9 9 : integer
	f10 10 : double
	f11 11 : binary
	f12 12 : integer
	f13 13 : string
	f14 14 : boolean
	f15 15 : integer
	f16 16 : double
	f17 17 : binary
	f18 18 : integer
	f19 19 : string
	f20 20 : boolean
	f21 21 : integer
	f22 22 : double
	f23 23 : binary
	f24 24 : integer
	f25 25 : string
	f26 26 : boolean
	f27 27 : integer
	f28 28 : double
	f29 29 : binary
}

.Old {
	a 0 : integer
	c 2 : string
}

.New {
	a 0 : integer
	b 1 : *integer
	c 2 : string
	d 3 : Point
	e 7 : double
}
)";

// The first input byte modulo these 13 entries picks the type, so reordering or adding names
// changes what a saved input tests. Each name must resolve in SCHEMA or the run aborts.
const char* const TYPES[] = {"Point", "Item", "KV", "Basic", "Gaps", "HighTag", "Arrays", "Maps", "Nested", "Wide", "Old", "New", "Nested.Inner"};

// Built once and shared by all inputs, so state that one dispatch leaves in rpc is there for the
// next.
struct Fixture {
  std::shared_ptr<const SpTypeManager> schema;
  std::unique_ptr<SpRpc> rpc;
  Fixture() {
    engine::Log::SetTerminalOutput(false);
    schema = SpTypeManager::Import(SCHEMA).manager;
    rpc = SpRpc::Create(SpTypeManager::Import(s2c::sproto).manager, "package");
    if (!schema || !rpc) std::abort();
    rpc->Attach(SpTypeManager::Import(c2s::sproto).manager);
  }
};

// Looks at the type's own fields only. That is enough here because Basic and Arrays, which hold
// the decimals, are not field types of any other type.
bool HasDecimal(const SpType& type) {
  for (const SpField& field : type.Fields()) {
    if (field.IsDecimal()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fixture = new Fixture();
  // The type byte must exist before data[0] is read.
  if (size == 0) return 0;
  const SpType* type = fixture->schema->GetType(TYPES[data[0] % (sizeof TYPES / sizeof TYPES[0])]);
  if (!type) std::abort();
  std::span<const uint8_t> packed(data + 1, size - 1);

  std::vector<uint8_t> unpacked;
  if (SpPacker::Unpack(packed, unpacked).ok) {
    if (unpacked.size() % 8 != 0) std::abort();
    SpObject decoded;
    // Input that fails to decode is a normal outcome. Decimal types are still decoded, but skip
    // the round trip.
    if (SpCodec::DecodeFrom(*type, unpacked, decoded).ok && !HasDecimal(*type)) {
      std::vector<uint8_t> again;
      if (!SpCodec::EncodeAppend(*type, decoded, again).ok) std::abort();
      SpObject twice;
      // Values are compared, not bytes, since one integer can arrive inline or as a chunk and
      // re-encode differently.
      if (!SpCodec::DecodeFrom(*type, again, twice).ok || !(twice == decoded)) std::abort();
    }
  }
  std::vector<uint8_t> copy(packed.begin(), packed.end());
  int length = static_cast<int>(copy.size());
  // The top bit only decides whether a session is registered first; Dispatch runs either way. 0x83
  // gives 1 + 131 % 4 = session 4.
  if (data[0] & 0x80) fixture->rpc->AddSession(1 + data[0] % 4, nullptr, 1);
  (void)fixture->rpc->Dispatch(SpStream(std::move(copy), 0, length, length));
  return 0;
}
