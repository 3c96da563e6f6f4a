#pragma once
// Every text an error box or the exporter's error line shows for a failure of the core:
// file errors of the operating system turned into the run-time library's German texts,
// the run-time's own texts (number conversion, memory, streams, JPEG, PNG), and the
// program's English texts about what a file holds. Shared by the designer window and the
// command-line tool; nothing else in the core spells an error text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/atomicfile.h"

namespace tessaly {

/// The run-time text of a token that is not a valid number.
inline constexpr const char* kInvalidNumericInput = "Ungültige numerische Eingabe";
/// The run-time text of an allocation that cannot be made.
inline constexpr const char* kOutOfMemory = "Zu wenig Arbeitsspeicher";
/// The run-time text of a picture stream that could not be written.
inline constexpr const char* kStreamWriteError = "Stream-Write-Fehler";

/// The caption's font texts (the program's own, in English).
inline constexpr const char* kFontConfigurationFailed =
    "The font configuration could not be loaded";
inline constexpr const char* kFontChoiceOutOfMemory = "Out of memory while choosing a font";
inline constexpr const char* kNoScalableFont = "No scalable font is available to draw the caption";
inline constexpr const char* kRasteriserFailed = "The font rasteriser could not be initialised";

/// The Windows system error code that stands for errnoValue in the texts below.
/// errno values with a Windows equivalent give that code (ENOENT 2, ENOTDIR 3, EMFILE 4,
/// EACCES 5, ...); values without one give the errno value itself. The full table is
/// in errortext.cpp.
int systemErrorCode(int errnoValue);

/// The text the error box shows for a failed file operation:
///   2 "Datei nicht gefunden", 3 "Ungültiger Dateiname", 4 "Zu viele Dateien geöffnet",
///   5 "Dateizugriff verweigert", anything else "I/O-Fehler %d" with systemErrorCode (a
///   full disk, ENOSPC or EDQUOT, "I/O-Fehler 112").
std::string fileErrorText(int errnoValue);

/// As fileErrorText for a failure to open or create the file at path. POSIX reports a
/// missing file and a missing folder both as ENOENT, while the two have different texts;
/// when the folder that should hold path does not exist the text is the path-not-found
/// one, "Ungültiger Dateiname". Looks at the file system for that (one stat call).
std::string pathErrorText(int errnoValue, const std::string& path);

/// The text of a failed AtomicFile::write of a button or options file: a failure to
/// create it as pathErrorText, a failure while writing as fileErrorText.
std::string saveErrorText(const AtomicFile::Failure& failure, const std::string& path);

/// What a path names when it is neither a regular file nor a folder.
enum class FileKind { Fifo, Device, Socket, Other };
/// The refusal of a design or options path that is not a regular file, which could
/// block the reader or never end: "/dev/zero is a device, not a file".
std::string notAFileText(const std::string& path, FileKind kind);

/// A value of a button file outside what the reader accepts:
/// "Line 6: depth 21474837 is outside the allowed range -21474836 to 21474836".
std::string outOfRangeText(int line, const char* field, int32_t value, int32_t low, int32_t high);

/// A button file whose value failed after its first line end turned out to be LF alone:
/// the reading rule then sees a single line, and the value error would mislead.
inline constexpr const char* kLfLineEnds =
    "The design cannot be read: its lines end in LF; button files end lines with CR LF";

/// A button file that needs more than maxBytes bytes for its twenty lines (a device, a
/// huge sparse file, anything but a design).
std::string designTooLongText(std::size_t maxBytes);

/// A button file whose extended lines (after the twenty) go on past maxBytes bytes.
std::string extendedTooLongText(std::size_t maxBytes);
/// Bytes of a button file (Windows-1252) as a message shows them, in UTF-8: what cannot be
/// seen is named in angle brackets, so that a message never hides or cuts at it. Control
/// characters by their names ("<NUL>", "<TAB>", "<LF>", "<DEL>", ...), a UTF-8 byte-order
/// mark "<BOM>", a no-break space "<NBSP>", a soft hyphen "<SHY>", and spaces at the start
/// or the end "<SP>".
std::string visibleText(std::string_view bytes);
/// The line that ended a button file's extended lines before the end of its data:
/// "Line 22: "Fadeout=90" is not a key=value line, so it and the 3 lines after it were not
/// read" (a key being lower-case letters, digits and hyphens, at most 64 of them). lineBytes is the
/// line as read (at most 40 bytes are shown); linesAfter the lines after it as far as they were
/// read; allCounted false when more may follow them ("it and whatever follows it (at least 3 more
/// lines) were not read").
std::string extendedLineStopText(int line, std::string_view lineBytes, long long linesAfter,
                                 bool allCounted);
/// The keys of a button file that this version does not know, with the number of further
/// ones not named: "ignored what this version does not know: glow, shine and 12 more".
std::string unknownKeysText(const std::vector<std::string>& keys, std::size_t more);
/// An extended value holding a NUL character, which no value may hold: the file would
/// give back another value than the one the message shows.
std::string nulValueText(int line, std::string_view key, std::string_view value);
/// A text that a button file cannot hold (what: "caption", "font name").
std::string unstorableText(const char* what);
/// A text of the design that is not valid UTF-8, which a button file cannot hold.
std::string unstorableUtf8Text(std::string_view what);

/// An extended line of a button file whose value its field cannot take:
/// "Line 21: light-position=sideways is not allowed; light-position takes top-left, ...".
/// At most 40 bytes of the value are shown.
std::string badValueText(int line, std::string_view key, std::string_view value,
                         std::string_view takes);

/// An extended line of a button file that holds UTF-8 (caption=, font=) but whose value
/// is not valid UTF-8: "Line 21: caption= is not valid UTF-8 (byte 0xC3 at position 4 of
/// the value)", position counted from 1.
std::string malformedUtf8LineText(int line, std::string_view key, std::size_t position,
                                  unsigned char byte);

/// A button file whose classic line no longer matches the extended line with the whole
/// text (a program that knows only the twenty lines changed it): the classic line is
/// used. what: "caption", "font name". Begins with a lower-case word, as the read's
/// other notes do.
std::string droppedUtf8LineText(int classicLine, std::string_view key, std::string_view what);

/// Caption characters no installed face has: "no installed font has the caption's U+E000;
/// it is drawn as a box" (several joined by ", ", each with its Unicode name where it has
/// one). Begins with a lower-case word.
std::string missingGlyphsText(const std::vector<char32_t>& characters);

/// A path a button file cannot hold: it has no Windows-1252 form.
std::string unstorablePathText(std::string_view what, std::string_view path);

/// A texture picture that cannot be drawn: "Texture <path>: <reason>", the reason being a
/// file error text or what is wrong with the picture.
std::string textureErrorText(std::string_view path, std::string_view reason);

/// The reasons a texture picture is not decoded (the reason part of textureErrorText).
/// Bytes that are no picture of a format read.
inline constexpr const char* kNotAPicture = "not a PNG, JPEG or bitmap picture";
/// A picture of 0 pixels in width or height.
inline constexpr const char* kPictureWithoutPixels = "the picture has no pixels";
/// A picture whose bytes break its format: "damaged JPEG picture (Premature end of JPEG
/// file)"; kind is "PNG", "JPEG" or "bitmap", detail the library's words or empty.
std::string damagedPictureText(std::string_view kind, std::string_view detail);
/// A sound picture of a kind the decoder does not read: "<what> are not read", what in
/// the plural ("bitmaps compressed with RLE8").
std::string pictureNotReadText(std::string_view what);
/// A picture wider or higher than maxSide: "the picture is 5000 x 20 pixels; a texture
/// may have at most 4096 x 4096".
std::string pictureTooLargeText(uint64_t width, uint64_t height, uint32_t maxSide);
/// A JPEG whose scans would keep the decoder busy far longer than any real picture does.
std::string jpegTooManyScansText(uint32_t maxScans, uint32_t maxPassesPerBlock);
/// An export whose output is the design's own texture, which it would replace with the
/// picture: "The export would overwrite the design's texture wood.png with wood.png;
/// nothing was written".
std::string textureOverwriteText(const std::string& texture, const std::string& output);
/// An export name whose file-name part starts with a dot (or is empty), which the
/// window refuses instead of writing a hidden file without a name.
std::string dotExportNameText(const std::string& name);

/// A button set's state list naming a state that does not exist.
std::string unknownStateText(std::string_view name);
/// A button set's state list naming a state twice.
std::string stateNamedTwiceText(std::string_view name);

/// A 9-slice style sheet of a design whose bevel leaves no middle to stretch: "The bevel
/// (depth 30) of the 40 x 50 button leaves no middle to stretch, which a 9-slice style
/// sheet needs".
std::string noNineSliceMiddleText(int32_t depth, uint32_t width, uint32_t height);

/// A nine-patch asked of a picture whose insets leave no middle (the reason part of a
/// set's failure).
inline constexpr const char* kNoNinePatchMiddle =
    "the bevel leaves no middle to stretch, so there is no nine-patch";

/// A pack member whose block does not fit on the largest sheet: "its states (80 x 200
/// pixels, and 1 extruded on each side) do not fit on a sheet of at most 16384 x 16384
/// pixels" (begins with a lower-case word: the member's name goes before it).
std::string statesDoNotFitText(uint32_t width, uint32_t height, uint32_t extrude,
                               uint32_t sideLimit);
/// A block the sheet packer cannot place on any sheet: "ok: 5000 x 20 pixels do not fit
/// on a sheet".
std::string blockDoesNotFitText(std::string_view name, uint32_t width, uint32_t height);
/// The sheet packer's guards, which only a mistake in the program meets: the packing
/// library sorting elements of another size than its rectangles, and a round that placed
/// none of the blocks it was given.
inline constexpr const char* kPackerSortsUnknownElements = "stb_rect_pack sorts unknown elements";
inline constexpr const char* kPackerPlacedNothing = "the sheet packer placed nothing";

/// A texture file larger than maxBytes (a whole number of MiB), which is not read: "the
/// file is larger than 64 MiB" (the reason part of textureErrorText).
std::string textureFileTooLargeText(std::size_t maxBytes);

/// Why libwebp refused to encode a picture; its error codes carry no text of their own.
enum class WebpFailure {
    BadDimension, ///< no pixels, or wider or higher than libwebp takes
    FileTooBig,   ///< the encoded file would be larger than libwebp writes
    Other,        ///< any other of libwebp's error codes
};
/// "WebP-Fehler: Bad dimension", "WebP-Fehler: File too big", for Other "WebP-Fehler:
/// Encoder error <code>" with libwebp's error code.
std::string webpErrorText(WebpFailure failure, int code);

/// An export picture file that could not be created: "Datei <path> kann nicht erstellt
/// werden".
std::string cannotCreateText(const std::string& path);
/// The JPEG library's failure with its message code: "JPEG-Fehler #<code>".
std::string jpegErrorText(int code);
/// The PNG library's failure with its message: "PNG-Fehler: <message>".
std::string pngErrorText(const std::string& message);

/// What a caption table (the exporter's --captions) is refused for.
enum class TableProblem {
    TooLarge,        ///< larger than CaptionTable::kMaxBytes
    Utf16,           ///< a UTF-16 byte order mark
    NotUtf8,         ///< detail: the bytes, as 0xHH
    Nul,             ///< a NUL character
    LoneCr,          ///< a CR outside quotes not followed by LF
    QuoteNotClosed,  ///< a quoted CSV field or a JSON string without its closing quote
    AfterQuote,      ///< detail: what follows a CSV field's closing quote
    QuoteInField,    ///< a quote inside an unquoted CSV field
    NoNameColumn,    ///< the CSV header has no "name"
    EmptyTitle,      ///< a CSV header field is empty
    TitleTwice,      ///< detail: the title
    NoLanguage,      ///< the CSV header has "name" only
    Ragged,          ///< detail: the row's field count, the header's
    NoRows,          ///< only a header, or an empty object
    NotObject,       ///< a JSON table that is not one object
    ExpectedName,    ///< JSON: no string where a name must be
    ExpectedColon,   ///< JSON: no ":" after a name
    NotString,       ///< JSON: detail: the name whose caption is not a string
    ExpectedComma,   ///< JSON: neither "," nor "}" after a caption
    AfterEnd,        ///< JSON: more than white space after the object
    ControlInString, ///< JSON: detail: the control character's four hex digits
    BadEscape,       ///< JSON: detail: the escape as written
    LoneSurrogate,   ///< JSON: detail: the escape as written
    NoName,          ///< a row with an empty name
    NameSlash,       ///< detail: the name
    NameControl,     ///< detail: the character, U+XXXX
    NameInvisible,   ///< detail: the character, U+XXXX
    NameDot,         ///< detail: the name
    NameSpace,       ///< detail: the name
    NameTwice,       ///< detail: the name, the line of its first row
};
/// "ui.csv, line 3, column 7: the quoted field that starts here has no closing quote":
/// where the problem lies (from CaptionTable::where), then what it is.
std::string captionTableText(const std::string& where, TableProblem problem,
                             std::string_view detail = {}, std::string_view detail2 = {});

/// The text as the error box shows it: a full stop appended when the last byte sorts
/// above "." (letters, digits, ")" does not: it sorts below). Empty text stays empty.
std::string messageBoxText(std::string text);

} // namespace tessaly
