#include "ui/format_str.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatStr, Expands) {
  const TFormatParams params = {int32_t{42}, std::string("Jan"), int32_t{-7}, std::string("")};
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"Goed zo !", "Goed zo !"},
      {"\x03Goed zo !\r\r\x03"
       "Andere beginstand ?",
       "\x03Goed zo !\r\r\x03"
       "Andere beginstand ?"},
      {"%d", "42"},
      {"%d %s %d", "42 Jan -7"},
      {"[%5d][%-5s][%4d][%3s]", "[   42][Jan  ][  -7][   ]"},
      {"[%1d][%-1s]", "[42][Jan]"},  // wider values are written whole
      {"[%-d]", "[42]"},
      {"100%% %d%%", "100% 42%"},
      // A '%' that starts no placeholder stays as it is and takes no value.
      {"%x %d", "%x 42"},
      {"%5x %d", "%5x 42"},
      {"50% %d", "50% 42"},
      {"%-", "%-"},
      {"%12", "%12"},
      {"tot %", "tot %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStr(c.format, &params), c.expected) << c.format;
}

TEST(FormatStr, MissingOrMismatchedValuesStayAsWritten) {
  const TFormatParams one = {int32_t{5}};
  const TFormatParams mixed = {std::string("a"), int32_t{1}};
  const TFormatParams none;
  struct Case {
    const TFormatParams* params;
    const char* format;
    const char* expected;
  } cases[] = {
      {nullptr, "Zet %d van %s", "Zet %d van %s"},
      {nullptr, "%-10s|%%", "%-10s|%"},
      {&none, "%d", "%d"},
      {&one, "%d en %d en %s", "5 en %d en %s"},
      // A value of the other kind is used up; the next placeholder takes the next value.
      {&mixed, "%d/%d", "%d/1"},
      {&mixed, "%s/%s", "a/%s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStr(c.format, c.params), c.expected) << c.format;
}

TEST(FormatStr, WidthCountsCodePoints) {
  const TFormatParams params = {std::string("één")};
  EXPECT_EQ(FormatStr("[%5s]", &params), "[  één]");
  EXPECT_EQ(FormatStr("[%-4s]", &params), "[één ]");
}

TEST(FormatStr, CutTo255) {
  EXPECT_EQ(FormatStr(std::string(300, 'a'), nullptr), std::string(255, 'a'));
  EXPECT_EQ(FormatStr(std::string(255, 'a'), nullptr), std::string(255, 'a'));
  // A huge width is no more than the result can hold.
  const TFormatParams number = {int32_t{1}};
  const TFormatParams text = {std::string("x")};
  EXPECT_EQ(FormatStr("%254d", &number), std::string(253, ' ') + "1");
  EXPECT_EQ(FormatStr("%99999999999999999999d", &number), std::string(255, ' '));
  EXPECT_EQ(FormatStr("%-300s", &text), "x" + std::string(254, ' '));
  // Never inside a UTF-8 sequence: "é" is two bytes, the 255th byte would split it.
  std::string split = std::string(254, 'a') + "é";
  EXPECT_EQ(FormatStr(split, nullptr), std::string(254, 'a'));
  std::string longText = std::string(253, 'a') + "é" + "zzz";
  EXPECT_EQ(FormatStr(longText, nullptr), std::string(253, 'a') + "é");
}

}  // namespace
