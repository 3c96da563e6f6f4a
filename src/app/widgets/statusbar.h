#pragma once
// The status bar along the bottom edge: one part across the whole width, no panels, no
// size grip. Besides its visible text it holds a simple-mode text, which it would show
// only in simple mode; the bar is never put in simple mode, so that text stays unseen.

#include <QFrame>
#include <QString>

class QLabel;

class StatusBar : public QFrame {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    /// The visible text.
    QString text() const;
    void setText(const QString& text);

    /// The simple-mode text, kept but not displayed.
    QString simpleText() const { return simpleText_; }
    void setSimpleText(const QString& text) { simpleText_ = text; }

private:
    QLabel* label_;
    QString simpleText_;
};
