#pragma once
// What one of the window's file dialogs keeps from one showing to the next: its fixed
// settings and the name (and filter) last chosen in it.

#include <QString>
#include <QStringList>

struct FileDialogState {
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    /// "Description|pattern" pairs joined by '|', e.g. "Tessaly2 file|*.tl2".
    QString filter;
    /// Appended (with a dot) to a typed name without extension; empty: nothing appended.
    QString defaultExt;
    /// The name last chosen, a full path; proposed at the next showing.
    QString fileName;
    /// A note shown beneath the filters (how the chosen name becomes the file's name);
    /// empty: none.
    QString help;
    /// 1-based number of the selected filter entry.
    int filterIndex = 1;
    /// Folders the dialog offers in its history, newest first (the recent files').
    QStringList history;

    /// The filter entries as (description, pattern) pairs.
    QList<QPair<QString, QString>> filterEntries() const {
        QList<QPair<QString, QString>> entries;
        const QStringList parts = filter.split(QLatin1Char('|'));
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            entries.append({parts[i], parts[i + 1]});
        }
        return entries;
    }
};
