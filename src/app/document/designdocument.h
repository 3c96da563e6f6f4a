#pragma once
// The design as a document, apart from the window that shows it: the one DesignerState of
// the program (the design, the options and the render flags every part shares), the file
// it was last opened from or saved to, whether it differs from that file, the editing
// history and the recent files. It knows no control: undo and redo
// hand their snapshot to the function the window gives, which shows it.

#include <QObject>
#include <QString>

#include "app/document/designhistory.h"
#include "app/document/recentfiles.h"
#include "core/render/designerstate.h"

class DesignDocument : public QObject {
    Q_OBJECT
public:
    /// show: shows a snapshot of the history in the window (undo, redo).
    explicit DesignDocument(DesignHistory::Apply show, QObject* parent = nullptr);
    ~DesignDocument() override;

    tessaly::DesignerState& state() { return state_; }
    const tessaly::DesignerState& state() const { return state_; }
    tessaly::ButtonDesign& design() { return state_.design; }
    const tessaly::ButtonDesign& design() const { return state_.design; }
    DesignHistory& history() { return history_; }
    RecentFiles& recent() { return recent_; }

    /// The file last opened or saved; empty while untitled.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName);
    /// Whether the design differs from what its file holds (as opened or saved in this
    /// run; untitled: from the start), whatever the steps between.
    bool isModified() const;
    /// The document's name in titles and questions: its file name, or "Untitled".
    QString name() const;
    /// The window's title: "Tessaly 2.0" for the untouched start, else with the document's
    /// name and "[*]" where Qt shows the modified marker.
    QString title() const;

signals:
    /// The file name or the modified state changed: the title follows.
    void titleChanged();

private:
    tessaly::DesignerState state_;
    DesignHistory history_;
    RecentFiles recent_;
    QString fileName_;
};
