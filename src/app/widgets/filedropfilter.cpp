/*
 * Puts drags and drops through one test, buttonFile(): eventFilter() accepts and consumes a match,
 * and leaves anything else to the widget it was sent to. A matching drop passes its path to open_
 * through the event queue. Call watch() once the window's children exist, since it installs the
 * filter on each of them singly.
 */
#include "app/widgets/filedropfilter.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDropFilter::FileDropFilter(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {}

void FileDropFilter::watch(QWidget* window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

QString FileDropFilter::buttonFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) {
        return {};
    }
    const QUrl url = mime->urls().constFirst();
    // The extension test ignores case, so "A.TL2" passes; a web address ending in ".tl2" fails as
    // not local.
    if (!url.isLocalFile() ||
        !url.toLocalFile().endsWith(QStringLiteral(".tl2"), Qt::CaseInsensitive)) {
        return {};
    }
    return url.toLocalFile();
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // DragEnterEvent derives from DragMoveEvent.
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (buttonFile(move->mimeData()).isEmpty()) {
            return false;
        }
        move->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = buttonFile(drop->mimeData());
        if (path.isEmpty()) {
            return false;
        }
        drop->acceptProposedAction();
        // Opened after the drag has ended: an error box must not run inside the drop.
        const QString file = path;
        // The lambda holds its own copy of the path, and with this as context the queued call is
        // dropped if the filter is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, file] { open_(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
