#include "resource/builtin_texts.h"

#include <map>

#include "platform/text_encoding.h"

namespace tamsel {
namespace {

// Names every library linked into the program; a library adds its lines when it joins.
const char kLicenceNotice[] =
    "■ライセンスについて\n"
    "\n"
    "このプログラムは次のオープンソース・ライブラリを使用しています。\n"
    "\n"
    "・SDL2 (Simple DirectMedia Layer)\n"
    "  Copyright (C) 1997-2023 Sam Lantinga. zlib License.\n"
    "・zlib\n"
    "  Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler. zlib License.\n"
    "・libpng\n"
    "  Copyright (c) 1995-2023 The PNG Reference Library Authors. PNG Reference Library License version 2.\n"
    "・libjpeg-turbo\n"
    "  Copyright (C) 2009-2023 D. R. Commander and others. IJG License, Modified BSD License.\n"
    "  This software is based in part on the work of the Independent JPEG Group.\n"
    "・libogg, libvorbis, libvorbisfile\n"
    "  Copyright (c) 2002-2020 Xiph.org Foundation. BSD-style license.\n"
    "・FFmpeg (libavformat, libavcodec, libswscale, libswresample, libavutil)\n"
    "  Copyright (c) 2000-2022 the FFmpeg developers. GNU LGPL version 2.1 or later\n"
    "  (as Debian builds it, GNU GPL version 2 or later).\n";

struct BuiltinEntry {
  uint32_t code;
  const char* utf8;
};

const BuiltinEntry kBuiltins[] = {
    {kLicenceNoticeCode, kLicenceNotice},
    {kOutOfMemoryCode, "メモリ不足です。"},
    {101390, "[%s]\n[%s]\nゲームフォルダとセーブフォルダの外を指すパスは使えません。"},
    {104010, "[%s]ファイルを\n読み込めませんでした。"},
    {104030, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
    {104060, "[%s]ファイルが\n存在しません。"},
    {104100, "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s"},
    {104110, "フォルダの数が多すぎます。"},
    {104111, "フォルダの階層が深すぎます。"},
    {104120, "パックファイル仕様が現在の仕様と一致しません。\n\n[%s]"},
    {104130, "パックファイルを同時に扱えるのは %d 個までです。"},
    {104140, "パックファイル内に含まれるファイルが、合計 %d 個を超えました。"},
    {104150, "パックファイル内のファイル\n[%s]が\n重複しています。"},
    {106010, "メモリ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {900040, "[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {901040, "[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。"},
};

const char kMissingText[] = "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

// Converted once; read-only afterwards and shared by every runtime.
const std::map<uint32_t, std::string>& builtinTable() {
  static const std::map<uint32_t, std::string> table = [] {
    std::map<uint32_t, std::string> t;
    for (const BuiltinEntry& e : kBuiltins) t[e.code] = utf8ToCp932(e.utf8);
    return t;
  }();
  return table;
}

}  // namespace

const std::string* builtinText(uint32_t code) {
  const auto& table = builtinTable();
  const auto it = table.find(code);
  return it == table.end() ? nullptr : &it->second;
}

const std::string& missingText() {
  static const std::string text = utf8ToCp932(kMissingText);
  return text;
}

const char* licenceNoticeUtf8() { return kLicenceNotice; }

}  // namespace tamsel
