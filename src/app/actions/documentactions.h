#pragma once
// The window's document actions: every handler's changes recorded as one step of the
// document's history (nested handlers are part of the outer step), and undo and redo.
// Reaches the window only through DesignerView.

#include <functional>

class DesignerView;

class DocumentActions {
public:
    explicit DocumentActions(DesignerView& view);

    /// Runs handler through the error box, then records what it changed as a step made
    /// by source (a control's row in the window's table, or DesignHistory::kOwnStep) --
    /// also after an error, since whatever it changed before is a step. held: a slider
    /// whose thumb is held.
    void step(int source, const std::function<void()>& handler, bool held = false);
    /// Ctrl+Z.
    void undo();
    /// Ctrl+Shift+Z and Ctrl+Y.
    void redo();

private:
    DesignerView& view_;
    /// How many handlers run through step() are running, nested in one another.
    int depth_ = 0;
};
