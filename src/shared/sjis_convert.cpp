/*
 * Converts Shift-JIS text between half and full width and between upper and lower case. Two tables
 * indexed by byte give the full-width forms; a third, derived from them at compile time and
 * sorted, answers the reverse question by binary search. In both lookups 0 means "no such form",
 * which works because no table entry has the value 0. The width functions have their own loops,
 * while the four case functions share mapCharacters and differ only in the pair of mappings they
 * hand it.
 */
#include "shared/sjis_convert.h"

#include <array>

#include "shared/sjis.h"

namespace tamsel {
namespace {

// Two-byte forms of 0x20..0x7E. Besides the full-width ASCII block, the double
// quote, apostrophe, backslash and tilde take the closing quotation marks, the yen
// sign and the overline, as the code page's own mapping does.
constexpr uint16_t kAsciiForms[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0..7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A..G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H..O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P..W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a..g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h..o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p..w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } ~
};

// Two-byte forms of the half-width katakana 0xA1..0xDF.
constexpr uint16_t kKanaForms[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // 。「」、・ヲァィ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ゥェォャュョッー
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // アイウエオカキク
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ケコサシスセソタ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // チツテトナニヌネ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ノハヒフヘホマミ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ムメモヤユヨラリ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ルレロワン゛゜
};

// One pair of the reverse table: the two-byte character as lead << 8 | trail, and the single byte
// it narrows to.
struct HalfWidthEntry {
  uint16_t character;
  uint8_t byte;
};

// The reverse mapping, sorted by character for a binary search.
constexpr std::array<HalfWidthEntry, 95 + 63> buildHalfWidthTable() {
  std::array<HalfWidthEntry, 95 + 63> table{};
  size_t n = 0;
  for (int i = 0; i < 95; ++i) table[n++] = {kAsciiForms[i], static_cast<uint8_t>(0x20 + i)};
  for (int i = 0; i < 63; ++i) table[n++] = {kKanaForms[i], static_cast<uint8_t>(0xA1 + i)};
  // An insertion sort, written out so that it can run in a constant expression. It is needed
  // because the source tables are not in character order: '#' is 0x8194 but '$' is 0x8190, so the
  // later entry moves in front.
  for (size_t i = 1; i < table.size(); ++i) {
    for (size_t j = i; j > 0 && table[j - 1].character > table[j].character; --j) {
      const HalfWidthEntry t = table[j];
      table[j] = table[j - 1];
      table[j - 1] = t;
    }
  }
  return table;
}

constexpr std::array<HalfWidthEntry, 95 + 63> kHalfWidth = buildHalfWidthTable();

// High byte first, since the lead byte comes first in the text: 0x8260 is written as 82 60.
void appendCharacter(std::string& out, uint16_t character) {
  out.push_back(static_cast<char>(character >> 8));
  out.push_back(static_cast<char>(character & 0xFF));
}

// Copies `text`, changing single bytes with `ascii` and two-byte characters with
// `wide`.
template <typename Ascii, typename Wide>
std::string mapCharacters(std::string_view text, Ascii ascii, Wide wide) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    // A lead byte that ends the text has no partner and goes through the single-byte mapping,
    // which leaves it unchanged because it lies outside the ASCII letters.
    if (isLeadByte(byte) && i + 1 < text.size()) {
      appendCharacter(out, wide(static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(text[i + 1]))));
      ++i;
    } else {
      out.push_back(static_cast<char>(ascii(byte)));
    }
  }
  return out;
}

uint8_t asciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }
uint8_t asciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }
// Stands in as the wide mapping where only ASCII letters may change.
uint16_t sameCharacter(uint16_t c) { return c; }
// The full-width cases lie 0x21 apart, not 0x20 as in ASCII: 0x8281 becomes 0x8260 and 0x829A
// becomes 0x8279.
uint16_t wideUpper(uint16_t c) { return (c >= 0x8281 && c <= 0x829A) ? c - 0x21 : c; }
uint16_t wideLower(uint16_t c) { return (c >= 0x8260 && c <= 0x8279) ? c + 0x21 : c; }

}  // namespace

uint16_t fullWidthForm(uint8_t byte) {
  // For 'A', 0x41 - 0x20 is index 33, which holds 0x8260.
  if (byte >= 0x20 && byte <= 0x7E) return kAsciiForms[byte - 0x20];
  if (byte >= 0xA1 && byte <= 0xDF) return kKanaForms[byte - 0xA1];
  return 0;
}

uint8_t halfWidthForm(uint16_t character) {
  size_t low = 0;
  size_t high = kHalfWidth.size();
  // Narrows down to the first entry not below the character. That entry may be a larger character,
  // or lie past the end of the table, so both are checked before its byte is returned.
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (kHalfWidth[middle].character < character) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < kHalfWidth.size() && kHalfWidth[low].character == character ? kHalfWidth[low].byte : 0;
}

std::string toFullWidth(std::string_view text) {
  std::string out;
  // No byte grows to more than two, so this reservation is enough for the whole result.
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (isLeadByte(byte)) {
      out.push_back(text[i]);
      // Voiced half-width katakana are not combined: 0xB6 0xDE, two single bytes, gives 0x834A
      // 0x814A, two characters. Only bytes that already form a pair are taken together here.
      if (i + 1 < text.size()) out.push_back(text[++i]);
    } else if (const uint16_t wide = fullWidthForm(byte)) {
      appendCharacter(out, wide);
    } else {
      // Reached by bytes without a wide form, such as control characters, 0x7F and 0xA0.
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string toHalfWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (isLeadByte(byte) && i + 1 < text.size()) {
      const uint16_t character = static_cast<uint16_t>(byte << 8 | static_cast<uint8_t>(text[i + 1]));
      // The smallest byte in the table is 0x20, so even a narrowed space counts as true here.
      if (const uint8_t narrow = halfWidthForm(character)) {
        out.push_back(static_cast<char>(narrow));
      } else {
        appendCharacter(out, character);
      }
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string toUpperAscii(std::string_view text) { return mapCharacters(text, asciiUpper, sameCharacter); }
std::string toLowerAscii(std::string_view text) { return mapCharacters(text, asciiLower, sameCharacter); }
std::string toUpperMultibyte(std::string_view text) { return mapCharacters(text, asciiUpper, wideUpper); }
std::string toLowerMultibyte(std::string_view text) { return mapCharacters(text, asciiLower, wideLower); }

}  // namespace tamsel
