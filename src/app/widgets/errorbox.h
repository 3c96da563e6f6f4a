#pragma once
// The error box: the one place where an error that left a handler is shown. Every
// handler the window connects runs through ErrorBox::run, which catches what the
// handler throws, shows it (critical icon, the application title as caption, the text
// with its full stop rule, the file's name beneath it when the error is about a file,
// one OK button) and lets the program go on. Tests replace
// the sink to capture the boxes instead of showing them.

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <new>
#include <string>

#include "core/base/error.h"
#include "core/base/errortext.h"

class ErrorBox {
public:
    /// An error about one file: the text as the core gave it, and the file's name, which
    /// the box shows on a line of its own beneath the text.
    struct FileFailure {
        std::string text;
        QString file;
    };

    /// Receives the box's caption and its final text (full stop already applied).
    using Sink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    /// The text for an exception that carries none.
    static constexpr const char* kUnknownError = "Unknown error";

    /// Replaces the sink; returns the previous one. An empty sink restores the real box.
    static Sink setSink(Sink sink);

    /// Caption of every box; set once by the program entry from the program file name.
    static void setTitle(const QString& title);
    static QString title();

    /// Shows text (UTF-8, as the core's texts are) with the full stop rule applied.
    static void show(QWidget* parent, const std::string& text);

    /// Shows text (full stop rule applied) with file's name on a line beneath it.
    static void show(QWidget* parent, const std::string& text, const QString& file);

    /// Runs work, which reads or writes file; an error leaving it becomes a FileFailure
    /// naming file, so the box that shows it says which file it was.
    template <class F> static void aboutFile(const QString& file, F&& work) {
        try {
            work();
        } catch (const tessaly::Error& e) {
            throw FileFailure{e.what(), file};
        } catch (const std::bad_alloc&) {
            throw FileFailure{tessaly::kOutOfMemory, file};
        }
    }

    /// Runs handler; an exception leaving it is shown and swallowed.
    template <class F> static void run(QWidget* parent, F&& handler) {
        try {
            handler();
        } catch (const FileFailure& e) {
            show(parent, e.text, e.file);
        } catch (const tessaly::Error& e) {
            show(parent, e.what());
        } catch (const std::bad_alloc&) {
            show(parent, tessaly::kOutOfMemory);
        } catch (const std::exception& e) {
            show(parent, e.what());
        } catch (...) {
            // Nothing the program throws, but a handler never lets anything through.
            show(parent, kUnknownError);
        }
    }
};
