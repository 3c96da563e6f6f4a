#pragma once
// The designer's own command-line arguments, once Qt has taken out its options
// (-platform, -style, ...): --config-options, and at most one button file. "--" ends
// the options, so a file whose name starts with '-' can be named after it.

#include <QString>
#include <QStringList>

#include <optional>

struct StartArguments {
    /// --config-options: the options file lives in the configuration folder.
    bool configOptions = false;
    /// The button file to open after start-up; empty: none.
    QString file;

    /// The arguments after the program name; nullopt for a usage error (an unknown
    /// option, or more than one file).
    static std::optional<StartArguments> parse(const QStringList& args);
};
