#pragma once
// The process environment and the folders a desktop user expects, in UTF-8.
// This is the only place that reads environment variables.

#include <string>

namespace tamsel {

// The variable's value, or "" when unset.
std::string environmentValue(const char* name);

// $HOME, else the user's entry in the password database.
std::string homeFolder();

// $XDG_CONFIG_HOME, else ~/.config: where per-user settings live.
std::string configurationFolder();

// $XDG_DATA_HOME, else ~/.local/share: where per-user application data lives.
std::string applicationDataFolder();

// $XDG_DOCUMENTS_DIR, else ~/Documents.
std::string documentsFolder();

// The user's pictures folder: $XDG_PICTURES_DIR, else the one the desktop's
// user-dirs.dirs names, else ~/Pictures.
std::string picturesFolder();

// $XDG_RUNTIME_DIR, else a folder of the user's own (mode 0700) in the temporary
// folder ($TMPDIR or /tmp): lock files.
std::string runtimeFolder();

// The user's editor: $VISUAL, else $EDITOR, else "".
std::string preferredEditor();

}  // namespace tamsel
