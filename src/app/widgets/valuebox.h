#pragma once
// A slider's read-out that also takes a typed value. It shows what the program writes
// into it (setText, the read-out form "80", "30%", "+10%") with the read-outs' look, and
// the user may type a whole number over it:
//   - Enter, or leaving the box (Tab, a click elsewhere), hands the number to
//     valueEntered, which sets the field; whatever the program shows then stays. When
//     nothing shows a new text (the value was already there), the shown text comes back.
//   - Escape brings the shown text back and hands nothing on.
//   - Text that is no whole number is refused: refused() says so, nothing is handed on,
//     and the box shows the refusal in its text colour (on Enter, the text stays to be
//     mended, the cursor at its end; on leaving, the shown text comes back).
// A text left unchanged is never handed on, so moving through the boxes with Tab changes
// nothing. A window losing the focus to another window, or a context menu, is not leaving
// the box: the typing stays as it is until the user comes back.

#include <QLineEdit>

#include <optional>

class ValueBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);

    /// The text the program last showed (setText), which Escape brings back.
    const QString& shownText() const { return shown_; }
    /// Whether the box is showing a refused text.
    bool isRefused() const { return refused_; }

    /// The whole number text holds: spaces around it, an optional sign, decimal digits,
    /// then an optional "%" (so a read-out's own text is taken back as it reads). A number
    /// beyond 64 bits is taken as the largest (or smallest) one: the window clamps it into
    /// the slider's range anyway. nullopt when text holds no such number.
    static std::optional<qint64> parse(const QString& text);

signals:
    /// A typed number, not yet clamped: the receiver clamps it into the slider's range.
    void valueEntered(qint64 value);
    /// A typed text was refused; message says why, as the status bar shows it.
    void refused(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Hands a changed text on, or refuses it. leaving: the focus goes elsewhere.
    void commit(bool leaving);
    void restore();
    void setRefused(bool refused);

    QString shown_;
    bool refused_ = false;
    /// The text colour before a refusal changed it.
    QPalette normalPalette_;
};
