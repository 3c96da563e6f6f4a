#pragma once
// The error box: the one place where an error that left a handler is shown. Every
// handler the window connects runs through ErrorBox::run, which catches what the
// handler throws, shows it (critical icon, the application title as caption, the text
// with its full stop rule, one OK button) and lets the program go on. Tests replace
// the sink to capture the boxes instead of showing them.

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <new>
#include <string>

#include "core/error.h"
#include "core/errortext.h"

class ErrorBox {
public:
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

    /// Runs handler; an exception leaving it is shown and swallowed.
    template <class F> static void run(QWidget* parent, F&& handler) {
        try {
            handler();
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
