#include "app/widgets/toolplacement.h"

#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/widgets/usersettings.h"

namespace {

/// The frame top-left of a tool window on side of main, before any pulling onto the
/// screen, and the room the screen leaves on that side (pixels, negative when main
/// itself reaches beyond it).
std::pair<QPoint, int> candidate(ToolPlacement::Side side, const QRect& main, const QSize& tool,
                                 const QRect& available) {
    using Side = ToolPlacement::Side;
    switch (side) {
    case Side::Right:
        return {QPoint(main.right() + 1, main.top()), available.right() - main.right()};
    case Side::Left:
        return {QPoint(main.left() - tool.width(), main.top()), main.left() - available.left()};
    case Side::Below:
        return {QPoint(main.left(), main.bottom() + 1), available.bottom() - main.bottom()};
    case Side::Above:
        return {QPoint(main.left(), main.top() - tool.height()), main.top() - available.top()};
    }
    return {main.topLeft(), 0};
}

/// The tool's extent across the side it takes: its width beside, its height above or
/// below.
int depthOn(ToolPlacement::Side side, const QSize& tool) {
    using Side = ToolPlacement::Side;
    return side == Side::Right || side == Side::Left ? tool.width() : tool.height();
}

} // namespace

ToolPlacement::ToolPlacement(QWidget* tool, QWidget* main, const QString& key,
                             std::vector<Side> sides)
    : QObject(tool), tool_(tool), main_(main), key_(key), sides_(std::move(sides)),
      keepTimer_(new QTimer(this)) {
    keepTimer_->setSingleShot(true);
    keepTimer_->setInterval(300);
    connect(keepTimer_, &QTimer::timeout, this, &ToolPlacement::keep);
    tool_->installEventFilter(this);
}

ToolPlacement::~ToolPlacement() {
    // A move the user just made is kept even when the program ends before it rested.
    if (keepTimer_->isActive()) {
        keep();
    }
}

QString ToolPlacement::offsetKey() const {
    return key_ + QStringLiteral("/offset");
}

QString ToolPlacement::sizeKey() const {
    return key_ + QStringLiteral("/size");
}

QPoint ToolPlacement::onScreen(const QRect& frame, const QRect& available) {
    QPoint at = frame.topLeft();
    at.setX(std::max(std::min(at.x(), available.right() + 1 - frame.width()), available.left()));
    at.setY(std::max(std::min(at.y(), available.bottom() + 1 - frame.height()), available.top()));
    return at;
}

QRect ToolPlacement::beside(const QRect& main, const QSize& tool, const QSize& minimum,
                            const QRect& available, const std::vector<Side>& sides) {
    if (sides.empty()) {
        return QRect(onScreen(QRect(main.topLeft(), tool), available), tool);
    }
    Side roomiest = sides.front();
    int most = std::numeric_limits<int>::min();
    for (Side side : sides) {
        const auto [at, room] = candidate(side, main, tool, available);
        if (room >= depthOn(side, tool)) {
            // Whole on this side; only slid along the main window's edge to stay on the
            // screen.
            return QRect(onScreen(QRect(at, tool), available), tool);
        }
        if (room > most) {
            most = room;
            roomiest = side;
        }
    }
    // Never taller or wider than the screen, and across the roomiest side only as deep
    // as its room.
    QSize fitted = tool.boundedTo(available.size());
    if (most >= depthOn(roomiest, minimum)) {
        if (roomiest == Side::Right || roomiest == Side::Left) {
            fitted.setWidth(most);
        } else {
            fitted.setHeight(most);
        }
    }
    const QPoint at = candidate(roomiest, main, fitted, available).first;
    return QRect(onScreen(QRect(at, fitted), available), fitted);
}

bool ToolPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tool_) {
        switch (event->type()) {
        case QEvent::Show:
            // Every showing by the program (not a restore from the task bar) comes up
            // beside the main window where that is now.
            if (!event->spontaneous()) {
                place();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (placed_ && tool_->isVisible()) {
                keepTimer_->start();
            }
            break;
        case QEvent::Hide:
            if (keepTimer_->isActive()) {
                keepTimer_->stop();
                keep();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ToolPlacement::place() {
    QSettings settings = UserSettings::open();
    const QSize keptSize = settings.value(sizeKey()).toSize();
    if (keptSize.isValid() && !keptSize.isEmpty()) {
        tool_->resize(keptSize.expandedTo(tool_->minimumSizeHint()));
    }
    const QRect mainFrame = main_->frameGeometry();
    // The tool's frame is not known before its first showing; its decoration is taken
    // to be the main window's.
    const QSize decoration = mainFrame.size() - main_->size();
    const QSize toolFrame = tool_->size() + decoration;
    const QScreen* screen = main_->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : mainFrame;
    const QVariant offset = settings.value(offsetKey());
    QPoint at;
    if (offset.isValid()) {
        at = onScreen(QRect(main_->pos() + offset.toPoint(), toolFrame), available);
    } else {
        const QRect frame =
            beside(mainFrame, toolFrame, tool_->minimumSizeHint() + decoration, available, sides_);
        tool_->resize(frame.size() - decoration);
        at = frame.topLeft();
    }
    // Before its first showing a window has no frame yet, and X11 puts its client area
    // where its frame was asked to go; the frame the window manager then adds would
    // reach over the main window by its title bar. So the client goes that far in, as
    // far as the main window's frame reaches beyond its client area.
    const bool framed = tool_->frameGeometry() != tool_->geometry();
    tool_->move(framed ? at : at + (main_->geometry().topLeft() - mainFrame.topLeft()));
    placed_ = true;
}

void ToolPlacement::keep() {
    if (!placed_ || !main_->isVisible()) {
        return;
    }
    QSettings settings = UserSettings::open();
    settings.setValue(offsetKey(), tool_->pos() - main_->pos());
    settings.setValue(sizeKey(), tool_->size());
}
