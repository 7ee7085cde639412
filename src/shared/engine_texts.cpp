/*
 * Holds the program's built-in wording in Japanese and English and decides which of the two
 * applies. Two constant tables feed the lookups: one is addressed by the position of an EngineText
 * value, the other is searched by message code, and both hand the entry they find to pick. The
 * language is a parameter of each text lookup, so no choice is remembered here; a caller derives
 * it from locale settings or from a word and passes it on. The returned pointers lead to string
 * literals, so they stay valid for the whole run and must not be freed.
 */
#include "shared/engine_texts.h"

#include <cstring>

namespace tamsel {
namespace {

struct TextForms {
  // Some texts hold printf-style conversions. Both forms of an entry must take the same ones in
  // the same order, because a caller receives only the chosen form and cannot match its arguments
  // to the language.
  const char* japanese;
  const char* english;
};

// Indexed by EngineText; the static_assert below keeps it whole.
const TextForms kTexts[] = {
    {"■ライセンスについて\n\nこのプログラムは次のオープンソース・ライブラリを使用しています。\n\n",
     "■About the licences\n\nThis program uses the following open-source libraries.\n\n"},
    {"[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。",
     "[Internal error]\n\nThis message has no text.\nPlease tell the system's developers."},
    {"[対象ファイル]\n", "[File]\n"},
    {"\n\n[場所]\n%d 行目", "\n\n[Place]\nline %d"},
    {"\n\n[内容]\n\n", "\n\n[Message]\n\n"},
    {"OK", "OK"},
    {"キャンセル", "Cancel"},
    {"はい", "Yes"},
    {"いいえ", "No"},
    {"閉じる", "Close"},
    {"エディタで開く", "Open in editor"},
    {"エラー", "Error"},
    {"終了します。よろしいですか？", "The game will end. Are you sure?"},
    {"ゲームを終了しますか？", "Quit the game?"},
    {"[デバッグ機能]", "[Debug]"},
    {"マウスによる画面四隅への移動を検出しました。\n\n強制的に終了します。よろしいですか？",
     "The mouse went to all four corners of the screen.\n\nThe game will be stopped. Are you sure?"},
    {"スクリーンショットを保存しました", "Screenshot saved"},
    {"スクリーンショットを保存できません（端末を参照）", "No screenshot: see the terminal"},
    {"サウンド オン", "Sound on"},
    {"サウンド オフ", "Sound off"},
    {"設定プログラム（エンジン設定）はこのゲームフォルダにありません。",
     "The settings program (エンジン設定) is not part of this game folder."},
    {"ウィンドウが生成できませんでした。", "The window could not be made."},
    {"PC環境が %d x %d 解像度でのフルスクリーンに対応していません。",
     "This computer cannot show full screen at %d x %d."},
    {"GPU描画が出来ませんでした。CPU描画に移行します。",
     "The graphics card cannot draw the game: it is drawn by the processor from now on."},
    {"テクスチャを生成できませんでした。", "The graphics card refused the texture."},
    // Already English in both forms, as the engine has always shown them.
    {"TXNUM Overflow Error.", "TXNUM Overflow Error."},
    {"TYNUM Overflow Error. SX = %d, SY = %d, mRest = %d", "TYNUM Overflow Error. SX = %d, SY = %d, mRest = %d"},
    {"ＣＧサイズが大きすぎます。X=%d, Y=%d", "The image is too large. X=%d, Y=%d"},
    {"メモリ確保エラーです。[%s](%d, %d)", "Memory could not be allocated. [%s](%d, %d)"},
    {"レイヤ画像とマスクレイヤ画像のサイズが異なります。",
     "The layer image and the mask layer image differ in size."},
    {"[Load]メモリ不足エラーです。", "[Load] Out of memory."},
    {"配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。",
     "The array size cannot change: this variable is not a one-dimensional array."},
    {"変更後の配列サイズが不正です。", "The new array size is not valid."},
    {"配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。",
     "Nothing can be inserted: this variable is not a one-dimensional array."},
    {"配列削除処理をしようとしましたが、この変数は１次元配列ではありません。",
     "Nothing can be deleted: this variable is not a one-dimensional array."},
    {"TAMSELコンパイラを起動できませんでした。", "The TAMSEL compiler could not be started."},
    {"TAMSELコンパイラとデータ通信が出来ませんでした。", "No data could be exchanged with the TAMSEL compiler."},
    {"エラー番号：", "Error number: "},
    {"サウンド関係で内部エラーが発生しました。処理を停止します。\n\n"
     "このエラーが発生した場合、宜しければエラー番号と一緒に\n"
     "システム制作者までご報告いただけますと非常に助かります。",
     "An internal error occurred in the sound system. Sound stops.\n\n"
     "If you can, please report this error with its number\n"
     "to the system's makers: it helps a great deal."},
    {"oggデコードエラーです。", "An Ogg file could not be decoded."},
    {"サウンドバッファをアンロックできませんでした。", "A sound buffer could not be unlocked."},
    {"サウンドバッファをロックできませんでした。", "A sound buffer could not be locked."},
    {"サウンドバッファに書き込みできませんでした。", "A sound buffer could not be written."},
    {"oggファイルをシークできませんでした。", "An Ogg file could not be sought."},
    {"oggファイルを正しく開けませんでした。", "An Ogg file could not be opened properly."},
    {"DirectSoundバッファ作成エラーです。", "A sound buffer could not be created."},
    {"DirectSoundバッファが確保できませんでした。", "A sound buffer could not be allocated."},
    {"DirectSoundバッファエラーです。", "Sound buffer error."},
    {"oggファイルの詳細を取得できませんでした。", "The details of an Ogg file could not be read."},
    {"シークできないoggファイルでした。", "An Ogg file cannot be sought."},
    {"oggファイルとして正しく認識できませんでした。", "A file was not recognised as an Ogg file."},
    {"ファイルが開けませんでした。", "A file could not be opened."},
    {"サウンドバッファがありませんでした。", "There was no sound buffer."},
    {"サウンド再生エラーです。", "Sound playback error."},
    {"サウンド再生位置取得エラーです。", "The playing position could not be read."},
    {"複数曲連結OGGには対応していません。", "Ogg files of several chained pieces are not supported."},
};
// Catches a missing or surplus entry, but not two that have changed places: their order has to be
// kept in step with EngineText by hand.
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<size_t>(EngineText::Count),
              "every engine text needs both forms");

struct CodedTextForms {
  // The search key. Entries may stand in any order, since the lookup compares codes one by one,
  // but of two with the same code only the first would be found.
  uint32_t code;
  TextForms forms;
};

// Codes that can occur before or while the game's own texts are read; these win
// over the game's texts. Code 100000 (the licence notice) is put together by its
// reader from LicenceHeading and the library list.
const CodedTextForms kCodedTexts[] = {
    {100010, {"メモリ不足です。", "Out of memory."}},
    {101390,
     {"[%s]\n[%s]\nゲームフォルダとセーブフォルダの外を指すパスは使えません。",
      "[%s]\n[%s]\nPaths outside the game folder and the save folder cannot be used."}},
    {104010, {"[%s]ファイルを\n読み込めませんでした。", "The file [%s]\ncould not be read."}},
    {104030,
     {"メモリ不足のため[%s]ファイルを\n読み込めませんでした。", "The file [%s]\ncould not be read: out of memory."}},
    {104060, {"[%s]ファイルが\n存在しません。", "The file [%s]\ndoes not exist."}},
    {104100,
     {"パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s",
      "A damaged file was found in a pack file.\n\nPacFile = %s\nFile = %s"}},
    {104110, {"フォルダの数が多すぎます。", "There are too many folders."}},
    {104111, {"フォルダの階層が深すぎます。", "The folders are nested too deeply."}},
    {104120,
     {"パックファイル仕様が現在の仕様と一致しません。\n\n[%s]",
      "The pack file's format does not match the current format.\n\n[%s]"}},
    {104130, {"パックファイルを同時に扱えるのは %d 個までです。", "At most %d pack files can be open at once."}},
    {104140,
     {"パックファイル内に含まれるファイルが、合計 %d 個を超えました。",
      "The pack files hold more than %d files in total."}},
    {104150, {"パックファイル内のファイル\n[%s]が\n重複しています。", "The file\n[%s]\nis twice in the pack files."}},
    {106010,
     {"メモリ不足により\n[%s]ファイルを展開出来ませんでした。", "The file [%s]\ncould not be unpacked: out of memory."}},
    {900040,
     {"[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。",
      "[Internal error]\n\nThe file [%s]\ncould not be unpacked: the buffer is too small."}},
    {901040,
     {"[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。",
      "[Internal error]\n\nThe pack file [%s]\ncould not be opened."}},
};

const char* pick(const TextForms& forms, Language language) {
  // A value other than Japanese gives the English form.
  return language == Language::Japanese ? forms.japanese : forms.english;
}

// Compares only the first two letters, case included: "ja" and "ja_JP.UTF-8" match, "JA" does not.
// A shorter string ends the comparison at its terminator.
bool namesJapanese(const char* locale) { return std::strncmp(locale, "ja", 2) == 0; }

}  // namespace

const char* engineText(EngineText text, Language language) {
  const auto index = static_cast<size_t>(text);
  // A value outside the enumeration, Count included, gives an empty string instead of indexing
  // past the table, so the result is never null here.
  if (index >= static_cast<size_t>(EngineText::Count)) return "";
  return pick(kTexts[index], language);
}

const char* builtinMessageText(uint32_t code, Language language) {
  for (const CodedTextForms& entry : kCodedTexts) {
    if (entry.code == code) return pick(entry.forms, language);
  }
  // Null tells the caller that the code has no built-in text, unlike the empty string that
  // engineText returns. Code 100000 ends here, for instance.
  return nullptr;
}

// Lists the codes in table order, exactly those for which builtinMessageText returns a text. Both
// read the same table, so a new entry appears in the list without further work.
std::vector<uint32_t> builtinMessageCodes() {
  std::vector<uint32_t> codes;
  for (const CodedTextForms& entry : kCodedTexts) codes.push_back(entry.code);
  return codes;
}

Language languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // The order is the precedence: the first argument that is neither null nor empty decides alone,
  // even when it does not name Japanese. With "C" in lcAll and "ja_JP.UTF-8" in lang the result is
  // English.
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) return namesJapanese(value) ? Language::Japanese : Language::English;
  }
  // Reached when all three are null or empty.
  return Language::English;
}

// Accepts exactly "ja" and "en"; "JA" or "ja_JP" give false. In that case `language` is left
// untouched, so a default that the caller put there beforehand survives.
bool parseLanguage(std::string_view word, Language& language) {
  if (word == "ja") {
    language = Language::Japanese;
    return true;
  }
  if (word == "en") {
    language = Language::English;
    return true;
  }
  return false;
}

}  // namespace tamsel
