// The texts of the sound engine's error box.
#include <string>

#include "sound/sound_engine.h"

namespace tamsel {
namespace {

struct ErrorText {
  int codes[6];
  const char* text;
};

constexpr const char* kOtherText =
    "サウンド関係で内部エラーが発生しました。処理を停止します。\n\n"
    "このエラーが発生した場合、宜しければエラー番号と一緒に\n"
    "システム制作者までご報告いただけますと非常に助かります。";

const ErrorText kTexts[] = {
    {{90001, 90002}, "oggデコードエラーです。"},
    {{3050}, "サウンドバッファをアンロックできませんでした。"},
    {{3040}, "サウンドバッファをロックできませんでした。"},
    {{3030}, "サウンドバッファに書き込みできませんでした。"},
    {{3020, 2020}, "oggファイルをシークできませんでした。"},
    {{3010, 2010}, "oggファイルを正しく開けませんでした。"},
    {{1120}, "DirectSoundバッファ作成エラーです。"},
    {{1090, 1070}, "DirectSoundバッファが確保できませんでした。"},
    {{1080, 1060}, "DirectSoundバッファエラーです。"},
    {{1050}, "oggファイルの詳細を取得できませんでした。"},
    {{1040}, "シークできないoggファイルでした。"},
    {{1030}, "oggファイルとして正しく認識できませんでした。"},
    {{1020}, "ファイルが開けませんでした。"},
    {{1010, 430, 410, 330, 310, 1}, "サウンドバッファがありませんでした。"},
    {{440, 120, 110}, "サウンド再生エラーです。"},
    {{420, 340, 320}, "サウンド再生位置取得エラーです。"},
};

constexpr int kChainedCode = 1045;

}  // namespace

std::string soundErrorText(int code) {
  if (code == kChainedCode) return "複数曲連結OGGには対応していません。";
  const char* text = kOtherText;
  for (const ErrorText& entry : kTexts) {
    for (int listed : entry.codes) {
      if (listed != 0 && listed == code) text = entry.text;
    }
  }
  return "エラー番号：" + std::to_string(code) + "\n\n" + text;
}

}  // namespace tamsel
