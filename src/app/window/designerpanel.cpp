// The designer window's side of the Extended panel: opening and closing it (F4, the
// context menu, the user's settings), and the edits its controls make through
// DesignEditor, each drawn at once and a step of the history.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>

#include "app/actions/fileactions.h"
#include "app/dialogs/dialogseam.h"
#include "app/panels/extendedpanel.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/shortcutpriority.h"
#include "app/widgets/usersettings.h"
#include "app/window/designercontrol.h"
#include "app/window/designerwindow.h"
#include "core/files/designfields.h"
#include "core/render/texturecache.h"

using tessaly::DesignFields;

namespace {

/// The editing history's source of a change made in the Extended panel: this plus the
/// field's row, apart from the indices of the table of controls.
constexpr int kPanelSource = 100000;
/// The user setting that keeps whether the Extended panel is open.
constexpr auto kPanelOpenKey = "extendedPanel";

} // namespace

void DesignerWindow::restorePanel() {
    // The Extended panel opens as the user left it; closed, the window is the classic one.
    if (UserSettings::open().value(QLatin1String(kPanelOpenKey), false).toBool()) {
        setPanelOpen(true);
    }
}

bool DesignerWindow::isPanelOpen() const {
    return panel_ != nullptr && !panel_->isHidden();
}

void DesignerWindow::setPanelOpen(bool open) {
    if (open && panel_ == nullptr) {
        createPanel();
    }
    {
        const QSignalBlocker quiet(panelAction_);
        panelAction_->setChecked(open);
    }
    if (panel_ != nullptr) {
        if (open) {
            panel_->showDesign(state().design);
        }
        panel_->setVisible(open);
    }
    fitPanel();
    UserSettings::open().setValue(QLatin1String(kPanelOpenKey), open);
}

int DesignerWindow::panelWidthFor(int room) {
    // Beside the classic layout whole when the screen has room; else the window takes
    // the room there is (at least a strip of the panel), and the panel scrolls in it.
    if (room >= ExtendedPanel::kWindowWidth) {
        return ExtendedPanel::kWindowWidth;
    }
    return std::max(room, ExtendedPanel::kRect.x() + kLeastPanelRoom);
}

void DesignerWindow::fitPanel() {
    const bool open = isPanelOpen();
    // The room the screen leaves for the window's client area, in logical pixels (at a
    // screen scale of 2 a 1280-pixel screen gives 640, less the window's frame).
    const QScreen* shown = screen();
    const int frame = frameGeometry().width() - width();
    const int room =
        shown != nullptr ? shown->availableGeometry().width() - frame : ExtendedPanel::kWindowWidth;
    const int width = open ? panelWidthFor(room) : kClientWidth;
    const bool scrolls = open && width < ExtendedPanel::kWindowWidth;
    if (scrolls) {
        if (panelArea_ == nullptr) {
            panelArea_ = new QScrollArea(this);
            panelArea_->setObjectName(QStringLiteral("ExtendedScroll"));
            panelArea_->setFrameShape(QFrame::NoFrame);
            panelArea_->setWidgetResizable(false);
        }
        panelArea_->setGeometry(ExtendedPanel::kRect.x(), 0, width - ExtendedPanel::kRect.x(),
                                kClientHeight);
        if (panelArea_->widget() != panel_) {
            panelArea_->setWidget(panel_);
        }
        panelArea_->show();
    } else if (panelArea_ != nullptr) {
        if (panelArea_->widget() == panel_) {
            panelArea_->takeWidget();
            panel_->setParent(this);
            panel_->setGeometry(ExtendedPanel::kRect);
            panel_->setVisible(open);
        }
        panelArea_->hide();
    }
    if (panel_ != nullptr && panel_->parentWidget() != panelHost_) {
        // A new parent takes the panel out of the window's tab chain: joined again.
        panelHost_ = panel_->parentWidget();
        joinPanelTabStops();
    }
    // The window grows to the right, so nothing of the classic layout moves.
    setFixedSize(width, kClientHeight);
}

void DesignerWindow::joinPanelTabStops() {
    // The panel's controls come after the classic window's last tab stop, as the panel
    // comes right of the classic columns.
    QWidget* previous = nullptr;
    for (const DesignerControl& c : DesignerControl::all()) {
        if (c.tab) {
            previous = findChild<QWidget*>(QString::fromLatin1(c.name));
        }
    }
    for (QWidget* stop : panel_->tabStops()) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void DesignerWindow::createPanel() {
    panel_ = new ExtendedPanel(this, panelAction_, *this);
    panelHost_ = this;
    joinPanelTabStops();
    shortcutPriority_->watch(panel_);
}

void DesignerWindow::setField(int row, qint64 value, bool held) {
    // Slider and choice changes merge while a burst lasts, as the classic sliders'.
    step(
        kPanelSource + row,
        [this, row, value] {
            clearStatus();
            DesignFields::all()[std::size_t(row)].set(state().design, value);
            drawButton(0);
            panel_->showDesign(state().design);
        },
        held);
}

void DesignerWindow::setText(int row, const QString& text) {
    // Typing merges into one step while it lasts, as the caption box's.
    step(kPanelSource + row, [this, row, text] {
        clearStatus();
        state().design.*DesignFields::all()[std::size_t(row)].text = text.toStdString();
        drawButton(0);
    });
}

void DesignerWindow::chooseFile(int row) {
    // A file chosen is a step of its own.
    step(DesignHistory::kOwnStep, [this, row] {
        const DesignFields::Row& field = DesignFields::all()[std::size_t(row)];
        FileDialogState& dialog = fileDialogs_[row];
        if (dialog.title.isEmpty()) {
            dialog.kind = FileDialogState::Kind::Open;
            dialog.title = QStringLiteral("Choose ") + ExtendedPanel::heading(field);
            dialog.filter = QStringLiteral("Pictures|*.png *.jpg *.jpeg *.bmp|All files|*");
        }
        // The dialog opens on the design's file while it has one.
        const std::string& current = state().design.*field.text;
        if (!current.empty()) {
            dialog.fileName = QFile::decodeName(QByteArray::fromStdString(current));
        }
        if (!dialogs_->execute(dialog, this)) {
            return;
        }
        // Held whole: the dialogs move the working folder. Read (and checked) before the
        // design changes, so a file that cannot be drawn leaves everything as it was.
        const std::string path =
            FileActions::localPath(QFileInfo(dialog.fileName).absoluteFilePath());
        tessaly::TextureCache::load(path);
        clearStatus();
        state().design.*field.text = path;
        drawButton(0);
        panel_->showDesign(state().design);
    });
}

void DesignerWindow::clearFile(int row) {
    step(DesignHistory::kOwnStep, [this, row] {
        clearStatus();
        state().design.*DesignFields::all()[std::size_t(row)].text = std::string();
        drawButton(0);
        panel_->showDesign(state().design);
    });
}

void DesignerWindow::breakMerge() {
    document_.history().breakMerge();
}

void DesignerWindow::asOneStep(int source, const std::function<void()>& edit) {
    step(source, edit);
}
