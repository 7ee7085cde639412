// The engine's own texts in both languages.
#include <gtest/gtest.h>

#include <string>

#include "shared/engine_texts.h"

namespace tamsel {
namespace {

// The conversions of a printf-style text ("%d", "%s", ...), in order; "%%" is none.
std::string conversionsOf(const std::string& text) {
  std::string out;
  // Stops one short of the end because a conversion needs a character after the percent sign.
  // Written as i + 1 < size, the test also holds for an empty text, where size - 1 would wrap.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text[i + 1] == '%') {
      // Steps over the second percent sign, so that "%%d" is not taken for a conversion.
      ++i;
      continue;
    }
    // "%d of %s" gives "ds", so two texts match only if their conversions come in the same order.
    out += text[i + 1];
  }
  return out;
}

void expectSameShape(const char* japanese, const char* english, const std::string& what) {
  // The null checks must come first, since the lines below read through both pointers. A failure
  // leaves only this helper; the loops in the test go on with the next text.
  ASSERT_NE(nullptr, japanese) << what;
  ASSERT_NE(nullptr, english) << what;
  EXPECT_NE('\0', japanese[0]) << what;
  EXPECT_NE('\0', english[0]) << what;
  // A format filled with the same arguments in either language.
  EXPECT_EQ(conversionsOf(japanese), conversionsOf(english)) << what;
}

TEST(EngineTexts, EveryTextHasBothFormsTakingTheSameArguments) {
  // Walks the enumeration by number, which needs consecutive values from 0 with Count as the last.
  for (size_t i = 0; i < static_cast<size_t>(EngineText::Count); ++i) {
    const auto text = static_cast<EngineText>(i);
    expectSameShape(engineText(text, Language::Japanese), engineText(text, Language::English),
                    "text " + std::to_string(i));
  }
  for (uint32_t code : builtinMessageCodes()) {
    expectSameShape(builtinMessageText(code, Language::Japanese), builtinMessageText(code, Language::English),
                    "code " + std::to_string(code));
  }
  EXPECT_EQ(nullptr, builtinMessageText(123, Language::English));
  EXPECT_STREQ("はい", engineText(EngineText::ButtonYes, Language::Japanese));
  EXPECT_STREQ("Yes", engineText(EngineText::ButtonYes, Language::English));
}

TEST(EngineTexts, TheLocaleChoosesTheLanguage) {
  // The first variable that is set decides, in the order of the columns. A "C" in the first
  // therefore gives English although the last one asks for Japanese.
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
      {nullptr, nullptr, "ja", Language::Japanese},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {"", "", "ja_JP.UTF-8", Language::Japanese},  // empty counts as unset
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", Language::English},
      {"ja_JP.eucJP", "en_US.UTF-8", "en_US.UTF-8", Language::Japanese},
      {"C", nullptr, "ja_JP.UTF-8", Language::English},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, languageFromLocale(c.lcAll, c.lcMessages, c.lang))
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
  // Starts as English so that the change to Japanese proves the parser wrote its result.
  Language language = Language::English;
  EXPECT_TRUE(parseLanguage("ja", language));
  EXPECT_EQ(Language::Japanese, language);
  EXPECT_FALSE(parseLanguage("JA", language));
  EXPECT_FALSE(parseLanguage("", language));
}

}  // namespace
}  // namespace tamsel
