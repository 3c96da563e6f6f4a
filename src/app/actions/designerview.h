#pragma once
// What the window's actions (files, export, document) need of the window, so that they
// live in classes of their own and never include the window's class: the document, the
// dialogs, the status bar, the preview, and the step a handler's changes make.

#include <QString>

#include <functional>

#include "app/document/designhistory.h"
#include "core/render/buttondesign.h"

class DesignDocument;
class DialogSeam;
class QWidget;

namespace tessaly {
class Surface;
class TextRenderer;
} // namespace tessaly

class DesignerView {
public:
    /// The window: the dialogs' and error boxes' parent.
    virtual QWidget* widget() = 0;
    virtual DesignDocument& document() = 0;
    virtual DialogSeam& dialogs() = 0;
    virtual tessaly::TextRenderer& textRenderer() = 0;
    /// The preview's surface; its button face is every export's background.
    virtual const tessaly::Surface& surface() const = 0;

    /// Writes a status text, only while status messages are on.
    virtual void status(const QString& text) = 0;
    /// Writes a status text whatever the status-message option (what an open passed over).
    virtual void notice(const QString& text) = 0;
    /// Whether the button has a caption (the caption switch, the file's eighth line).
    virtual bool captionOn() const = 0;

    /// Shows what an open read: design with its caption switch, the Depth slider at
    /// depthPercent; every control and the preview follow.
    virtual void showOpened(const tessaly::ButtonDesign& design, bool captionOn,
                            qint64 depthPercent) = 0;
    /// The normal look drawn again (after the pressed one an export showed).
    virtual void drawNormal() = 0;
    /// The pressed look drawn, as while the preview is held.
    virtual void drawPressed() = 0;

    /// Everything an undo of the current state would give back.
    virtual DesignHistory::Snapshot snapshot() const = 0;
    /// Runs handler through the error box, then records what it changed as one step of
    /// the history made by source (nested runs are part of the outer step).
    virtual void step(int source, const std::function<void()>& handler, bool held = false) = 0;

protected:
    ~DesignerView() = default;
};
