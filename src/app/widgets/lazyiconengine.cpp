#include "app/widgets/lazyiconengine.h"

#include <QPixmap>

#include <utility>

LazyIconEngine::LazyIconEngine(QList<QSize> sizes, std::function<QIcon()> load)
    : sizes_(std::move(sizes)), load_(std::move(load)) {}

const QIcon& LazyIconEngine::icon() {
    if (!loaded_) {
        loaded_ = std::make_shared<const QIcon>(load_());
    }
    return *loaded_;
}

void LazyIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    // QIcon::paint has already placed rect by actualSize(); centring it again in itself
    // leaves it where it is.
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize LazyIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QPixmap LazyIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // A ratio of 1 asks the loaded icon's engine for exactly this pixmap; QIcon::pixmap
    // without a ratio would scale for the screen a second time. (A pixmap for a dense
    // screen comes here too, asked for at its size in device pixels.)
    return icon().pixmap(size, 1.0, mode, state);
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    if (loaded_) {
        return loaded_->availableSizes(mode, state);
    }
    // A QIcon of pixmaps lists, for a mode and state, the sizes added for them; all of
    // the pictures were added as Normal and Off.
    return mode == QIcon::Normal && state == QIcon::Off ? sizes_ : QList<QSize>();
}

bool LazyIconEngine::isNull() {
    return loaded_ ? loaded_->isNull() : sizes_.isEmpty();
}

QIconEngine* LazyIconEngine::clone() const {
    auto* copy = new LazyIconEngine(sizes_, load_);
    copy->loaded_ = loaded_;
    return copy;
}
