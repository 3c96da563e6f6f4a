#pragma once
// The designer window: the preview and the handlers that edit the design, show the
// pressed look, keep the status bar and read and write the files. The window owns the
// one DesignerState of the program and the surface the renderers draw into; a paint
// shows that surface and never renders anything itself. Its controls are created by
// DesignerUi (designerui.h) from the table of controls (designercontrol.h), which also
// names the handler each control's event runs; they are private, and tests find them by
// their objectName.
//
// Handlers keep the names of their controls' events. Qt signals are mapped so that
// each runs exactly when the original events did:
//   - check boxes: toggled (every change of state, by the user or by the program);
//   - radio buttons: toggled to checked only;
//   - sliders (ScrollBar): valueChanged, one binding for all (sliderbinding.h); SetParams
//     changes position and range with at most one run;
//   - the track bar (TrackBar): Change, user actions only, the end of a drag included;
//   - Edit8: every key release (auto-repeat releases excepted: one release per key), and
//     every edit that comes without one (paste, cut or delete through the mouse).
// A handler that changes another control runs that control's handler nested, at once.
// Every connected handler runs through ErrorBox::run: an error that leaves it is shown
// in the error box and the program goes on.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/designerui.h"
#include "app/designhistory.h"
#include "app/filedialogstate.h"
#include "app/fontdialogstate.h"
#include "app/optionslocation.h"
#include "app/recentfiles.h"
#include "app/sliderbinding.h"
#include "core/render/buttonrenderer.h"
#include "core/render/designerstate.h"
#include "core/render/surface.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class DialogSeam;
class ExtendedPanel;
class HintController;
class PreviewZoom;
class ShortcutPriority;

namespace tessaly {
class ButtonExporter;
class TextRenderer;
} // namespace tessaly

class DesignerWindow : public QWidget {
    Q_OBJECT
public:
    /// Client area size in pixels.
    static constexpr int kClientWidth = DesignerUi::kClientWidth;
    static constexpr int kClientHeight = DesignerUi::kClientHeight;

    /// Builds the window and runs FormCreate. dialogs and text may be null: the real Qt
    /// dialogs and the system's fonts are used then. Both, when given, must outlive the
    /// window. Errors of FormCreate (the options file) are shown before this returns.
    /// options: where the options file is read and written (the start folder unless
    /// the program was started with --config-options).
    explicit DesignerWindow(DialogSeam* dialogs = nullptr, tessaly::TextRenderer* text = nullptr,
                            QWidget* parent = nullptr, OptionsLocation options = {});
    ~DesignerWindow() override;

    /// The windows AboutClick and ExitClick show; not owned. Without them the window
    /// creates its own on first use.
    void setInfoWindows(QDialog* about, QDialog* promo);

    /// Opens the button file at path (a local file name) exactly as Open does after its
    /// dialog: on success every control follows the design; an error is shown in the
    /// error box and leaves design and window as they were.
    void openFile(const QString& path);
    /// As openFile, for a name given as the file system's bytes: a command-line argument
    /// need not be UTF-8 ("caf\xe9.tl2"), and a QString would not keep such a name.
    void openLocalFile(const std::string& path);

    tessaly::DesignerState& state() { return st_; }
    const tessaly::DesignerState& state() const { return st_; }
    /// The preview's pixels (the whole client area), as the last render left them.
    const tessaly::Surface& surface() const { return surface_; }
    tessaly::TextRenderer& textRenderer() { return *text_; }
    /// Opens (or brings forward) the zoom window, which then follows every edit.
    void showZoom();
    /// The zoom window, null until first opened; owned by the window.
    PreviewZoom* zoom() const { return zoom_; }
    HintController* hints() const { return hints_; }

    /// The editing history (undo and redo of every change to the design).
    DesignHistory& history() { return history_; }
    /// The document's file: the file last opened or saved, empty while untitled.
    const QString& fileName() const { return fileName_; }
    /// The recent-files menu as Ctrl+R and the Open button's context menu show it.
    QMenu* recentMenu() const { return recentMenu_; }

    /// Whether the Extended panel is open. Its toggle is the checkable action
    /// "ExtendedAction" (F4, and the window's context menu); the state is kept in the
    /// user's settings and comes back at the next start.
    bool isPanelOpen() const;
    /// Opens or closes the Extended panel: the window grows right by the panel's width,
    /// or shrinks back to the classic size. Remembered in the user's settings.
    void setPanelOpen(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table of controls names the handlers.
    friend struct DesignerControl;

    using DepthSetting = SliderBindings::DepthSetting;

    // Handlers. They may throw; the connections catch and show it.
    void FormCreate();
    void ButtonClick();
    void btntxtClick();
    /// Every classic slider: sets the field its binding names for the edit mode and draws
    /// what the field's row says.
    void sliderMoved(const SliderBinding& slider);
    void textenter();
    void fontselect();
    void textbuttonClick();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void LoadClick();
    void SaveClick();
    void ExportClick();
    void saveoptionsClick();
    void AboutClick();
    void ExitClick();
    void buttonpress(int X, int Y);
    void buttonreleased();
    void messagesClick();
    void pressedbuttonClick();
    void CheckBox1Click();
    void TrackBar1Change();
    // The Extended panel's handlers; row is an index into DesignFields::all().
    /// A slider or choice of the panel set the field of row to value.
    void extendedValue(int row, qint64 value);
    /// The file chooser of row: asks for a picture and takes it when it can be drawn.
    void chooseExtendedFile(int row);
    /// The "no file" choice of row.
    void clearExtendedFile(int row);

    // The renderers on the window's surface; each schedules a repaint of what it changed.
    void drawbutton(int mode);
    void drawbuttonpressed();
    void redrawcaption();
    /// Names, in the status bar, the caption's characters that no installed face has.
    void nameMissingGlyphs();

    void connectHandlers();
    /// Makes the Extended panel (on first opening) and connects its handlers.
    void createPanel();
    /// Brings sliders and read-outs in line with the design: the shared sliders of the
    /// edit mode (Button mode or Text mode), and with depth (Button mode only) also the depth,
    /// light and caption-offset sliders and the caption box. Slider handlers do nothing meanwhile
    /// (updating); the guard is left as it was found.
    void syncControls(bool buttonMode, const DepthSetting* depth);
    /// Writes a status text, only while status messages are on.
    void status(const QString& text);
    /// Clears the status bar (a single space), only while status messages are on.
    void clearStatus();
    /// Repaints the part of the preview the last drawing changed.
    void flushSurface();
    /// Shows the design and the pressed flag as they are now in the zoom window, if open.
    void followZoom();
    /// Before a full render: erases what earlier renders drew outside the preview area.
    void eraseBeyondPreview();
    void readOptionsFile(const std::string& path);
    /// A file's name as the error box shows it beneath the error: its absolute path.
    static QString shownFileName(const QString& path);
    /// CheckBox2Click to CheckBox4Click: one style flag of the caption; style names it in
    /// the status text ("Underline", "Italic", "Bold").
    void styleClick(QCheckBox* box, uint8_t tessaly::ButtonDesign::*flag, const char* style);
    /// Open after its dialog: reads path into a copy of the design, applies it when the
    /// whole file was read and refreshes the window; throws and changes nothing otherwise.
    void openButtonFile(const std::string& path);
    void refreshAfterOpen(qint64 depthPercent);
    /// Before a set is written: when any of files other than chosen exists, asks once,
    /// naming them, whether to replace them. True: go on.
    bool confirmCompanions(const std::vector<std::string>& files, const std::string& chosen);
    void ensureInfoWindows();
    std::string localPath(const QString& name) const;

    // The design as a document: history, file, title and the question before changes
    // would be lost.
    /// Runs a handler through the error box, then records what it changed as a step of
    /// the history made by source (a control's row in the table, or an own step).
    template <class F> void runHandler(int source, F&& handler, bool held = false);
    DesignHistory::Snapshot snapshot() const;
    /// Shows a snapshot of the history: design, caption switch, sliders, read-outs, style
    /// boxes and the preview; fileName (an Open's step) becomes the document's file.
    void applySnapshot(const DesignHistory::Snapshot& s, const QString* fileName);
    void updateTitle();
    /// The document's name in titles and questions: its file name, or "Untitled".
    QString documentName() const;
    /// With unsaved changes asks "Save changes to NAME?"; true when the caller may go on
    /// (saved or discarded), false on Cancel or when the save did not happen.
    bool maySaveChanges();
    /// Ctrl+S: to the document's file, or through the Save dialog while untitled.
    bool saveDocument();
    /// The Save dialog, proposing the document's file; false when cancelled.
    bool saveAs();
    void saveTo(const QString& fileName);
    void showRecentMenu();

    OptionsLocation optionsLocation_;
    DesignerUi ui_;
    std::unique_ptr<SliderBindings> sliders_;
    tessaly::DesignerState st_;
    tessaly::Surface surface_;
    QImage image_; ///< view of surface_'s pixels, no copy
    /// The caption and font the missing glyphs were last asked for.
    std::string missingAskedFor_;
    std::unique_ptr<tessaly::TextRenderer> ownText_;
    tessaly::TextRenderer* text_;
    tessaly::ButtonRenderer renderer_;
    std::unique_ptr<DialogSeam> ownDialogs_;
    DialogSeam* dialogs_;
    // The dialogs' memories (title, filter, last name ...), kept for the whole run.
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog1;
    FileDialogState ExportDialog;
    FontDialogState FontDialog1;
    /// The export's working objects, created by FormCreate (its last step).
    std::unique_ptr<tessaly::ButtonExporter> exporter_;
    HintController* hints_ = nullptr;
    /// The handler each text box runs on a key release (eventFilter), and its row.
    struct KeyReleaseHandler {
        void (DesignerWindow::*handler)();
        int source;
    };
    QHash<const QObject*, KeyReleaseHandler> keyReleaseHandlers_;
    PreviewZoom* zoom_ = nullptr; ///< child window, made on first use
    QDialog* aboutwin_ = nullptr;
    QDialog* form2_ = nullptr;
    std::unique_ptr<QDialog> ownAbout_;
    std::unique_ptr<QDialog> ownPromo_;
    bool shownOnce_ = false;

    DesignHistory history_;
    QString fileName_;
    RecentFiles recent_;
    QMenu* recentMenu_ = nullptr;
    /// How many handlers run through runHandler are running, nested in one another.
    int handlerDepth_ = 0;
    /// Everything drawn since the last full render began (the full render included).
    tessaly::Rect drawnSinceFullRender_;

    ShortcutPriority* shortcutPriority_ = nullptr;
    /// The Extended panel's toggle; the panel is made at its first opening.
    QAction* panelAction_ = nullptr;
    ExtendedPanel* panel_ = nullptr;
    /// The panel's file choosers' dialogs, by their field's row.
    std::map<int, FileDialogState> fileDialogs_;
};
