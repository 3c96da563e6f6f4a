#include "app/actions/exportactions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "app/actions/designerview.h"
#include "app/actions/fileactions.h"
#include "app/dialogs/dialogseam.h"
#include "app/document/designdocument.h"
#include "app/widgets/errorbox.h"
#include "core/base/filenames.h"
#include "core/export/buttonexporter.h"
#include "core/render/surface.h"
#include "core/sets/exportchoices.h"
#include "core/sets/setexport.h"

ExportActions::ExportActions(DesignerView& view, QObject* parent) : QObject(parent), view_(view) {
    dialog_.kind = FileDialogState::Kind::Save;
    dialog_.title = QStringLiteral("Export Button");
    dialog_.filter = QString::fromStdString(tessaly::ExportChoices::dialogFilter());
    dialog_.filterIndex = 1;
    dialog_.help = QStringLiteral(
        "JPG Picture and Windows Bitmap cut the name at its first dot (my.new.button gives "
        "my.jpg). The PNG, PNG at 2\u00d7, button set and 9-slice filters keep the whole name "
        "and replace only a picture extension (my.new.button gives my.new.button.png, ok.jpg "
        "gives ok.png). A name that starts with a dot is refused.");
}

ExportActions::~ExportActions() = default;

void ExportActions::prepare() {
    exporter_ = std::make_unique<tessaly::ButtonExporter>(view_.textRenderer(),
                                                          view_.surface().buttonFace());
}

void ExportActions::exportDesign() {
    if (!view_.dialogs().execute(dialog_, view_.widget())) {
        return;
    }
    // The filter chosen in the dialog picks what is written; any other index writes nothing.
    const tessaly::ExportChoices::Choice* choice =
        tessaly::ExportChoices::atFilterIndex(dialog_.filterIndex);
    if (choice == nullptr) {
        return;
    }
    tessaly::DesignerState& state = view_.document().state();
    // Every filter: a name that is only an extension (".hidden") would write a hidden
    // file without a name, so it is refused before anything is drawn or written.
    const std::string chosen = FileActions::localPath(dialog_.fileName);
    tessaly::FileNames::refuseHiddenExportName(chosen);
    const tessaly::ExportChoices::Files files =
        tessaly::ExportChoices::files(*choice, chosen, state.options.exportpressed);
    // A picture written over the design's own texture would replace what it draws with.
    tessaly::FileNames::refuseTextureOverwrite(state.design.texture, files.all);
    using Kind = tessaly::ExportChoices::Kind;
    if (choice->kind == Kind::Sheet || choice->kind == Kind::NineSlice) {
        // The files tessaly-export --sheet (--nine-slice) --css --atlas writes.
        if (!confirmCompanions(files.all, files.picture)) {
            return;
        }
        tessaly::SetExport sets(view_.textRenderer(), view_.surface().buttonFace());
        const tessaly::ButtonExporter::Result result =
            sets.prepare(state.design, state.design, tessaly::ExportChoices::setRequest(*choice),
                         files.picture)
                .write();
        view_.status(QString::fromStdString(result.statusText));
        return;
    }
    tessaly::ButtonExporter::Hooks hooks;
    // The preview shows the pressed look while the pressed file is written, then the
    // normal button again.
    bool pressedDrawn = false;
    hooks.pressedDrawn = [this, &pressedDrawn] {
        pressedDrawn = true;
        view_.drawPressed();
    };
    hooks.normalRedrawn = [this, &pressedDrawn] {
        view_.drawNormal();
        pressedDrawn = false;
    };
    tessaly::ButtonExporter::Result result;
    try {
        // The picture and, with exportpressed, the pressed one, named from the dialog's
        // file name with the choice's extension; at 2x the design rendered at twice its size.
        const bool twice = choice->kind == Kind::Picture2x;
        const tessaly::ButtonDesign design =
            twice ? tessaly::SetExport::scaled(state.design, 2) : state.design;
        result = exporter_->exportFiles(design, state.options, choice->format, files.picture,
                                        files.pressed, hooks);
        if (twice) {
            result.statusText += " at 2\u00d7";
        }
    } catch (...) {
        // A failure while the pressed look is up ends in the normal look all the same.
        if (pressedDrawn) {
            hooks.normalRedrawn();
        }
        throw;
    }
    if (!result.statusText.empty()) {
        view_.status(QString::fromStdString(result.statusText));
    }
}

bool ExportActions::confirmCompanions(const std::vector<std::string>& files,
                                      const std::string& chosen) {
    // The chosen file itself is replaced without a question, as every export replaces
    // it; the files written beside it were never named by the user.
    QStringList existing;
    for (const std::string& file : files) {
        if (file != chosen && QFileInfo::exists(QFile::decodeName(file.c_str()))) {
            existing << QFileInfo(QFile::decodeName(file.c_str())).fileName();
        }
    }
    if (existing.isEmpty()) {
        return true;
    }
    const QString text =
        (existing.size() == 1 ? QStringLiteral("This file beside the export already exists:")
                              : QStringLiteral("These files beside the export already exist:")) +
        QStringLiteral("\n\n") + existing.join(QLatin1Char('\n')) +
        QStringLiteral("\n\nReplace them?");
    return view_.dialogs().confirm(ErrorBox::title(), text, view_.widget());
}
