/*
 * Exercises the reflection tables from registration to use: types are described with the builders,
 * then read, written, created and called by name. Each Reflect overload builds its table once in a
 * local static, and the fixture registers the common types before each test. Most tests resolve an
 * object to an Instance, work through names and Values, and then look at the plain C++ members to
 * see what really happened. The types are shaped to provoke trouble, with shadowed names, shifted
 * base addresses, an abstract base and unregistered subclasses.
 */
#include "engine/core/reflection.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/reflection_builder.h"

namespace reflection_test {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::TypeBuilder;
using engine::TypeInfo;
using engine::TypeTag;
using engine::Value;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The gaps matter: 6 lies between two members but is not one, so it shows that numbers are checked
// against the entries and not just against a range.
enum class Mood { Calm = 0, Angry = 5, Sleepy = 7 };

// A record that is held by value. The tags vector owns heap memory, so a shallow copy would show
// up in the deep-copy test.
struct Stats {
  int level = 1;
  float ratio = 0.5f;
  std::vector<std::string> tags;
};

// Carries a member for each supported kind, along with properties and methods whose results reveal
// which path was taken and on which instance.
class Widget : public engine::Object {
 public:
  Widget() : Object("widget") {}

  bool flag = false;
  int count = 0;
  int64_t big = 0;
  uint8_t small = 0;
  uint64_t huge = 0;
  int16_t shortValue = 0;
  float ratio = 0;
  double precise = 0;
  std::string label;
  Mood mood = Mood::Calm;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Quaternion rotation;
  Color tint;
  Ref<Widget> other;
  std::vector<int> numbers;
  std::vector<Ref<Widget>> friends;
  std::vector<Mood> moods;
  Stats stats;
  std::vector<Stats> history;
  // Being const, it is registered without a setter and serves as the read-only field.
  const int fixed = 42;

  float Speed() const { return m_speed; }
  // Counts its calls, so a test can tell that a write went through the setter and not straight to
  // the field.
  void SetSpeed(float speed) {
    m_speed = speed;
    ++speedWrites;
  }
  std::string Title() const { return "title:" + label; }
  // Includes count so that the result also depends on the instance the call was made on.
  int Add(int a, int b) { return a + b + count; }
  void Rename(const std::string& name) { SetName(name); }
  float Scaled(float factor) const { return ratio * factor; }

  int speedWrites = 0;

 private:
  float m_speed = 1;
};

class SpecialWidget : public Widget {
 public:
  float extra = 0;
};

// Not registered: resolves to SpecialWidget.
class PlainSubclass : public SpecialWidget {};

// Widget sits after another base here, so its address differs from the object's.
struct Padding {
  virtual ~Padding() = default;
  // Known contents, so that a write through an unadjusted pointer has something to damage.
  double pad[3] = {1, 2, 3};
};
class ShiftedWidget : public Padding, public Widget {};

// The local static runs the builder once, even when several threads arrive together, and later
// calls return the same table. Without it, a second call would register the same C++ type again,
// which throws.
const TypeInfo& Reflect(TypeTag<Mood>) {
  static const TypeInfo& type = engine::EnumBuilder<Mood>("test.Mood")
                                    .Entry("Calm", Mood::Calm)
                                    .Entry("Angry", Mood::Angry)
                                    .Entry("Sleepy", Mood::Sleepy)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Stats>) {
  static const TypeInfo& type = TypeBuilder<Stats>("test.Stats")
                                    .Field("level", &Stats::level)
                                    .Field("ratio", &Stats::ratio)
                                    .Field("tags", &Stats::tags)
                                    .Register();
  return type;
}

// Mixes the ways to register: a const field and a property without setter are read-only, Half is a
// pair of lambdas over ratio, and Reset is a lambda used as a method.
const TypeInfo& Reflect(TypeTag<Widget>) {
  static const TypeInfo& type =
      TypeBuilder<Widget>("test.Widget")
          .Base<engine::Object>()
          .Field("flag", &Widget::flag)
          .Field("count", &Widget::count)
          .Field("big", &Widget::big)
          .Field("small", &Widget::small)
          .Field("huge", &Widget::huge)
          .Field("shortValue", &Widget::shortValue)
          .Field("ratio", &Widget::ratio)
          .Field("precise", &Widget::precise)
          .Field("label", &Widget::label)
          .Field("mood", &Widget::mood)
          .Field("v2", &Widget::v2)
          .Field("v3", &Widget::v3)
          .Field("v4", &Widget::v4)
          .Field("rotation", &Widget::rotation)
          .Field("tint", &Widget::tint)
          .Field("other", &Widget::other)
          .Field("numbers", &Widget::numbers)
          .Field("friends", &Widget::friends)
          .Field("moods", &Widget::moods)
          .Field("stats", &Widget::stats)
          .Field("history", &Widget::history)
          .Field("fixed", &Widget::fixed)
          .Property("Speed", &Widget::Speed, &Widget::SetSpeed)
          .Property("Title", &Widget::Title)
          .Property("Half", [](const Widget& w) { return w.ratio / 2; },
                    [](Widget& w, float half) { w.ratio = half * 2; })
          .Method("Add", &Widget::Add)
          .Method("Rename", &Widget::Rename)
          .Method("Scaled", &Widget::Scaled)
          .Method("Reset", [](Widget& w) { w.count = 0; })
          .Register();
  return type;
}

// Declares count a second time although the C++ member is Widget's own. Both entries reach the
// same int, but lookups starting here find this one first.
const TypeInfo& Reflect(TypeTag<SpecialWidget>) {
  static const TypeInfo& type = TypeBuilder<SpecialWidget>("test.SpecialWidget")
                                    .Base<Widget>()
                                    .Field("extra", &SpecialWidget::extra)
                                    .Field("count", &SpecialWidget::count)  // shadows Widget.count
                                    .Register();
  return type;
}

// Adds no members, so whatever is found on it comes from a base and needs the pointer adjustment
// of Base<Widget>.
const TypeInfo& Reflect(TypeTag<ShiftedWidget>) {
  static const TypeInfo& type = TypeBuilder<ShiftedWidget>("test.ShiftedWidget").Base<Widget>().Register();
  return type;
}

struct Fixture : ::testing::Test {
  // Runs before each test, so the same types are registered repeatedly. That works because the
  // static in each Reflect keeps its builder from running twice.
  void SetUp() override { engine::RegisterTypes<Mood, Stats, Widget, SpecialWidget, ShiftedWidget>(); }

  // Takes the value without checking for an error, so it is meant for objects that are sure to
  // resolve. The instance refers to the object, which must outlive it.
  static engine::Instance Of(engine::Object& o) { return engine::InstanceOf(o).Value(); }
};

TEST_F(Fixture, EveryMemberKindSetsAndReadsBack) {
  Widget w;
  Widget target;
  Stats stats{3, 0.25f, {"a", "b"}};
  const TypeInfo& moodType = engine::TypeOf<Mood>();
  struct Case {
    const char* member;
    Value value;
  };
  // Values already have the member's own kind, so what is read back can be compared with what was
  // written. The sizes are deliberate: 1 << 40 needs more than 32 bits, and 18e18 is above the
  // int64_t maximum of about 9.22e18, so a narrower or signed detour would change them. The "name"
  // row reaches a member that Widget inherits from Object.
  const Case cases[] = {
      {"flag", true},
      {"count", -7},
      {"big", int64_t{1} << 40},
      {"small", uint8_t{200}},
      {"huge", uint64_t{18'000'000'000'000'000'000ULL}},
      {"shortValue", int16_t{-300}},
      {"ratio", 0.75f},
      {"precise", 1e-12},
      {"label", "hello"},
      {"mood", engine::EnumValue{&moodType, 7}},
      {"v2", Vector2{1, 2}},
      {"v3", Vector3{1, 2, 3}},
      {"v4", Vector4{1, 2, 3, 4}},
      {"rotation", Quaternion{0, 0.6f, 0, 0.8f}},
      {"tint", Color{0.1f, 0.2f, 0.3f, 0.4f}},
      {"other", &target},
      {"numbers", Value::List{1, 2, 3}},
      {"friends", Value::List{&target, nullptr}},
      {"moods", Value::List{engine::EnumValue{&moodType, 5}}},
      {"stats", engine::RecordValue(engine::TypeOf<Stats>(), &stats)},
      {"history", Value::List{engine::RecordValue(engine::TypeOf<Stats>(), &stats)}},
      {"Speed", 4.5f},
      {"name", "renamed"},
  };
  engine::Instance instance = Of(w);
  for (const Case& c : cases) {
    auto set = engine::SetMember(instance, c.member, c.value);
    ASSERT_TRUE(set.Ok()) << c.member << ": " << set.Error();
    auto read = engine::GetMember(instance, c.member);
    ASSERT_TRUE(read.Ok()) << read.Error();
    EXPECT_EQ(*read, c.value) << c.member << " reads " << read->Describe();
  }
  // The C++ members really changed.
  EXPECT_TRUE(w.flag);
  EXPECT_EQ(w.huge, 18'000'000'000'000'000'000ULL);
  EXPECT_EQ(w.mood, Mood::Sleepy);
  EXPECT_EQ(w.other.Get(), &target);
  EXPECT_EQ(w.friends.size(), 2u);
  // A null in the list keeps its place as an empty reference and is not dropped.
  EXPECT_EQ(w.friends[1], nullptr);
  EXPECT_EQ(w.stats.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(w.history.at(0).level, 3);
  EXPECT_EQ(w.Speed(), 4.5f);
  EXPECT_EQ(w.Name(), "renamed");
  // Title is computed from label, which the loop set to "hello".
  EXPECT_EQ(engine::GetMember(instance, "Title")->ToString(), "title:hello");
}

// Numbers convert between kinds when the value fits, and an integer target also needs a whole
// number. Bools and strings never become numbers, while an enum accepts either a member's exact
// name or its number.
TEST_F(Fixture, ConversionsAndKindMismatches) {
  Widget w;
  engine::Object* plainObject = &w;  // a Widget, so acceptable for Ref<Widget>
  struct Case {
    const char* member;
    Value value;
    Value expected;      // compared when error is empty
    const char* error;  // substring of the error
  };
  // The rows run in order on one widget, so accepted writes persist. The two large doubles are
  // exactly 2^64 and 2^63, one past the largest uint64_t and int64_t. Those maxima have no exact
  // double and round up to these same values, so a plain "not greater than the maximum" test in
  // double would let them through. 1e300 is likewise far above the float maximum of about 3.4e38.
  const Case cases[] = {
      {"count", 2.0, 2, ""},
      {"count", int64_t{5}, 5, ""},
      {"count", 2.5, {}, "test.Widget.count: value 2.5 is not a whole number for Int32"},
      {"count", int64_t{1} << 40, {}, "out of range for Int32"},
      {"count", "5", {}, "test.Widget.count: expected Int32, got String \"5\""},
      {"count", true, {}, "expected Int32, got Bool true"},
      {"small", 255, uint8_t{255}, ""},
      {"small", 256, {}, "value 256 is out of range for UInt8"},
      {"small", -1, {}, "out of range for UInt8"},
      {"huge", -1, {}, "out of range for UInt64"},
      {"huge", 1.8446744073709552e19, {}, "out of range for UInt64"},
      {"big", 9.2233720368547758e18, {}, "out of range for Int64"},
      {"ratio", 3, 3.0f, ""},
      {"ratio", 0.5, 0.5f, ""},
      {"ratio", 1e300, {}, "out of range for Float"},
      {"precise", 1.5f, 1.5, ""},
      {"flag", 1, {}, "expected Bool, got Int32 1"},
      {"label", 3, {}, "expected String"},
      {"mood", "Angry", {}, ""},
      {"mood", 7, {}, ""},
      {"mood", 6, {}, "6 is not a value of enum test.Mood"},
      {"mood", "angry", {}, "'angry' is not a member of enum test.Mood"},
      {"v3", Vector2{1, 2}, {}, "expected Vector3, got Vector2"},
      {"other", plainObject, plainObject, ""},
      {"other", Value(), nullptr, ""},
      {"numbers", Value::List{1, "x"}, {}, "test.Widget.numbers: element 1: expected Int32"},
      {"numbers", 3, {}, "expected List<Int32>"},
      {"stats", Vector2{}, {}, "expected test.Stats"},
      {"fixed", 1, {}, "test.Widget.fixed is read-only"},
      {"Title", "x", {}, "test.Widget.Title is read-only"},
      {"nothing", 1, {}, "unknown member 'nothing' on type test.Widget"},
  };
  engine::Instance instance = Of(w);
  for (const Case& c : cases) {
    auto set = engine::SetMember(instance, c.member, c.value);
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(set.Ok()) << c.member << " <- " << c.value.Describe() << ": " << set.Error();
      // A row that expects None checks only that the write succeeds, as both accepted mood rows
      // do.
      if (!c.expected.IsNone()) {
        EXPECT_EQ(*engine::GetMember(instance, c.member), c.expected) << c.member;
      }
    } else {
      ASSERT_FALSE(set.Ok()) << c.member << " <- " << c.value.Describe();
      // Compared as a substring, so a row may leave out the type and member prefix.
      EXPECT_NE(set.Error().find(c.error), std::string::npos) << set.Error();
    }
  }
  // The last accepted mood was 7; the rejected 6 and "angry" that followed left it alone.
  EXPECT_EQ(w.mood, Mood::Sleepy);
}

TEST_F(Fixture, ObjectReferencesCheckTheTargetType) {
  Widget w;
  // An engine Object but not a Widget, so checking only for "some object" would wrongly accept it.
  class Stranger : public engine::Object {};
  Stranger stranger;
  auto set = engine::SetMember(Of(w), "other", &stranger);
  ASSERT_FALSE(set.Ok());
  EXPECT_NE(set.Error().find("expected Ref<test.Widget>"), std::string::npos) << set.Error();

  // A destroyed target reads as null.
  auto gone = std::make_unique<Widget>();
  // The Ref does not keep its target alive: the reset below destroys the Widget while w still
  // refers to it.
  w.other = gone.get();
  gone.reset();
  EXPECT_EQ(*engine::GetMember(Of(w), "other"), Value(nullptr));
}

TEST_F(Fixture, LookupByNameFactoryAndTypeTests) {
  const TypeInfo* widget = engine::FindType("test.Widget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget, engine::FindType(typeid(Widget)));
  // Lookup by name is case-sensitive.
  EXPECT_EQ(engine::FindType("test.widget"), nullptr);
  EXPECT_EQ(engine::RequireType("test.Nope").Error(), "unknown type 'test.Nope'");

  const TypeInfo* special = engine::FindType("test.SpecialWidget");
  // The fixture does not list engine::Object. Building Widget's table calls
  // Base<engine::Object>(), which fetches Object's table as well.
  const TypeInfo* object = engine::FindType("engine.Object");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(special->IsAssignableTo(*widget));
  EXPECT_TRUE(special->IsAssignableTo(*object));
  EXPECT_TRUE(widget->IsAssignableTo(*widget));
  EXPECT_FALSE(widget->IsAssignableTo(*special));
  EXPECT_EQ(engine::TypeOf<Mood>().Category(), engine::TypeCategory::Enum);
  EXPECT_EQ(engine::TypeOf<Stats>().Category(), engine::TypeCategory::Record);

  ASSERT_TRUE(special->CanCreate());
  std::unique_ptr<engine::Object> made = special->CreateObject();
  // The factory returns a plain Object pointer, so the cast confirms that the runtime type is the
  // derived one.
  ASSERT_NE(dynamic_cast<SpecialWidget*>(made.get()), nullptr);
  EXPECT_FALSE(object->CanCreate());
  // A type that cannot be created gives null and does not throw.
  EXPECT_EQ(object->CreateObject(), nullptr);

  // Own members shadow the base's; AllMembers lists each name once, base members first.
  EXPECT_EQ(&special->FindMember("count")->DeclaringType(), special);
  auto all = special->AllMembers();
  // "name" is declared by Object, the root of the chain, so it comes ahead of the members of
  // Widget and SpecialWidget.
  EXPECT_EQ(all.front()->Name(), "name");
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto* m) { return m->Name() == "count"; }), 1);
}

TEST_F(Fixture, InstancesResolveToTheirRegisteredTypeAndAdjustPointers) {
  PlainSubclass plain;
  auto instance = engine::InstanceOf(plain);
  ASSERT_TRUE(instance.Ok());
  // PlainSubclass has no table, so the nearest registered ancestor is chosen, not the first one
  // that matches, which could have been Widget or Object.
  EXPECT_EQ(instance->type->FullName(), "test.SpecialWidget");
  ASSERT_TRUE(engine::SetMember(*instance, "extra", 2.0f).Ok());
  ASSERT_TRUE(engine::SetMember(*instance, "label", "through base").Ok());
  EXPECT_EQ(plain.extra, 2.0f);
  EXPECT_EQ(plain.label, "through base");

  ShiftedWidget shifted;
  // Guards the premise of this part: if both addresses were equal, the checks below would pass
  // even without any pointer adjustment.
  ASSERT_NE(static_cast<void*>(static_cast<Widget*>(&shifted)), static_cast<void*>(&shifted));
  engine::Instance s = Of(shifted);
  ASSERT_TRUE(engine::SetMember(s, "count", 9).Ok());
  // Takes two steps up, from ShiftedWidget to Widget and on to Object, where "name" is declared.
  ASSERT_TRUE(engine::SetMember(s, "name", "moved").Ok());
  EXPECT_EQ(shifted.count, 9);
  EXPECT_EQ(shifted.Name(), "moved");
  EXPECT_EQ(shifted.pad[0], 1.0);

  class Unknown : public engine::Object {};
  Unknown unknown;
  // With no closer table, an object resolves to Object itself and not to an error.
  EXPECT_EQ(engine::InstanceOf(unknown)->type->FullName(), "engine.Object");
}

TEST_F(Fixture, MethodsConvertArgumentsAndReportMisuse) {
  Widget w;
  w.count = 1;
  w.ratio = 2;
  engine::Instance instance = Of(w);
  // 3.0 is a whole number and converts to Int32. With count at 1, Add returns 2 + 3 + 1 = 6.
  const Value two[] = {2, 3.0};
  EXPECT_EQ(*engine::InvokeMethod(instance, "Add", two), Value(6));
  const Value name[] = {"bob"};
  // A void method succeeds with an empty Value.
  EXPECT_TRUE(engine::InvokeMethod(instance, "Rename", name)->IsNone());
  EXPECT_EQ(w.Name(), "bob");
  const Value factor[] = {3};
  // The integer 3 is converted to the float parameter, and ratio is 2, giving 6.0f.
  EXPECT_EQ(*engine::InvokeMethod(instance, "Scaled", factor), Value(6.0f));
  EXPECT_TRUE(engine::InvokeMethod(instance, "Reset").Ok());
  EXPECT_EQ(w.count, 0);

  const TypeInfo& type = *instance.type;
  ASSERT_EQ(type.FindMethod("Add")->Parameters().size(), 2u);
  EXPECT_EQ(type.FindMethod("Add")->Result().kind, engine::ValueKind::Int32);

  // The single argument is also of the wrong kind, yet the error speaks of the count, so the count
  // is checked first.
  EXPECT_EQ(engine::InvokeMethod(instance, "Add", name).Error(), "test.Widget.Add: takes 2 arguments, given 1");
  const Value bad[] = {1, "x"};
  // Arguments are numbered from 1 in messages, whereas list elements in the conversion test are
  // numbered from 0.
  EXPECT_EQ(engine::InvokeMethod(instance, "Add", bad).Error(),
            "test.Widget.Add: argument 2: expected Int32, got String \"x\"");
  EXPECT_EQ(engine::InvokeMethod(instance, "Fly").Error(), "unknown method 'Fly' on type test.Widget");
}

TEST_F(Fixture, FloatAccessorIsResolvedOnceAndReused) {
  const TypeInfo& special = engine::TypeOf<SpecialWidget>();
  // Resolved against SpecialWidget although Widget declares the members. The accessor then takes a
  // pointer to the type it was resolved for, so callers need no cast of their own.
  auto ratio = engine::ResolveFloat(special, "ratio");
  auto speed = engine::ResolveFloat(special, "Speed");
  auto precise = engine::ResolveFloat(special, "precise");
  ASSERT_TRUE(ratio.Ok() && speed.Ok() && precise.Ok());
  // Two objects share the accessors, which shows that an accessor is bound to a type and not to an
  // instance.
  SpecialWidget a, b;
  for (int frame = 0; frame < 3; ++frame) {
    ratio->Set(&a, 0.5f * frame);
    speed->Set(&b, 2.0f * frame);
    precise->Set(&a, 0.25f);
  }
  // The last frame is 2, so ratio ends at 0.5 * 2 = 1 and b's speed at 2 * 2 = 4. Each of the
  // three frames called SetSpeed once.
  EXPECT_EQ(a.ratio, 1.0f);
  EXPECT_EQ(b.Speed(), 4.0f);
  EXPECT_EQ(b.speedWrites, 3);
  EXPECT_EQ(a.precise, 0.25);
  EXPECT_EQ(ratio->Get(&a), 1.0f);
  // a's speed was never written and still has its initial value of 1.
  EXPECT_EQ(speed->Get(&a), 1.0f);

  ShiftedWidget shifted;
  // Here the accessor has to shift the pointer past Padding before it can reach ratio.
  auto shiftedRatio = engine::ResolveFloat(engine::TypeOf<ShiftedWidget>(), "ratio");
  shiftedRatio->Set(&shifted, 3.0f);
  EXPECT_EQ(shifted.ratio, 3.0f);

  // Only floating-point members qualify, even though an Int32 could be converted. The message
  // names SpecialWidget because its own count entry hides Widget's.
  EXPECT_EQ(engine::ResolveFloat(special, "count").Error(), "test.SpecialWidget.count is Int32, not Float");
  EXPECT_EQ(engine::ResolveFloat(special, "m_Alpha").Error(), "unknown member 'm_Alpha' on type test.SpecialWidget");
}

// Show adds brackets, so a write through the setter can be told apart from a direct assignment.
struct Caption {
  std::string text;
  std::string Shown() const { return m_shown; }
  void Show(std::string shown) { m_shown = "[" + shown + "]"; }

 private:
  std::string m_shown;
};

const TypeInfo& Reflect(TypeTag<Caption>) {
  static const TypeInfo& type = TypeBuilder<Caption>("test.Caption")
                                    .Field("text", &Caption::text)
                                    .Property("Shown", &Caption::Shown, &Caption::Show)
                                    .Register();
  return type;
}

// The loader fast path: no conversion, so a value of another kind is a programming error
// rather than a converted write.
TEST_F(Fixture, ExactAndTextSettersSkipConversionButRefuseMisuse) {
  // Caption is not in the fixture's list; asking for its table with TypeOf is enough to use it.
  const TypeInfo& caption = engine::TypeOf<Caption>();
  Caption c;
  caption.FindMember("text")->SetText(&c, "first");
  // The view covers only the first 6 characters, "second", with no terminator after them, so a
  // setter that ignored the length would store the whole literal.
  caption.FindMember("text")->SetText(&c, std::string_view("second, longer than any small string", 6));
  caption.FindMember("Shown")->SetText(&c, "hi");
  EXPECT_EQ(c.text, "second");
  EXPECT_EQ(c.Shown(), "[hi]");

  SpecialWidget w;
  const TypeInfo& special = engine::TypeOf<SpecialWidget>();
  // precise, Speed and label are declared by Widget, and their setters expect a Widget pointer.
  // Unlike SetMember, SetExact does not walk the bases, so the caller casts first. count is found
  // in SpecialWidget's own table and therefore takes &w directly.
  void* asWidget = special.CastTo(&w, engine::TypeOf<Widget>());
  special.FindMember("precise")->SetExact(asWidget, Value(0.25));
  special.FindMember("Speed")->SetExact(asWidget, Value(3.0f));
  special.FindMember("label")->SetExact(asWidget, Value("text"));
  EXPECT_EQ(w.precise, 0.25);
  EXPECT_EQ(w.Speed(), 3.0f);
  EXPECT_EQ(w.label, "text");

  // 2 would fit into an Int32, but here the kind has to match exactly.
  EXPECT_THROW(special.FindMember("count")->SetExact(&w, Value(int64_t{2})), std::logic_error);  // Int64 into Int32
  EXPECT_THROW(special.FindMember("fixed")->SetExact(asWidget, Value(1)), std::logic_error);      // read-only
  EXPECT_THROW(special.FindMember("count")->SetText(&w, "2"), std::logic_error);                 // not String
  EXPECT_THROW(special.FindMember("Title")->SetText(asWidget, "x"), std::logic_error);           // read-only
  // The refused writes left the member as it was.
  EXPECT_EQ(w.count, 0);
}

TEST_F(Fixture, RecordValuesAreDeepCopies) {
  Stats original{2, 0.1f, {"x"}};
  Value a = engine::RecordValue(engine::TypeOf<Stats>(), &original);
  Value b = a;
  EXPECT_EQ(a, b);
  // Reaches into the copy's own record, so the push_back below shows whether b shares storage with
  // a or with the original.
  auto* copy = static_cast<Stats*>(b.Get<engine::RecordValue>()->Data());
  copy->tags.push_back("y");
  EXPECT_FALSE(a == b);
  EXPECT_EQ(original.tags.size(), 1u);
  EXPECT_EQ(static_cast<const Stats*>(a.Get<engine::RecordValue>()->Data())->tags.size(), 1u);

  engine::Instance record = engine::InstanceOf(original);
  // In contrast to RecordValue, an Instance made from a record refers to it, so the write lands in
  // original.
  ASSERT_TRUE(engine::SetMember(record, "level", 9).Ok());
  EXPECT_EQ(original.level, 9);
}

// A table row reached through its abstract base, as a config parser sees it.
struct Row {
  virtual ~Row() = default;
  // Makes Row abstract, so its table gets no functions to create, copy or delete a record.
  virtual std::string Key() const = 0;
  std::string note;
};
struct ItemRow : Row {
  int id = 0;
  std::string Key() const override { return std::to_string(id); }
};
// Row can still be described: its fields are reached through instances of derived rows.
const TypeInfo& Reflect(TypeTag<Row>) {
  static const TypeInfo& type = TypeBuilder<Row>("test.Row").Field("note", &Row::note).Register();
  return type;
}
const TypeInfo& Reflect(TypeTag<ItemRow>) {
  static const TypeInfo& type = TypeBuilder<ItemRow>("test.ItemRow").Base<Row>().Field("id", &ItemRow::id).Register();
  return type;
}

// Starting from a Row reference, the lookup must find ItemRow's table by runtime type, then reach
// id there and note through the base.
TEST_F(Fixture, PolymorphicRecordsResolveToTheirRuntimeType) {
  // Must come before InstanceOf: the reference below has static type Row, so nothing in that call
  // names ItemRow and its table has to be registered already.
  engine::RegisterTypes<ItemRow>();
  ItemRow row;
  Row& base = row;
  engine::Instance instance = engine::InstanceOf(base);
  EXPECT_EQ(instance.type->FullName(), "test.ItemRow");
  ASSERT_TRUE(engine::SetMember(instance, "id", 12).Ok());
  ASSERT_TRUE(engine::SetMember(instance, "note", "n").Ok());
  EXPECT_EQ(base.Key(), "12");
  EXPECT_EQ(row.note, "n");
  EXPECT_FALSE(engine::TypeOf<Row>().CanCreate());
  // A RecordValue needs its own copy of the record, and an abstract type offers no way to make
  // one.
  EXPECT_THROW(engine::RecordValue(engine::TypeOf<Row>(), nullptr), std::logic_error);
}

// Supplies fresh types on demand that the fixture does not register, so their first registration
// can happen inside the threads.
template <int N>
struct Numbered {
  int value = N;
};
// Each N has its own static and its own name, such as "test.Numbered2" for N = 2.
template <int N>
const TypeInfo& Reflect(TypeTag<Numbered<N>>) {
  static const TypeInfo& type =
      TypeBuilder<Numbered<N>>("test.Numbered" + std::to_string(N)).Field("value", &Numbered<N>::value).Register();
  return type;
}

TEST_F(Fixture, LookupAndRegistrationFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads are running.
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        SpecialWidget w;
        auto instance = engine::InstanceOf(w);
        EXPECT_TRUE(instance.Ok() && engine::SetMember(*instance, "extra", 1.0f).Ok());
        EXPECT_NE(engine::FindType("test.Widget"), nullptr);
      }
      // Even and odd threads register the same types in opposite order, so they race for the first
      // registration and would expose a deadlock that depends on the order of locking.
      if (t % 2 == 0) engine::RegisterTypes<Numbered<1>, Numbered<2>, Numbered<3>>();
      else engine::RegisterTypes<Numbered<3>, Numbered<2>, Numbered<1>>();
    });
  }
  // Joining first makes the registrations visible to the check below; destroying a thread that is
  // still joinable would terminate the program.
  for (std::thread& t : threads) t.join();
  EXPECT_NE(engine::FindType("test.Numbered2"), nullptr);
}

struct Twice {
  int a = 0;
};
const TypeInfo& Reflect(TypeTag<Twice>) {
  static const TypeInfo& type = TypeBuilder<Twice>("test.Twice").Field("a", &Twice::a).Register();
  return type;
}

TEST_F(Fixture, RegistrationMistakesAreProgrammingErrors) {
  // Registers Twice first, so that both its name and its C++ type are taken in the checks below.
  engine::TypeOf<Twice>();
  try {
    // Another C++ type under a name already in use.
    TypeBuilder<Stats>("test.Twice").Register();
    // Reached only when Register did not throw.
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("'test.Twice': name already taken"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TypeBuilder<Twice>("test.Twice2").Register(), std::logic_error);  // same C++ type again
  // The second Field throws before Register is reached, so nothing named "test.Dup" gets into the
  // registry.
  EXPECT_THROW(TypeBuilder<Stats>("test.Dup").Field("a", &Stats::level).Field("a", &Stats::ratio), std::logic_error);
}

}  // namespace reflection_test
