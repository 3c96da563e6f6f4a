#pragma once
// The texts of the error box: file errors of the operating system turned into the
// run-time library's German texts, the number-conversion error, and the box's own
// full-stop rule. Shared by the designer window and the command-line tool.

#include <string>

namespace tessaly {

/// The run-time text of a token that is not a valid number.
inline constexpr const char* kInvalidNumericInput = "Ungültige numerische Eingabe";

/// The Windows system error code that stands for errnoValue in the texts below.
/// errno values with a Windows equivalent give that code (ENOENT 2, ENOTDIR 3, EMFILE 4,
/// EACCES 5, ...); values without one give the errno value itself. The full table is
/// in errortext.cpp.
int systemErrorCode(int errnoValue);

/// The text the error box shows for a failed file operation:
///   2 "Datei nicht gefunden", 3 "Ungültiger Dateiname", 4 "Zu viele Dateien geöffnet",
///   5 "Dateizugriff verweigert", a full disk (ENOSPC, EDQUOT) "Datenträger voll
///   (I/O-Fehler 112)", anything else "I/O-Fehler %d" with systemErrorCode.
std::string fileErrorText(int errnoValue);

/// As fileErrorText for a failure to open or create the file at path. POSIX reports a
/// missing file and a missing folder both as ENOENT, while the two have different texts;
/// when the folder that should hold path does not exist the text is the path-not-found
/// one, "Ungültiger Dateiname". Looks at the file system for that (one stat call).
std::string pathErrorText(int errnoValue, const std::string& path);

/// The text as the error box shows it: a full stop appended when the last byte sorts
/// above "." (letters, digits, ")" does not: it sorts below). Empty text stays empty.
std::string messageBoxText(std::string text);

} // namespace tessaly
