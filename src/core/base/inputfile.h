#pragma once
// A design or options file opened for reading. Only a regular file is ever read: a FIFO,
// a device or a socket could block the reader for ever or never end, so it is refused
// before it is opened (and checked again on the open descriptor, in case the name was
// replaced in between). Every failure is an Error with the error box's text.

#include <cstddef>
#include <string>

namespace tessaly {

class InputFile {
public:
    /// Opens path. Throws Error: pathErrorText for a name that cannot be opened,
    /// "Dateizugriff verweigert" for a folder (as Windows denies opening one), and
    /// notAFileText for anything else that is not a regular file.
    explicit InputFile(const std::string& path);
    /// Standard input, read as it is whatever kind of file it is (a pipe, a terminal);
    /// it stays open when this object goes.
    static InputFile standardInput();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Reads up to size bytes into buffer, fewer only at the end of the file; 0 there.
    /// Throws Error with fileErrorText when the read fails.
    std::size_t read(char* buffer, std::size_t size);
    /// Whether the reads have reached the end of a regular file (false for anything else,
    /// such as a pipe on standard input, whose end is not known until it comes).
    bool readToTheEnd() const;

    /// As read(), but returns as soon as some bytes came: a pipe's writer that stays open
    /// after what it wrote is not waited for. 0 only at the end of the file.
    std::size_t readSome(char* buffer, std::size_t size);

private:
    InputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}

    int fd_ = -1;
    bool owned_ = true; ///< closed here
};

} // namespace tessaly
