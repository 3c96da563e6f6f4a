#pragma once
// The window's export: the Export dialog and what its chosen filter writes (a picture,
// with its pressed companion, at 1x or 2x; a button set or a 9-slice set with the files
// beside it), with the exporter's own core calls. The preview shows the pressed look
// while the pressed picture is written. Reaches the window only through DesignerView.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/filedialogstate.h"

class DesignerView;

namespace tessaly {
class ButtonExporter;
} // namespace tessaly

class ExportActions : public QObject {
    Q_OBJECT
public:
    explicit ExportActions(DesignerView& view, QObject* parent = nullptr);
    ~ExportActions() override;

    /// Makes the export's working objects; the last step of the window's start-up.
    void prepare();
    /// The Export button and Ctrl+E: asks for a file and a filter, and writes them.
    void exportDesign();

private:
    /// Before a set is written: when any of files other than chosen exists, asks once,
    /// naming them, whether to replace them. True: go on.
    bool confirmCompanions(const std::vector<std::string>& files, const std::string& chosen);

    DesignerView& view_;
    FileDialogState dialog_; ///< kept for the whole run: the last name and filter
    std::unique_ptr<tessaly::ButtonExporter> exporter_;
};
