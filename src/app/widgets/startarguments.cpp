/*
 * Reads the arguments in one pass, rejecting an unknown option at once and a surplus of files at
 * the end.
 */
#include "app/widgets/startarguments.h"

std::optional<StartArguments> StartArguments::parse(const QStringList& args) {
    StartArguments request;
    bool optionsEnded = false;
    int files = 0;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg == QLatin1String("--config-options")) {
            request.configOptions = true;
        } else if (!optionsEnded && arg.startsWith(QLatin1Char('-'))) {
            return std::nullopt;
        } else {
            // After "--", even "-a" lands here; a later file replaces an earlier one, so the count
            // decides.
            request.file = arg;
            ++files;
        }
    }
    if (files > 1) {
        return std::nullopt;
    }
    return request;
}
