#include "shared/sjis_convert.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "shared/sjis.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

using test::sjis;

// The two-byte forms decode to the full-width characters the code page maps them
// to; checked against the system's converter so that a typo in a table shows.
TEST(SjisConvert, WidthTablesMatchTheCodePage) {
  for (int c = 0x21; c <= 0x7E; ++c) {
    const uint16_t wide = fullWidthForm(static_cast<uint8_t>(c));
    const std::string bytes{static_cast<char>(wide >> 8), static_cast<char>(wide & 0xFF)};
    std::string expected;
    switch (c) {
      case '"': expected = "”"; break;
      case '\'': expected = "’"; break;
      case '\\': expected = "￥"; break;
      case '~': expected = "￣"; break;
      default: {
        const char32_t u = 0xFF01 + (c - 0x21);  // the full-width ASCII block
        expected = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (u & 0x3F))};
      }
    }
    EXPECT_EQ(cp932ToUtf8(bytes), expected) << c;
    EXPECT_EQ(halfWidthForm(wide), c);
  }
  EXPECT_EQ(fullWidthForm(' '), 0x8140);
  const std::string halfKana = sjis("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ");
  const std::string fullKana = sjis("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
  ASSERT_EQ(halfKana.size(), 63u);
  for (size_t i = 0; i < halfKana.size(); ++i) {
    const uint16_t wide = fullWidthForm(static_cast<uint8_t>(halfKana[i]));
    EXPECT_EQ(wide, static_cast<uint16_t>(static_cast<uint8_t>(fullKana[2 * i]) << 8 | static_cast<uint8_t>(fullKana[2 * i + 1])));
    EXPECT_EQ(halfWidthForm(wide), static_cast<uint8_t>(halfKana[i]));
  }
  EXPECT_EQ(fullWidthForm(0x7F), 0);
  EXPECT_EQ(halfWidthForm(0x834B), 0);  // ガ has no single-byte form
}

TEST(SjisConvert, LeadBytesAreThoseOfTheCodePage) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(isLeadByte(static_cast<uint8_t>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
  }
  EXPECT_EQ(foldAsciiLower("\xB1" "A\xE0" "A"), "\xB1" "a\xE0" "A");
}

TEST(SjisConvert, TextConversions) {
  struct Case {
    std::string (*convert)(std::string_view);
    std::string in, out;
  } cases[] = {
      {toFullWidth, sjis("Ab1 ｱ漢"), sjis("Ａｂ１　ア漢")},
      {toFullWidth, "a\x81", "\x82\x81\x81"},
      {toHalfWidth, sjis("Ａｂ１　アガ漢"), sjis("Ab1 ｱガ漢")},
      {toUpperAscii, sjis("abc表zａ"), sjis("ABC表Zａ")},  // 表 ends in 0x5C, not a letter anyway
      {toUpperAscii, "\x82\x61z", "\x82\x61Z"},           // the trail byte 'a' stays
      {toLowerAscii, "\x82\x60Z", "\x82\x60z"},
      {toUpperMultibyte, sjis("abｚａ"), sjis("ABＺＡ")},
      {toLowerMultibyte, sjis("ABＺＡ"), sjis("abｚａ")},
      // Half-width katakana are single-byte characters for every conversion.
      {toUpperMultibyte, "\xB1" "a", "\xB1" "A"},
      {toUpperAscii, "\xB1" "a", "\xB1" "A"},
      {toHalfWidth, "\xDF" "\x82\x60", "\xDF" "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << cp932ToUtf8(c.in);
}

}  // namespace
}  // namespace tamsel
