#pragma once
// An icon whose pictures are decoded when something first asks for a picture, not when
// the icon is made. The program sets its icon before any window exists, and a platform
// that never shows it (offscreen) then decodes nothing; one that does (X11 hands every
// size to the window manager) decodes it when the window is created, as before.

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>

#include <functional>
#include <memory>

class LazyIconEngine : public QIconEngine {
public:
    /// sizes: the sizes load's icon holds in the Normal mode and Off state, answered by
    /// availableSizes() without loading. load: builds the real icon (a QIcon of
    /// pixmaps), called at most once; every other question is answered by that icon.
    LazyIconEngine(QList<QSize> sizes, std::function<QIcon()> load);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QIconEngine* clone() const override;

    /// True once load has run (for this engine or a copy made before it ran, each loads
    /// on its own).
    bool loaded() const { return loaded_ != nullptr; }

private:
    const QIcon& icon();

    QList<QSize> sizes_;
    std::function<QIcon()> load_;
    std::shared_ptr<const QIcon> loaded_;
};
