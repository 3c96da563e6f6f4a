#pragma once
// What a control beside the window's classic ones (the Extended panel, and any other
// panel or tool window) needs to edit the design: the design to show, and edits that set
// a field of the field table (core/files/designfields.h, rows by index into
// DesignFields::all()), draw at once and are steps of the editing history. The window
// implements it; a panel includes this header, never the window's.

#include <QString>

#include <functional>

#include "core/render/buttondesign.h"

class DesignEditor {
public:
    virtual const tessaly::ButtonDesign& design() const = 0;
    /// Sets the numeric field of row to value (as the row's set() takes it) and draws;
    /// one step, merged with the last one of the same row while a burst lasts (held: a
    /// slider whose thumb is held).
    virtual void setField(int row, qint64 value, bool held) = 0;
    /// Sets the text field of row (a text the field takes, or empty); typing merges.
    virtual void setText(int row, const QString& text) = 0;
    /// Asks for the file of the Path field of row and takes it when it can be drawn.
    virtual void chooseFile(int row) = 0;
    /// No file for the Path field of row.
    virtual void clearFile(int row) = 0;
    /// The next change is a step of its own (a slider's thumb taken or let go).
    virtual void breakMerge() = 0;
    /// Runs edit as one step of the history, whatever handlers it runs nested (moving
    /// several sliders, say); source: DesignHistory::kOwnStep, or a number of the caller's
    /// own whose steps merge while a burst lasts.
    virtual void asOneStep(int source, const std::function<void()>& edit) = 0;

protected:
    ~DesignEditor() = default;
};
