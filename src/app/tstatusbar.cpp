/*
 * A sunken frame around a single label; the label itself stores the status text, so reading and
 * writing go straight to it.
 */
#include "app/tstatusbar.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->addWidget(label_);
    // Without this, a message that looks like HTML would be rendered as markup.
    label_->setTextFormat(Qt::PlainText);
}

QString TStatusBar::text() const {
    return label_->text();
}

void TStatusBar::setText(const QString& text) {
    label_->setText(text);
}
