/*
 * Gives each engine message code a name as a compile-time constant, so reporting code writes a
 * name and the compiler puts in the number. The number is what links a report to its text:
 * builtinMessageText takes the code as a plain uint32_t and never sees the name. A constant can
 * therefore be renamed freely, while a changed number loses the text stored under the old one. The
 * compiler does not object to two constants with equal values, so a new number has to be checked
 * against the whole list by hand.
 */
#pragma once
// Message codes: the one list of the codes the engine reports (resource/
// error_report.h), each under one name. The texts are the game's own or the
// built-in ones (resource/builtin_texts.cpp).

#include <cstdint>

namespace tamsel {

// The lowest code in the list, and already above 65535. A code must not pass through a 16-bit
// variable on its way to the lookup: 100000 would arrive there as 34464.
constexpr uint32_t kLicenceNoticeCode = 100000;
constexpr uint32_t kOutOfMemoryCode = 100010;
// 100030 stands under two names, this one and the next. A lookup by number gives both the same
// text, a received code does not tell which of the two was reported, and a switch with both names
// as cases does not compile because the case values are equal.
constexpr uint32_t kNotAnImageCode = 100030;  // the name's extension is no image format
constexpr uint32_t kNotASoundCode = 100030;   // a sound file that is neither WAV nor Ogg Vorbis
constexpr uint32_t kBmpBadSignatureCode = 100070;
constexpr uint32_t kBmpBadDataOffsetCode = 100080;
// 100090, 100091 and 100092 follow each other without a gap, so a further code cannot be put
// between them without renumbering one.
constexpr uint32_t kBmpCompressedCode = 100090;
constexpr uint32_t kImageTooLargeCode = 100091;  // a side above 8192 (or zero)
constexpr uint32_t kBmpTopDownCode = 100092;
constexpr uint32_t kJpegFailedCode = 100210;
constexpr uint32_t kGifFailedCode = 100215;
constexpr uint32_t kPsdRefusedCode = 100220;
constexpr uint32_t kNoSuchGroupCode = 100230;
constexpr uint32_t kPriorityMissingCode = 100240;
constexpr uint32_t kSpaceInPathCode = 100242;
constexpr uint32_t kCanvasNeedsBothCode = 100243;
constexpr uint32_t kCanvasWithoutImageCode = 100244;
constexpr uint32_t kMaskSizeCode = 100310;
constexpr uint32_t kOutOfRangeCode = 101000;
constexpr uint32_t kBelowMinimumCode = 101010;
constexpr uint32_t kNotColourOrMinusOneCode = 101020;
constexpr uint32_t kNotColourCode = 101030;
constexpr uint32_t kTooManyElementsCode = 101100;
constexpr uint32_t kBadDimensionCode = 101110;
constexpr uint32_t kWrongKindCode = 101140;
constexpr uint32_t kReadOnlySystemVariableCode = 101150;
constexpr uint32_t kAboveThreeCode = 101210;
constexpr uint32_t kNegativeCode = 101220;
constexpr uint32_t kNewLayerWithoutImageCode = 101230;
constexpr uint32_t kFontCountCode = 101240;  // a font number above the font list's count
constexpr uint32_t kLayerMissingCode = 101250;
constexpr uint32_t kImageForGroupCode = 101280;
// The numbers 101280 to 101284 are consecutive as well; another code of this group has to go after
// 101284, where 101285 to 101290 are unused.
constexpr uint32_t kSwapWithRectangleCode = 101281;  // the drawing operations refusing a rectangle
constexpr uint32_t kRotateWithRectangleCode = 101282;
constexpr uint32_t kMosaicWithRectangleCode = 101283;
constexpr uint32_t kShuffleWithRectangleCode = 101284;
constexpr uint32_t kGroupDestinationCode = 101291;
constexpr uint32_t kSoundFileForGroupCode = 101292;
constexpr uint32_t kGroupPathCode = 101293;
constexpr uint32_t kPointNeedsBothCode = 101295;  // a point given by one coordinate only
constexpr uint32_t kCopyWithoutDestinationCode = 101296;
constexpr uint32_t kSwapWithoutDestinationCode = 101297;
constexpr uint32_t kTransferWithoutDestinationCode = 101298;
constexpr uint32_t kBlockNotOpenCode = 101300;
constexpr uint32_t kNoSuchTaskCode = 101400;
constexpr uint32_t kEndsMainTaskCode = 101420;
constexpr uint32_t kEmptyTextCode = 101450;
constexpr uint32_t kMovieNoNameCode = 101510;     // MOVIEPLAY without a file name (method 1)
constexpr uint32_t kMovieFailedCode = 101520;     // MOVIEPLAY: the movie cannot be played (method 1)
constexpr uint32_t kNestingTooDeepCode = 101600;
constexpr uint32_t kMessageFullCode = 102000;  // the message text would overflow its buffer
constexpr uint32_t kValueTextTooLongCode = 102030;
constexpr uint32_t kFontCreateFailedCode = 102040;
constexpr uint32_t kOpenFailedCode = 102100;
constexpr uint32_t kBlockAbsentCode = 102110;
constexpr uint32_t kTypeMismatchCode = 102120;
constexpr uint32_t kUnknownScriptCode = 102130;
constexpr uint32_t kWriteFailedCode = 102140;
constexpr uint32_t kSaveNameHasFolderCode = 102150;
constexpr uint32_t kSaveNameTooLongCode = 102160;
constexpr uint32_t kBlockStagedCode = 102170;
constexpr uint32_t kDamagedFileCode = 104010;  // damaged data: a compiled file, a BMP or PNG image
constexpr uint32_t kAllocationFailedCode = 104030;
constexpr uint32_t kMissingFileCode = 104060;
constexpr uint32_t kDamagedPackEntryCode = 104100;
constexpr uint32_t kTooManyFoldersCode = 104110;
constexpr uint32_t kFoldersTooDeepCode = 104111;
constexpr uint32_t kPackVersionCode = 104120;
constexpr uint32_t kTooManyPacksCode = 104130;
constexpr uint32_t kTooManyPackEntriesCode = 104140;
constexpr uint32_t kDuplicatePackEntryCode = 104150;
constexpr uint32_t kCompiledVersionCode = 105000;
constexpr uint32_t kFullScreenFailedCode = 105210;
constexpr uint32_t kUnpackMemoryCode = 106010;
constexpr uint32_t kSubscriptRangeCode = 107010;
constexpr uint32_t kNoVariableCode = 108010;
constexpr uint32_t kNotSaveFileCode = 108030;
constexpr uint32_t kVersionCode = 108040;
constexpr uint32_t kLayerBlockForVariableCode = 108050;
constexpr uint32_t kDataTooLongCode = 108070;
constexpr uint32_t kDimensionCountCode = 108080;
constexpr uint32_t kDimensionSizeCode = 108090;
constexpr uint32_t kVariableBlockForLayerCode = 108100;
constexpr uint32_t kRecordLengthCode = 108110;
constexpr uint32_t kLoopEndWithoutLoopCode = 108120;
constexpr uint32_t kUnknownLabelCode = 108180;
constexpr uint32_t kSameKindsCode = 108200;
constexpr uint32_t kNotANumberCode = 108210;
constexpr uint32_t kNeedsTextCode = 108220;
// The two cut codes and the two delete codes run in parallel: each delete code is its cut
// counterpart plus 100, as in 120010 and 120110.
constexpr uint32_t kCutStartBeyondEndCode = 120010;
constexpr uint32_t kCutPastEndCode = 120020;
constexpr uint32_t kDeleteStartBeyondEndCode = 120110;
constexpr uint32_t kDeletePastEndCode = 120120;
// Breaks the rising order: 110200 stands after 120120. Nothing may rely on this list being sorted
// by number.
constexpr uint32_t kSoundQueueFullCode = 110200;
constexpr uint32_t kMixedKindsCode = 160010;
// The numbers jump from 160010 to 900000 here. They then rise in tens to 900070 and go on from
// 901000.
constexpr uint32_t kInvalidDataCode = 900000;
constexpr uint32_t kBadMessageStepCode = 900010;
constexpr uint32_t kNullPathCode = 900020;
constexpr uint32_t kMalformedCode = 900030;
constexpr uint32_t kUnpackBufferCode = 900040;
constexpr uint32_t kUnknownCommandCode = 900050;
constexpr uint32_t kInconsistentScriptCode = 900060;
constexpr uint32_t kBadDefinitionCode = 900070;
constexpr uint32_t kTitleTooLongCode = 901000;
constexpr uint32_t kBadScreenConfigurationCode = 901020;
constexpr uint32_t kScriptNumberRangeCode = 901030;
constexpr uint32_t kPackOpenFailedCode = 901040;

}  // namespace tamsel
