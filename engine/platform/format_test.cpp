/*
 * Checks the formatter through its public functions, mostly with tables that pair a format and its
 * arguments with the exact expected text. Letter specifiers and custom patterns have separate
 * tables because they round doubles differently. Malformed formats are checked for the reported
 * position and wording, and the last tests cover the non-throwing call, the variadic template and
 * the formatting of a single value.
 */
#include "engine/platform/format.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The vector owns its arguments and passes to FormatWith as a span. The C++ type of each literal
// matters, because it fixes the stored kind, the hex width and the float flag.
struct Case {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

// Hex rows differ only by type: -1 as int8_t prints FF, as int FFFFFFFF and as int64_t sixteen
// F's. A change to how FormatArg records its width shows up here first.
TEST(Format, Table) {
  // The "F2" rows tell real ties from apparent ones. 0.125 is exact in binary, so it is a true tie
  // and goes up to 0.13; the doubles nearest 1.005 and 2.675 lie slightly below those numbers and
  // give 1.00 and 2.67. The 0.1f row with "F10" shows the float's widened value, 0.1000000015,
  // although the default text of the same float is 0.1.
  const Case cases[] = {
      {"plain text", {}, "plain text"},
      {"{0}", {42}, "42"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{0}: {1}", {0, "ok"}, "0: ok"},
      // hex: width of the argument's own type decides the two's complement of negatives
      {"{0:X2}", {255}, "FF"},
      {"{0:X2}", {10}, "0A"},
      {"{0:x4}", {255}, "00ff"},
      {"{0:X}", {-1}, "FFFFFFFF"},
      {"{0:X}", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"{0:X2}", {int8_t{-1}}, "FF"},
      {"{0:X2}", {uint8_t{0xC8}}, "C8"},
      {"{0:X}", {uint64_t{0xDEADBEEFCAFEULL}}, "DEADBEEFCAFE"},
      // decimal digits
      {"{0:D3}", {5}, "005"},
      {"{0:D3}", {-5}, "-005"},
      {"{0:D}", {1234567}, "1234567"},
      {"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
      {"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
      // grouped and fixed; ties round away from zero on the exact value of the double
      {"{0:N3}", {1234.5678}, "1,234.568"},
      {"{0:N}", {1234567}, "1,234,567.00"},
      {"{0:N1}", {-1234.5}, "-1,234.5"},
      {"{0:N0}", {999.5}, "1,000"},
      {"{0:N3}", {0.5f}, "0.500"},
      {"{0:N6}", {1.0f / 1024}, "0.000977"},
      {"{0:F2}", {3.14159}, "3.14"},
      {"{0:F2}", {0.125}, "0.13"},
      {"{0:F2}", {1.005}, "1.00"},
      {"{0:F2}", {2.675}, "2.67"},
      {"{0:F0}", {2.5}, "3"},
      {"{0:F0}", {-2.5}, "-3"},
      {"{0:F2}", {0.006}, "0.01"},
      {"{0:F2}", {0.0004}, "0.00"},
      {"{0:F2}", {50.0}, "50.00"},
      {"{0:F}", {7}, "7.00"},
      {"{0:F3}", {1e21}, "1000000000000000000000.000"},
      {"{0:F10}", {0.1f}, "0.1000000015"},
      // scientific, percent
      {"{0:E2}", {12345.678}, "1.23E+004"},
      {"{0:e}", {0.00012}, "1.200000e-004"},
      {"{0:E0}", {0.0}, "0E+000"},
      {"{0:P1}", {0.1234}, "12.3 %"},
      {"{0:P}", {1}, "100.00 %"},
      // default and general: shortest round trip, exponent beyond 15 (double) / 7 (float) digits
      {"{0}", {0.1f}, "0.1"},
      {"{0}", {1.0 / 3}, "0.3333333333333333"},
      {"{0}", {2.5}, "2.5"},
      {"{0}", {1e14}, "100000000000000"},
      {"{0}", {1e15}, "1E+15"},
      {"{0}", {1e-5}, "1E-05"},
      {"{0}", {0.0001}, "0.0001"},
      {"{0}", {1e7f}, "1E+07"},
      {"{0}", {12345678.0f}, "12345678"},
      {"{0}", {-0.5f}, "-0.5"},
      {"{0}", {0.0}, "0"},
      {"{0:R}", {0.1}, "0.1"},
      {"{0:G3}", {12345}, "1.23E+04"},
      {"{0:G3}", {3.14159}, "3.14"},
      {"{0:g2}", {0.000012345}, "1.2e-05"},
      {"{0:G}", {1.5}, "1.5"},
      {"{0}", {std::nan("")}, "NaN"},
      {"{0:F2}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
      // other kinds ignore the specifier
      {"{0} {1}", {true, false}, "True False"},
      {"{0:X2}", {"text"}, "text"},
      {"{0}", {'c'}, "c"},
      // alignment counts code points
      {"[{0,5}]", {"ab"}, "[   ab]"},
      {"[{0,-5}]", {"ab"}, "[ab   ]"},
      {"[{0,1}]", {"abc"}, "[abc]"},
      {"[{0,5:F1}]", {3.14159}, "[  3.1]"},
      {"[{0 , -3 }]", {7}, "[7  ]"},
      {"[{0,4}]", {"中文"}, "[  中文]"},
      // escapes
      {"{{0}}", {1}, "{0}"},
      {"a}}b{{", {}, "a}b{"},
      {"{{{0}}}", {7}, "{7}"},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the format is
    // printed to tell them apart.
    EXPECT_EQ(FormatWith(c.format, c.args), c.expected) << "format: " << c.format;
  }
}

// Custom patterns as translators write them, read the way .NET reads them: a double is cut to
// 15 significant digits (a float to 7) and then rounded half away from zero.
TEST(Format, CustomPatterns) {
  // Some rows need a trace. In "0%", 0.125 is scaled to 12.5 before rounding and gives 13%. In
  // "#,#,,", the two commas at the end divide by a million, so 2147483647 shows as 2,147, and the
  // comma between the placeholders asks for groups. With "0;(0)", -0.4 rounds to zero and takes
  // the first section, so neither a sign nor brackets appear. "#.##" prints nothing at all for 0,
  // since no placeholder in it forces a digit.
  const Case cases[] = {
      {"{0:0.00}", {3.14159}, "3.14"},
      {"{0:0.00}", {7}, "7.00"},
      {"{0:0.00}", {-1.5}, "-1.50"},
      {"{0:0.00}", {2.675}, "2.68"},  // "F2" gives 2.67 from the exact binary value
      {"{0:0.00}", {1.005}, "1.01"},
      {"{0:0.00}", {2.675f}, "2.68"},
      {"{0:0.0000}", {0.1f}, "0.1000"},
      {"{0:0.00}", {-0.001}, "0.00"},  // rounds to zero: no minus sign
      {"{0:#,##0}", {1234567}, "1,234,567"},
      {"{0:#,##0}", {0}, "0"},
      {"{0:#,##0}", {-1234.5}, "-1,235"},
      {"{0:#,##0}", {999.5}, "1,000"},
      {"{0:#,##0}", {std::numeric_limits<int64_t>::min()}, "-9,223,372,036,854,775,808"},
      {"{0:#,##0.00}", {1234.5}, "1,234.50"},
      {"{0:00}", {5}, "05"},
      {"{0:00}", {-3}, "-03"},
      {"{0:00}", {123}, "123"},
      {"{0:00}", {34.5}, "35"},
      {"{0:0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
      {"{0:0.#}", {1.0}, "1"},
      {"{0:0.#}", {0.25}, "0.3"},
      {"{0:0.#}", {1.05}, "1.1"},
      {"{0:0.#}", {0}, "0"},
      {"{0:0%}", {0.5}, "50%"},
      {"{0:0%}", {0.125}, "13%"},
      {"{0:0%}", {1}, "100%"},
      {"{0:0.0%}", {0.1234}, "12.3%"},
      {"{0:%#0.00}", {0.3697}, "%36.97"},
      {"{0:##.0 %}", {0.3697}, "37.0 %"},
      {"{0:#0.00\xE2\x80\xB0}", {0.03697}, "36.97\xE2\x80\xB0"},
      // placeholders that show nothing, a point with no integer placeholder
      {"{0:#.##}", {0}, ""},
      {"{0:#.##}", {0.5}, ".5"},
      {"{0:.00}", {1.5}, "1.50"},
      // grouping and scaling commas
      {"{0:#,#}", {1000}, "1,000"},
      {"{0:##,#}", {2147483647}, "2,147,483,647"},
      {"{0:#,#,,}", {2147483647}, "2,147"},
      {"{0:0,,}", {100000000}, "100"},
      {"{0:#,0,,}", {1000000000}, "1,000"},
      // exponents; an E without a zero after it is a letter
      {"{0:#0.0e0}", {987654}, "98.8e4"},
      {"{0:0.0##e+00}", {1503.92311}, "1.504e+03"},
      {"{0:0.0e+00}", {1.8901385e-16}, "1.9e-16"},
      {"{0:0.0E0}", {0.00012}, "1.2E-4"},
      {"{0:0.00E+00}", {0.0}, "0.00E+00"},
      {"{0:0E}", {5}, "5E"},
      // literals: quotes, escapes, any other text
      {"{0:\\###00\\#}", {987654}, "#987654#"},
      {"{0:# 'degrees'}", {68}, "68 degrees"},
      {"{0:#' degrees'}", {68}, "68 degrees"},
      {"{0:0';'0}", {12}, "1;2"},
      {"{0:0.0万}", {12.34}, "12.3万"},
      {"{0:Fx}", {1.5}, "Fx"},
      // sections: positive; negative; zero (a negative that rounds to zero uses the first)
      {"{0:#0.0#;(#0.0#);-\\0-}", {12.345}, "12.35"},
      {"{0:#0.0#;(#0.0#);-\\0-}", {0}, "-0-"},
      {"{0:#0.0#;(#0.0#);-\\0-}", {-12.345}, "(12.35)"},
      {"{0:#0.0#;(#0.0#)}", {0}, "0.0"},
      {"{0:#0.0#;(#0.0#)}", {-12.345}, "(12.35)"},
      {"{0:0;(0)}", {-0.4}, "0"},
      {"{0:0;;zero}", {-2}, "-2"},
      // other kinds ignore the pattern; non-finite values keep their names; alignment applies
      {"{0:0.00}", {"text"}, "text"},
      {"{0:0.00}", {true}, "True"},
      {"{0:0.00}", {std::nan("")}, "NaN"},
      {"{0:#,##0}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
      {"[{0,6:0.0}]", {3.14159}, "[   3.1]"},
  };
  for (const Case& c : cases) {
    // Goes through the same call as the letter specifiers, so these rows also check that a pattern
    // is recognised as one before any letter is parsed.
    EXPECT_EQ(FormatWith(c.format, c.args), c.expected) << "format: " << c.format;
  }
}

// `problem` is only a part of the message, so the wording around it may change without breaking a
// row.
struct ErrorCase {
  const char* format;
  size_t position;
  const char* problem;
};

// Positions count from 0 in the format text. An unclosed item names its brace, so "ab{0" gives 2,
// while a bad specifier names its first character, so "{0:Q}" gives 3.
TEST(Format, MalformedFormatNamesThePosition) {
  // One argument of each numeric kind: index 0 is an integer, which "R" refuses, and index 1 a
  // double, which "X2" and "D" refuse. With two arguments, "{2}" is the first index out of range.
  const std::vector<FormatArg> args = {1, 2.5};
  const ErrorCase cases[] = {
      {"{", 0, "unclosed"},
      {"ab{0", 2, "unclosed"},
      {"{0:F2", 0, "unclosed"},
      {"{0,5", 0, "unclosed"},
      {"abc}", 3, "unmatched '}'"},
      {"{2}", 1, "argument index 2 out of range (2 arguments)"},
      {"{a}", 1, "expected an argument index"},
      {"{ 0}", 1, "expected an argument index"},
      {"{-1}", 1, "expected an argument index"},
      {"{0,x}", 3, "expected an alignment"},
      {"{0,-}", 3, "expected an alignment"},
      {"{0,99999999}", 3, "alignment too large"},
      {"{0 x}", 3, "unexpected 'x'"},
      {"{0:{}", 3, "'{' inside"},
      {"{0:Q}", 3, "unsupported format specifier \"Q\""},
      {"{0:F100}", 3, "bad precision"},
      {"{0:F999}", 3, "bad precision"},
      {"{1:X2}", 3, "needs an integer argument"},
      {"{1:D}", 3, "needs an integer argument"},
      {"{0:R}", 3, "needs a floating-point argument"},
  };
  for (const ErrorCase& c : cases) {
    try {
      (void)FormatWith(c.format, args);
      // Reached only when the call returned normally; without it a format that is wrongly accepted
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.format;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.Position(), c.position) << c.format;
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.format << ": " << e.what();
      // The message has to quote the whole format, so that a faulty text can be found from the
      // error alone.
      EXPECT_NE(std::string(e.what()).find(c.format), std::string::npos) << e.what();
    }
  }
}

// The same argument list serves both calls, so the only difference is the index: "{0}" exists and
// "{1}" does not.
TEST(Format, TryFormatReportsInsteadOfThrowing) {
  const std::vector<FormatArg> args = {"x"};
  FormatResult ok = TryFormatWith("<{0}>", args);
  EXPECT_TRUE(ok.Ok());
  EXPECT_EQ(ok.text, "<x>");
  FormatResult bad = TryFormatWith("{1}", args);
  EXPECT_FALSE(bad.Ok());
  // On failure the text stays empty even if part of the format had already been expanded, because
  // the partial string is lost with the exception.
  EXPECT_EQ(bad.text, "");
  // Position 1 is the index just after the brace, not the brace itself.
  EXPECT_NE(bad.error.find("position 1"), std::string::npos) << bad.error;
}

TEST(Format, VariadicAndSingleValue) {
  EXPECT_EQ(Format("{0}/{1}/{2}", 1, 2.5f, std::string("s")), "1/2.5/s");
  // Without arguments the text still goes through the formatter, so doubled braces shrink to
  // single ones.
  EXPECT_EQ(Format("no args {{}}"), "no args {}");
  EXPECT_EQ(FormatArg(0.5).ToString("F2"), "0.50");
  // 171 is 10 * 16 + 11, hence ab; the small x keeps the letters small.
  EXPECT_EQ(FormatArg(171).ToString("x2"), "ab");
  EXPECT_EQ(FormatArg(3).ToString(), "3");
  // ToString throws like FormatWith does: a double has no hex form, and the specifier is not
  // silently ignored as it would be for a string.
  EXPECT_THROW((void)FormatArg(1.5).ToString("X2"), FormatError);
}

}  // namespace
}  // namespace engine
