#pragma once
// The designer window: the classic controls, the preview and the handlers that edit the
// design with them, the status bar, the options frame and the Extended panel. What it
// edits is the document (designdocument.h: the design, its file, whether it changed, the
// editing history); the file, export and document actions are classes of their own
// (fileactions.h, exportactions.h, documentactions.h) that reach the window through
// DesignerView, and the Extended panel edits through DesignEditor (designeditor.h). The
// preview (preview.h) holds the surface the renderers draw into; a paint shows it.
//
// Its controls are created by DesignerUi (designerui.h) from the table of controls
// (designercontrol.h), which also names the handler each control's event runs; the
// sliders are bound to their fields by the field table (sliderbinding.h). The controls
// are private, and tests find them by their objectName. Qt signals are mapped so that
// each handler runs exactly when the classic window's events did:
//   - check boxes: toggled (every change of state, by the user or by the program);
//   - radio buttons: toggled to checked only;
//   - sliders (ScrollBar): valueChanged, one binding for all; SetParams changes position
//     and range with at most one run;
//   - the track bar (TrackBar): Change, user actions only, the end of a drag included;
//   - the caption box: every key release (auto-repeat releases excepted: one release per
//     key), and every edit that comes without one (paste, cut or delete through the mouse).
// A handler that changes another control runs that control's handler nested, at once.
// Every connected handler runs through ErrorBox::run: an error that leaves it is shown
// in the error box and the program goes on.

#include <QDialog>
#include <QHash>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "app/actions/designerview.h"
#include "app/actions/documentactions.h"
#include "app/dialogs/filedialogstate.h"
#include "app/dialogs/fontdialogstate.h"
#include "app/document/designdocument.h"
#include "app/panels/designeditor.h"
#include "app/widgets/optionslocation.h"
#include "app/window/designerui.h"
#include "app/window/sliderbinding.h"

class QAction;
class QCheckBox;
class QMenu;
class QScrollArea;
class DialogSeam;
class ExportActions;
class ExtendedPanel;
class FileActions;
class HintController;
class Preview;
class PreviewZoom;
class ShortcutPriority;
class StatesView;

namespace tessaly {
class TextRenderer;
} // namespace tessaly

class DesignerWindow : public QWidget, private DesignerView, private DesignEditor {
    Q_OBJECT
public:
    /// Client area size in pixels.
    static constexpr int kClientWidth = DesignerUi::kClientWidth;
    static constexpr int kClientHeight = DesignerUi::kClientHeight;

    /// Builds the window and runs startUp. dialogs and text may be null: the real Qt
    /// dialogs and the system's fonts are used then. Both, when given, must outlive the
    /// window. Errors of startUp (the options file) are shown before this returns.
    /// options: where the options file is read and written (the start folder unless
    /// the program was started with --config-options).
    explicit DesignerWindow(DialogSeam* dialogs = nullptr, tessaly::TextRenderer* text = nullptr,
                            QWidget* parent = nullptr, OptionsLocation options = {});
    ~DesignerWindow() override;

    /// The windows About and Exit show; not owned. Without them the window creates its
    /// own on first use.
    void setInfoWindows(QDialog* about, QDialog* promo);

    /// Opens the button file at path (a local file name) exactly as Open does after its
    /// dialog: on success every control follows the design; an error is shown in the
    /// error box and leaves design and window as they were.
    void openFile(const QString& path);
    /// As openFile, for a name given as the file system's bytes: a command-line argument
    /// need not be UTF-8 ("caf\xe9.tl2"), and a QString would not keep such a name.
    void openLocalFile(const std::string& path);

    /// The design and what goes with it, its file and its history.
    DesignDocument& document() override { return document_; }
    tessaly::DesignerState& state() { return document_.state(); }
    const tessaly::DesignerState& state() const { return document_.state(); }
    /// The preview's pixels (the whole client area), as the last render left them.
    const tessaly::Surface& surface() const override;
    tessaly::TextRenderer& textRenderer() override { return *text_; }
    /// Opens (or brings forward) the zoom window, which then follows every edit.
    void showZoom();
    /// The zoom window, null until first opened; owned by the window.
    PreviewZoom* zoom() const { return zoom_; }
    /// Opens (or brings forward) the states view (Ctrl+T, "StatesAction" in the window's
    /// context menu), which then follows every edit.
    void showStates();
    /// The states view, null until first opened; owned by the window.
    StatesView* statesView() const { return states_; }
    HintController* hints() const { return hints_; }

    /// The editing history (undo and redo of every change to the design).
    DesignHistory& history() { return document_.history(); }
    /// The document's file: the file last opened or saved, empty while untitled.
    const QString& fileName() const { return document_.fileName(); }
    /// The recent-files menu as Ctrl+R and the Open button's context menu show it.
    QMenu* recentMenu() const;

    /// Whether the Extended panel is open. Its toggle is the checkable action
    /// "ExtendedAction" (F4, and the window's context menu); the state is kept in the
    /// user's settings and comes back at the next start.
    bool isPanelOpen() const;
    /// Opens or closes the Extended panel: the window grows right by the panel's width,
    /// or shrinks back to the classic size. Remembered in the user's settings. Where the
    /// screen is too narrow for the panel beside the classic layout (a 1280-pixel screen
    /// at a scale of 2), the window takes the room there is and the panel scrolls
    /// sideways in it ("ExtendedScroll").
    /// The window's client width with the panel open, for the room (logical pixels) the
    /// screen leaves for it: the panel whole beside the classic layout, or the room, at
    /// least a strip of the panel.
    static int panelWidthFor(int room);
    /// The least width of the panel's strip where the screen is narrow.
    static constexpr int kLeastPanelRoom = 48;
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

    // Handlers of the controls. They may throw; the connections catch and show it.
    void startUp();
    void buttonModeChosen();
    void textModeChosen();
    /// Every classic slider: sets the field its binding names for the edit mode and draws
    /// what the field's row says.
    void sliderMoved(const SliderBinding& slider);
    /// A value typed into slider's read-out: the slider moves there, clamped into its
    /// range, and its field takes the position as after a move.
    void typedValue(const SliderBinding& slider, qint64 value);
    /// Shows the colour dialog on the button's colour or the caption's; the choice sets
    /// the colour's three fields, and the sliders and the preview follow.
    void chooseColour(bool caption);
    /// The swatches show the design's colours. Every change of a colour draws the
    /// preview, so the drawing calls this.
    void showSwatches();
    /// Each classic read-out's typed value to its slider's binding (designervalues.cpp).
    void connectReadouts();
    void captionTyped();
    void chooseFont();
    void captionSwitched();
    void underlineClicked();
    void italicClicked();
    void boldClicked();
    void openClicked();
    void saveClicked();
    void exportClicked();
    void saveOptionsClicked();
    void aboutClicked();
    void exitClicked();
    void previewPressed(int x, int y);
    void previewReleased();
    void statusMessagesClicked();
    void exportPressedClicked();
    void progressiveClicked();
    void compressionChanged();
    /// The colour swatches: the colour dialog on the button's or the caption's colour.
    void buttonColourClicked();
    void captionColourClicked();

    // DesignerView: what the actions use.
    QWidget* widget() override { return this; }
    DialogSeam& dialogs() override { return *dialogs_; }
    void status(const QString& text) override;
    void notice(const QString& text) override;
    bool captionOn() const override;
    void showOpened(const tessaly::ButtonDesign& design, bool captionOn,
                    qint64 depthPercent) override;
    void drawNormal() override;
    void drawPressed() override;
    DesignHistory::Snapshot snapshot() const override;
    void step(int source, const std::function<void()>& handler, bool held = false) override;

    // DesignEditor: what the Extended panel uses; row is an index into DesignFields::all().
    const tessaly::ButtonDesign& design() const override { return document_.design(); }
    void setField(int row, qint64 value, bool held) override;
    void setText(int row, const QString& text) override;
    void chooseFile(int row) override;
    void clearFile(int row) override;
    void breakMerge() override;
    void asOneStep(int source, const std::function<void()>& edit) override;

    // The preview drawn again; each repaints what it changed and the zoom window follows.
    void drawButton(int mode);
    void redrawCaption();
    /// Names, in the status bar, the caption's characters that no installed face has.
    void nameMissingGlyphs();

    void connectHandlers();
    void addShortcuts();
    /// Ctrl+R and the Open button's context menu: the recent files below the button.
    void showRecentMenu();
    /// Makes the Extended panel (on first opening) and joins its tab stops to the window's.
    void createPanel();
    /// Opens the Extended panel when the user's settings say it was open.
    void restorePanel();
    /// Sizes the window for the panel's state and the screen it is on: the panel beside
    /// the classic layout, or scrolling in the room the screen has.
    void fitPanel();
    /// Puts the panel's tab stops after the classic window's last.
    void joinPanelTabStops();
    /// Brings sliders and read-outs in line with the design: the shared sliders of the
    /// edit mode (Button mode or Text mode), and with depth (Button mode only) also the
    /// depth, light and caption-offset sliders and the caption box. Slider handlers do
    /// nothing meanwhile (updating); the guard is left as it was found.
    void syncControls(bool buttonMode, const DepthSetting* depth);
    /// Clears the status bar (a single space), only while status messages are on.
    void clearStatus();
    /// Shows the design and the pressed flag as they are now in the zoom window and the
    /// design in the states view, where they are open.
    void followZoom();
    void readOptionsFile(const std::string& path);
    /// The caption underline, italic and bold boxes: one style flag of the caption; style
    /// names it in the status text ("Underline", "Italic", "Bold").
    void styleClicked(QCheckBox* box, uint8_t tessaly::ButtonDesign::*flag, const char* style);
    /// The controls after an open: Button mode, every slider at the design's value, the
    /// Depth slider at depthPercent, the style boxes and the panel.
    void refreshAfterOpen(qint64 depthPercent);
    /// Shows a snapshot of the history: design, caption switch, sliders, read-outs, style
    /// boxes and the preview; fileName (an Open's step) becomes the document's file.
    void applySnapshot(const DesignHistory::Snapshot& s, const QString* fileName);
    void updateTitle();
    void ensureInfoWindows();

    OptionsLocation optionsLocation_;
    DesignDocument document_;
    std::unique_ptr<tessaly::TextRenderer> ownText_;
    tessaly::TextRenderer* text_;
    std::unique_ptr<Preview> preview_;
    std::unique_ptr<DialogSeam> ownDialogs_;
    DialogSeam* dialogs_;
    DesignerUi ui_;
    std::unique_ptr<SliderBindings> sliders_;
    DocumentActions documentActions_;
    std::unique_ptr<FileActions> fileActions_;
    std::unique_ptr<ExportActions> exportActions_;
    FontDialogState fontDialog_; ///< the font dialog's memory, kept for the whole run
    HintController* hints_ = nullptr;
    /// The handler each text box runs on a key release (eventFilter), and its row.
    struct KeyReleaseHandler {
        void (DesignerWindow::*handler)();
        int source;
    };
    QHash<const QObject*, KeyReleaseHandler> keyReleaseHandlers_;
    PreviewZoom* zoom_ = nullptr;  ///< child window, made on first use
    StatesView* states_ = nullptr; ///< child window, made on first use
    QDialog* aboutWindow_ = nullptr;
    QDialog* promoWindow_ = nullptr;
    std::unique_ptr<QDialog> ownAbout_;
    std::unique_ptr<QDialog> ownPromo_;
    bool shownOnce_ = false;

    ShortcutPriority* shortcutPriority_ = nullptr;
    /// The Extended panel's toggle; the panel is made at its first opening.
    QAction* panelAction_ = nullptr;
    ExtendedPanel* panel_ = nullptr;
    /// Holds the panel while the screen is too narrow for it beside the classic layout.
    QScrollArea* panelArea_ = nullptr;
    QWidget* panelHost_ = nullptr; ///< the panel's parent when its tab stops were joined
    /// The panel's file choosers' dialogs, by their field's row.
    std::map<int, FileDialogState> fileDialogs_;
};
