/*
 * Serves the engine's texts in Shift-JIS from one static table that is filled on the first
 * look-up. Filling converts the UTF-8 sources for both languages, storing texts by enumerator
 * position in a vector and coded messages in a map. The licence notice is a translated heading
 * plus the fixed library list, and it is also stored under its own code. Look-ups hand out
 * pointers and references into the table, so callers neither own nor free them.
 */
#include "resource/builtin_texts.h"

#include <array>
#include <map>
#include <vector>

#include "platform/text_encoding.h"

namespace tamsel {
namespace {

// Names every library linked into the program; a library adds its lines when it joins.
// Library names and licences are the same in every language.
const char kLibraryList[] =
    "・SDL2 (Simple DirectMedia Layer)\n"
    "  Copyright (C) 1997-2023 Sam Lantinga. zlib License.\n"
    "・zlib\n"
    "  Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler. zlib License.\n"
    "・libdeflate\n"
    "  Copyright 2016 Eric Biggers. MIT License.\n"
    "・libpng\n"
    "  Copyright (c) 1995-2023 The PNG Reference Library Authors. PNG Reference Library License version 2.\n"
    "・libjpeg-turbo\n"
    "  Copyright (C) 2009-2023 D. R. Commander and others. IJG License, Modified BSD License.\n"
    "  This software is based in part on the work of the Independent JPEG Group.\n"
    "・libogg, libvorbis, libvorbisfile\n"
    "  Copyright (c) 2002-2020 Xiph.org Foundation. BSD-style license.\n"
    "・FreeType\n"
    "  Portions of this software are copyright (C) 2022 The FreeType Project (www.freetype.org).\n"
    "  All rights reserved. FreeType License.\n"
    "・Fontconfig\n"
    "  Copyright (C) 2000-2022 Keith Packard, Red Hat, Inc., Google LLC and others. MIT-style license.\n"
    "・FFmpeg (libavformat, libavcodec, libswscale, libswresample, libavutil)\n"
    "  Copyright (c) 2000-2022 the FFmpeg developers. GNU LGPL version 2.1 or later\n"
    "  (as Debian builds it, GNU GPL version 2 or later).\n";

// Sizes the table that slot() indexes without a bounds check, so a new Language value needs this
// raised and an entry in the loop that fills the table.
constexpr size_t kLanguageCount = 2;

size_t slot(Language language) { return static_cast<size_t>(language); }

// Converted once per language; read-only afterwards and shared by every runtime.
struct Cp932Texts {
  std::map<uint32_t, std::string> coded;
  std::vector<std::string> named;
};

const Cp932Texts& cp932Texts(Language language) {
  // Initialisation of a local static runs once even when several threads arrive together; the
  // others wait until the table is complete.
  static const std::array<Cp932Texts, kLanguageCount> texts = [] {
    std::array<Cp932Texts, kLanguageCount> all;
    for (const Language language : {Language::Japanese, Language::English}) {
      Cp932Texts& t = all[slot(language)];
      for (size_t i = 0; i < static_cast<size_t>(EngineText::Count); ++i) {
        // Pushing in enumerator order puts text i at position i, which is what engineTextCp932
        // relies on when it indexes the vector.
        t.named.push_back(utf8ToCp932(engineText(static_cast<EngineText>(i), language)));
      }
      for (uint32_t code : builtinMessageCodes()) t.coded[code] = utf8ToCp932(builtinMessageText(code, language));
      // Comes after the loop, so the full notice replaces any text the loop stored under this
      // code.
      t.coded[kLicenceNoticeCode] = utf8ToCp932(licenceNoticeUtf8(language));
    }
    return all;
  }();
  return texts[slot(language)];
}

}  // namespace

const std::string* builtinText(uint32_t code, Language language) {
  const auto& coded = cp932Texts(language).coded;
  const auto it = coded.find(code);
  // Null, unlike an empty string, tells messageText to go on to the game's own texts.
  return it == coded.end() ? nullptr : &it->second;
}

const std::string& engineTextCp932(EngineText text, Language language) {
  // Unchecked index: `text` must be a real text, below EngineText::Count.
  return cp932Texts(language).named[static_cast<size_t>(text)];
}

std::string licenceNoticeUtf8(Language language) {
  return std::string(engineText(EngineText::LicenceHeading, language)) + kLibraryList;
}

}  // namespace tamsel
