#pragma once
// Loading the compiled files into rt.script.compiled (see script/compiled_state.h),
// in the start order: error texts, command definitions, script totals, script
// list, variable definitions, labels. A missing or damaged file is reported once
// (a damaged one with 104010 and the file's name, fatal) and makes the loader
// fail; nothing is ever read outside a file's bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/message_codes.h"

namespace tamsel {

struct Runtime;
struct ScriptBody;

// Message code of a compiled file whose contents do not fit its layout.

// "tmbin\tme.tbn" into rt.errors.fileTexts (at most 256 entries): 0 / -1.
int loadErrorTexts(Runtime& rt);

// "tmbin\tmc.tbn"; also fills the handler table: 0 / -1.
int loadCommandDefinitions(Runtime& rt);

// "tmbin\tmt.tbn": version 466 (else 105000, fatal); creates the variable table:
// 0 / -1.
int loadScriptTotals(Runtime& rt);

// "tmbin\tmt_list.tbn": the script names and an empty body table: 0 / 1. A script
// number not below the script count reports 901030 (fatal).
int loadScriptList(Runtime& rt);

// "tmbin\tmv.tbn", checked whole and kept for the run in the variable store: 0 / 1.
int loadVariableDefinitions(Runtime& rt);

// "tmbin\tml.tbn"; a missing file is not reported: 0 / -1.
int loadLabels(Runtime& rt);

// The six loaders above in order, then the global variables: 0, or 1 when one failed.
int loadCompiledFiles(Runtime& rt);

// Index of the label with this name (case-sensitive bytes), or -1.
int32_t findLabel(const Runtime& rt, const char* name, size_t length);
inline int32_t findLabel(const Runtime& rt, std::string_view name) { return findLabel(rt, name.data(), name.size()); }

// Loads the body of script `scriptNumber` on first use and keeps it for the run:
// 1 when it is loaded (now or before), 0 when it is missing (not reported),
// damaged (reported) or the number is not in the script list. The script's local
// variables are initialised when the body loads.
int loadScriptBody(Runtime& rt, uint32_t scriptNumber);

// The loaded body of a script, or null.
const ScriptBody* loadedScriptBody(const Runtime& rt, uint32_t scriptNumber);

// Name of a command from the definitions; "" for an id without a definition.
std::string_view commandName(const Runtime& rt, int id);
// Name of descriptor `descriptor` of command `id` from the definitions; "" when
// there is none.
std::string_view descriptorName(const Runtime& rt, int id, size_t descriptor);

}  // namespace tamsel
