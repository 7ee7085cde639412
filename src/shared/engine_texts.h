#pragma once
// The engine's own texts in the player's language: the coded messages that are
// built in, and every fixed text of its dialogs, buttons and notices. Each has a
// Japanese and an English form, kept side by side in one table. Texts are UTF-8;
// forms that take arguments have the same conversions in the same order in both
// languages. The game's own texts (from its files) never pass through here.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tamsel {

enum class Language : uint8_t { Japanese, English };

enum class EngineText : uint16_t {
  LicenceHeading,  // the licence notice up to its list of libraries
  MissingMessage,  // a message code without a text anywhere
  // The frame of a message that names the script line: file, then line, then the text.
  LocationFile,
  LocationLine,
  LocationText,
  ButtonOk,
  ButtonCancel,
  ButtonYes,
  ButtonNo,
  ButtonClose,
  ButtonOpenInEditor,
  TitleError,
  CloseWindowQuestion,
  PlayerQuitQuestion,
  CornerExitTitle,
  CornerExitQuestion,
  ScreenshotSaved,
  ScreenshotFailed,
  SoundOn,
  SoundOff,
  SettingsProgramMissing,
  WindowNotCreated,
  FullScreenUnsupported,  // %d x %d
  GpuFallback,
  GpuTextureRefused,
  SpriteColumnOverflow,
  SpriteRowOverflow,      // %d, %d, %d
  ImageTooLarge,          // %d, %d
  MemoryAllocation,       // %s, %d, %d
  MaskSizeDiffers,
  LoadOutOfMemory,
  ArrayResizeNotOneDimension,
  ArrayBadNewSize,
  ArrayInsertNotOneDimension,
  ArrayDeleteNotOneDimension,
  CompilerNotStarted,
  CompilerNoData,
  SoundErrorNumber,  // precedes the number of a sound error
  SoundInternalError,
  SoundOggDecode,
  SoundBufferUnlock,
  SoundBufferLock,
  SoundBufferWrite,
  SoundOggSeekFailed,
  SoundOggOpen,
  SoundBufferCreate,
  SoundBufferAllocate,
  SoundBufferError,
  SoundOggDetails,
  SoundOggNotSeekable,
  SoundOggNotRecognised,
  SoundFileNotOpened,
  SoundNoBuffer,
  SoundPlayback,
  SoundPlaybackPosition,
  SoundChainedOgg,
  Count
};

// UTF-8 form of `text`; never null.
const char* engineText(EngineText text, Language language);

// UTF-8 form of the built-in text for a message code, or null when the code has none.
const char* builtinMessageText(uint32_t code, Language language);

// The codes builtinMessageText knows.
std::vector<uint32_t> builtinMessageCodes();

// The language the player's locale asks for: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides; Japanese when it names Japanese ("ja",
// "ja_JP.UTF-8"...), else English. Null stands for an unset variable.
Language languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// "ja" or "en"; false for anything else.
bool parseLanguage(std::string_view word, Language& language);

}  // namespace tamsel
