#pragma once
// The designer window: every control at its place, the preview, and the handlers that
// edit the design, show the pressed look, keep the status bar and read and write the
// files. The window owns the one DesignerState of the program and the surface the
// renderers draw into; a paint shows that surface and never renders anything itself.
//
// Handlers keep the names of their controls' events. Qt signals are mapped so that
// each runs exactly when the original events did:
//   - check boxes: toggled (every change of state, by the user or by the program);
//   - radio buttons: toggled to checked only;
//   - sliders (TScrollBar): valueChanged; SetParams changes position and range with at
//     most one run;
//   - the track bar (TTrackBar): Change, user actions only, the end of a drag included;
//   - Edit8: every key release (auto-repeat releases excepted: one release per key).
// A handler that changes another control runs that control's handler nested, at once.
// Every connected handler runs through ErrorBox::run: an error that leaves it is shown
// in the error box and the program goes on.

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

#include "app/filedialogstate.h"
#include "app/fontdialogstate.h"
#include "core/buttonrenderer.h"
#include "core/designerstate.h"
#include "core/surface.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class DialogSeam;
class HintController;
class TScrollBar;
class TShape;
class TStatusBar;
class TTrackBar;

namespace tessaly {
class ButtonExporter;
class TextRenderer;
} // namespace tessaly

class TForm1 : public QWidget {
    Q_OBJECT
public:
    /// Client area size in pixels.
    static constexpr int kClientWidth = 481;
    static constexpr int kClientHeight = 387;

    /// Builds the window and runs FormCreate. dialogs and text may be null: the real Qt
    /// dialogs and the system's fonts are used then. Both, when given, must outlive the
    /// window. Errors of FormCreate (the options file) are shown before this returns.
    explicit TForm1(DialogSeam* dialogs = nullptr, tessaly::TextRenderer* text = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    /// The windows AboutClick and ExitClick show; not owned. Without them the window
    /// creates its own on first use.
    void setInfoWindows(QDialog* about, QDialog* promo);

    tessaly::DesignerState& state() { return st_; }
    const tessaly::DesignerState& state() const { return st_; }
    /// The preview's pixels (the whole client area), as the last render left them.
    const tessaly::Surface& surface() const { return surface_; }
    tessaly::TextRenderer& textRenderer() { return *text_; }
    HintController* hints() const { return hints_; }

    // The controls, named as in the layout.
    QGroupBox* ButtonFile = nullptr;
    QGroupBox* Options = nullptr;
    QGroupBox* Properties = nullptr;
    QGroupBox* ButtonOrText = nullptr;
    QGroupBox* Textadjust = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Export = nullptr;
    QCheckBox* pressedbutton = nullptr;
    QLabel* button2 = nullptr;
    QCheckBox* messages = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QPushButton* saveoptions = nullptr;
    QRadioButton* Button = nullptr;
    QRadioButton* btntxt = nullptr;
    TScrollBar* ScrollBar1 = nullptr;
    TScrollBar* ScrollBar2 = nullptr;
    TScrollBar* ScrollBar3 = nullptr;
    TScrollBar* ScrollBar4 = nullptr;
    TScrollBar* ScrollBar5 = nullptr;
    TScrollBar* ScrollBar6 = nullptr;
    TScrollBar* ScrollBar7 = nullptr;
    TScrollBar* ScrollBar8 = nullptr;
    TScrollBar* ScrollBar9 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QCheckBox* textbutton = nullptr;
    QPushButton* Font = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* About = nullptr;
    QPushButton* Exit = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // The dialogs' memories (title, filter, last name ...), kept for the whole run.
    FileDialogState OpenDialog1;
    FileDialogState SaveDialog1;
    FileDialogState ExportDialog;
    FontDialogState FontDialog1;

    // Handlers. They may throw tessaly::Error; the connections catch it.
    void FormCreate();
    void ButtonClick();
    void btntxtClick();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ScrollBar3Change();
    void ScrollBar4Change();
    void ScrollBar5Change();
    void ScrollBar6Change();
    void ScrollBar7Change();
    void ScrollBar8Change();
    void ScrollBar9Change();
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

    // The renderers on the window's surface; each schedules a repaint of what it changed.
    void drawbutton(int mode);
    void drawbuttonpressed();
    void redrawcaption();

    /// Read-out forms: plain decimal; with "%"; signed with "+" before a positive value.
    static QString number(qint64 value);
    static QString percent(qint64 value);
    static QString signedPercent(qint64 value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void setTabOrder();
    /// Writes a status text, only while status messages are on.
    void status(const QString& text);
    /// Clears the status bar (a single space), only while status messages are on.
    void clearStatus();
    /// Repaints the part of the preview the last drawing changed.
    void flushSurface();
    void readOptionsFile();
    /// ScrollBar4Change to ScrollBar6Change: one colour channel of the button (Button
    /// mode) or of the caption (Text mode).
    // Width and height sliders: the button's size in Button mode (depth derived, full
    // render), the caption's average width or cell height in Text mode.
    void sizeChange(TScrollBar* bar, QLineEdit* readout,
                    uint32_t tessaly::ButtonDesign::*buttonSize,
                    int32_t tessaly::ButtonDesign::*textSize);
    void colourChange(TScrollBar* bar, QLineEdit* readout,
                      int32_t tessaly::ButtonDesign::*buttonChannel,
                      uint8_t tessaly::ButtonDesign::*textChannel);
    void refreshAfterOpen();
    void ensureInfoWindows();
    std::string localPath(const QString& name) const;

    tessaly::DesignerState st_;
    tessaly::Surface surface_;
    QImage image_; ///< view of surface_'s pixels, no copy
    std::unique_ptr<tessaly::TextRenderer> ownText_;
    tessaly::TextRenderer* text_;
    tessaly::ButtonRenderer renderer_;
    std::unique_ptr<DialogSeam> ownDialogs_;
    DialogSeam* dialogs_;
    /// The export's working objects, created by FormCreate (its last step).
    std::unique_ptr<tessaly::ButtonExporter> exporter_;
    HintController* hints_ = nullptr;
    QDialog* aboutwin_ = nullptr;
    QDialog* form2_ = nullptr;
    std::unique_ptr<QDialog> ownAbout_;
    std::unique_ptr<QDialog> ownPromo_;
};
