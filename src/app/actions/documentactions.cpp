#include "app/actions/documentactions.h"

#include "app/actions/designerview.h"
#include "app/document/designdocument.h"
#include "app/widgets/errorbox.h"

DocumentActions::DocumentActions(DesignerView& view) : view_(view) {}

void DocumentActions::step(int source, const std::function<void()>& handler, bool held) {
    // Handlers that run nested (a box checked by Open, say) are part of the outer step.
    ++depth_;
    ErrorBox::run(view_.widget(), handler);
    --depth_;
    if (depth_ == 0) {
        view_.document().history().record(source, view_.snapshot(), held);
    }
}

void DocumentActions::undo() {
    view_.document().history().stack().undo();
}

void DocumentActions::redo() {
    view_.document().history().stack().redo();
}
