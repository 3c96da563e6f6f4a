#pragma once
// Where the designer keeps its options file. A start from a terminal keeps it in the
// folder the program was started from, as it always has; a start with --config-options
// (the desktop entry's) keeps it in the user's configuration folder, because a start
// from the application menu or a file manager runs in a folder the user never chose.

#include <QString>

#include <string>

class OptionsLocation {
public:
    /// tessaly2.opt in the start folder; a missing file is reported at start-up.
    OptionsLocation() = default;
    /// $XDG_CONFIG_HOME/tessaly/tessaly2.opt (~/.config when unset); a missing file is
    /// no error and Save Options creates it, folder included. Without a home folder to
    /// find it in, the start folder is used.
    static OptionsLocation configFolder();

    bool inConfigFolder() const { return !configPath_.empty(); }
    /// The file start-up reads: relative to the working directory (the start folder,
    /// still current then) or the configuration file.
    std::string readPath() const;
    /// The file Save Options writes, whatever folder the dialogs made current since.
    std::string writePath(const std::string& startdir) const;
    /// The file's name as the error box shows it: an absolute path.
    QString shownName(const std::string& path) const;
    /// Whether start-up reads at all: a configuration file that does not exist yet is
    /// skipped silently; the start folder's is always read (its absence is reported).
    bool shouldRead() const;
    /// Before a write: makes the configuration folder when it is missing. Throws
    /// tessaly::Error with the file error text when it cannot be made.
    void prepareWrite() const;

private:
    std::string configPath_; ///< empty: the start folder
};
