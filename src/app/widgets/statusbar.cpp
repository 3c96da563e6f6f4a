/*
 * Builds a sunken frame around a single label, which is the sole store of the visible text.
 */
#include "app/widgets/statusbar.h"

#include <QHBoxLayout>
#include <QLabel>

StatusBar::StatusBar(QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->addWidget(label_);
    // Keeps characters such as < in a message from being read as markup.
    label_->setTextFormat(Qt::PlainText);
}

QString StatusBar::text() const {
    return label_->text();
}

void StatusBar::setText(const QString& text) {
    label_->setText(text);
}
