/*
 * Checks ReadPlainFloat against std::from_chars on random decimal text, then on texts it must
 * decline.
 */
#include "framework/resources/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace {

// Plain decimal cells must read bit for bit as from_chars reads them, on both sides of the
// digit count where the reader stops dividing and hands over.
template <class T>
void ExpectPlainFloatsReadAsFromChars() {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = random() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    // The offset counts back from the end: 0 appends the point ("12."), and `digits` puts it
    // before the first digit (".12"), which is skipped below.
    if (random() % 5 != 0) text.insert(text.size() - random() % (digits + 1), ".");
    if (text.back() == '.' && random() % 2 == 0) text.pop_back();
    if (text.front() == '.' || text.starts_with("-.")) continue;  // not plain

    T expected{};
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::fixed);
    T read{};
    const bool plain = ReadPlainFloat(text, read);
    SCOPED_TRACE(text);
    ASSERT_EQ(plain, error == std::errc() && stop == text.data() + text.size());
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    if (plain) {
      // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
      ASSERT_EQ(std::bit_cast<Bits>(read), std::bit_cast<Bits>(expected));
    }
  }
}

TEST(NumberTextTest, PlainFloatsReadExactlyAsTheGeneralReader) {
  ExpectPlainFloatsReadAsFromChars<float>();
  ExpectPlainFloatsReadAsFromChars<double>();
}

TEST(NumberTextTest, PlainFloatReaderDeclinesWhatIsNotPlain) {
  // "1e3" and "1 " start well but leave text unread, so the check that reading stopped at the end
  // declines them.
  for (const char* text : {"", "-", ".5", "1e3", " 1", "1 ", "1.5.2", "+1", "1,5", "0x10", "--1"}) {
    float read = 0;
    EXPECT_FALSE(ReadPlainFloat(std::string_view(text), read)) << text;
  }
}

}  // namespace
