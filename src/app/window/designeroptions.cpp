// The designer window's Options frame: the options file read at start-up and written by
// Save Options, and the boxes and the track bar that set the options.

#include <QCheckBox>

#include "app/widgets/errorbox.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "app/window/designerwindow.h"
#include "core/files/optionsfile.h"

void DesignerWindow::readOptionsFile(const std::string& path) {
    // A relative name is taken relative to the working directory, which is still startdir.
    const tessaly::OptionsFile::Content c = tessaly::OptionsFile::read(path);
    // Checking a box runs its handler, which sets the same option.
    if (c.exportpressed) {
        ui_.exportPressedBox->setChecked(true);
        state().options.exportpressed = true;
    }
    if (c.showstatus) {
        ui_.statusMessagesBox->setChecked(true);
        state().options.showstatus = true;
    }
    if (c.progressive) {
        ui_.progressiveBox->setChecked(true);
        state().options.progressive = true;
    }
    // Moved from here, the track bar runs no handler: a level above 100 from a hand-made
    // file stays in compression while the bar shows 100.
    state().options.compression = c.compression;
    ui_.compressionBar->setValue(c.compression);
}

void DesignerWindow::saveOptionsClicked() {
    tessaly::Options written = state().options;
    // The boxes are written, not the options; they always agree.
    written.exportpressed = ui_.exportPressedBox->isChecked();
    written.showstatus = ui_.statusMessagesBox->isChecked();
    written.progressive = ui_.progressiveBox->isChecked();
    // Into the start folder, wherever the file dialogs have moved the working directory
    // (or into the configuration folder, made when missing).
    const std::string path = optionsLocation_.writePath(state().startdir);
    ErrorBox::aboutFile(optionsLocation_.shownName(path), [this, &path, &written] {
        optionsLocation_.prepareWrite();
        tessaly::OptionsFile::write(path, written);
    });
    status(QStringLiteral("Options File saved"));
}

void DesignerWindow::statusMessagesClicked() {
    if (!ui_.statusMessagesBox->isChecked()) {
        ui_.statusBar->setText(QStringLiteral(" "));
        state().options.showstatus = false;
    }
    if (ui_.statusMessagesBox->isChecked()) {
        state().options.showstatus = true;
        ui_.statusBar->setText(QStringLiteral("StatusBar activated"));
    }
}

void DesignerWindow::exportPressedClicked() {
    clearStatus();
    state().options.exportpressed = ui_.exportPressedBox->isChecked();
}

void DesignerWindow::progressiveClicked() {
    clearStatus();
    state().options.progressive = ui_.progressiveBox->isChecked();
}

void DesignerWindow::compressionChanged() {
    clearStatus();
    state().options.compression = ui_.compressionBar->Position();
}
