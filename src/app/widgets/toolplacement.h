#pragma once
// Where the designer's tool windows (the zoom window, the states view) appear: beside
// the main window, never over it, and where the user last put them. The place is kept
// in the user's settings as the tool window's offset from the main window and its size,
// so it comes back beside the window at the next start even when the window manager
// puts the main window elsewhere; a kept place that would leave the screen is pulled
// back onto it.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QTimer;
class QWidget;

class ToolPlacement : public QObject {
    Q_OBJECT
public:
    /// The sides of the main window a tool window may take, in the order tried.
    enum class Side { Right, Left, Below, Above };

    /// Places tool (a window) beside main when it is first shown, at the place kept
    /// under key in the user's settings or else on the first side of sides with room,
    /// and keeps its place there whenever the user moves or resizes it. Owned by tool.
    ToolPlacement(QWidget* tool, QWidget* main, const QString& key, std::vector<Side> sides);
    ~ToolPlacement() override;

    /// The frame of a tool window of size tool beside the main window's frame main,
    /// within the screen's available area: on the first of sides where it fits whole,
    /// aligned with main's top (or left, below and above). When no side has room for
    /// it, on the side with the most room, made narrower (or lower) to fit there as long
    /// as it keeps its minimum size; only when even that does not fit does it go over
    /// main, pulled onto the screen. Never larger than the screen.
    static QRect beside(const QRect& main, const QSize& tool, const QSize& minimum,
                        const QRect& available, const std::vector<Side>& sides);
    /// frame moved (not resized) as little as possible to lie within available; its
    /// top-left corner stays on the screen when it is larger than available.
    static QPoint onScreen(const QRect& frame, const QRect& available);

    /// The settings keys of the kept place: "<key>/offset" and "<key>/size".
    QString offsetKey() const;
    QString sizeKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void keep();

    QWidget* tool_;
    QWidget* main_;
    QString key_;
    std::vector<Side> sides_;
    bool placed_ = false;
    /// Moves come in bursts while the user drags; the place is written once it rests.
    QTimer* keepTimer_;
};
