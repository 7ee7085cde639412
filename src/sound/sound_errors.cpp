// The texts of the sound engine's error box.
#include <string>

#include "shared/engine_texts.h"
#include "sound/sound_engine.h"

namespace tamsel {
namespace {

// Unused places in codes are zero. The longest row fills all six, so a seventh code there needs a
// larger array.
struct ErrorText {
  int codes[6];
  EngineText text;
};

const ErrorText kTexts[] = {
    {{90001, 90002}, EngineText::SoundOggDecode},
    {{3050}, EngineText::SoundBufferUnlock},
    {{3040}, EngineText::SoundBufferLock},
    {{3030}, EngineText::SoundBufferWrite},
    {{3020, 2020}, EngineText::SoundOggSeekFailed},
    {{3010, 2010}, EngineText::SoundOggOpen},
    {{1120}, EngineText::SoundBufferCreate},
    {{1090, 1070}, EngineText::SoundBufferAllocate},
    {{1080, 1060}, EngineText::SoundBufferError},
    {{1050}, EngineText::SoundOggDetails},
    {{1040}, EngineText::SoundOggNotSeekable},
    {{1030}, EngineText::SoundOggNotRecognised},
    {{1020}, EngineText::SoundFileNotOpened},
    {{1010, 430, 410, 330, 310, 1}, EngineText::SoundNoBuffer},
    {{440, 120, 110}, EngineText::SoundPlayback},
    {{420, 340, 320}, EngineText::SoundPlaybackPosition},
};

// Handled apart from the table because its message is shown alone, without the error number.
constexpr int kChainedCode = 1045;

}  // namespace

std::string soundErrorText(int code, Language language) {
  if (code == kChainedCode) return engineText(EngineText::SoundChainedOgg, language);
  EngineText text = EngineText::SoundInternalError;
  for (const ErrorText& entry : kTexts) {
    for (int listed : entry.codes) {
      // The zero test keeps code 0 from matching the padding of a row. The search runs on after a
      // match, so a code listed twice would take the later row's text. Unlisted codes keep the
      // internal error text; 1070 shows its number, a blank line and the SoundBufferAllocate text.
      if (listed != 0 && listed == code) text = entry.text;
    }
  }
  return engineText(EngineText::SoundErrorNumber, language) + std::to_string(code) + "\n\n" +
         engineText(text, language);
}

}  // namespace tamsel
