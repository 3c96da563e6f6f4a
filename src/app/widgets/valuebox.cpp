#include "app/widgets/valuebox.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <limits>

namespace {

/// The text colour of a refused value: a dark red that reads on the read-outs' light grey.
const QColor kRefusedText(0xb0, 0x00, 0x00);

} // namespace

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent) {
    // What the program writes is the shown text; what the user types is not (setText
    // leaves the box unmodified, typing modifies it).
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!isModified()) {
            shown_ = text;
            setRefused(false);
        }
    });
    connect(this, &QLineEdit::textEdited, this, [this] { setRefused(false); });
}

std::optional<qint64> ValueBox::parse(const QString& text) {
    QStringView rest = QStringView(text).trimmed();
    if (rest.endsWith(u'%')) {
        rest.chop(1);
        rest = rest.trimmed();
    }
    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 magnitude = 0;
    for (const QChar c : rest) {
        // ASCII digits only: QChar::isDigit would take other scripts' digits too.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

void ValueBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit(false);
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is the box's own while it holds typing; otherwise it does nothing here
        // and goes on to the window.
        if (isModified()) {
            restore();
            selectAll();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void ValueBox::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        commit(true);
    }
    QLineEdit::focusOutEvent(event);
}

void ValueBox::commit(bool leaving) {
    if (!isModified()) {
        return;
    }
    const std::optional<qint64> value = parse(text());
    if (!value) {
        const QString message = QStringLiteral("\"%1\" is not a whole number; the value stays %2")
                                    .arg(text().trimmed(), shown_);
        if (leaving) {
            restore();
        } else {
            // Not selected, so that the refused colour shows; the cursor waits at its end.
            setRefused(true);
            deselect();
            end(false);
        }
        emit refused(message);
        return;
    }
    emit valueEntered(*value);
    // A value already there shows no new text: the shown one comes back.
    if (isModified()) {
        restore();
    }
    if (!leaving) {
        selectAll();
    }
}

void ValueBox::restore() {
    setText(shown_);
    setRefused(false);
}

void ValueBox::setRefused(bool refused) {
    if (refused == refused_) {
        return;
    }
    if (refused) {
        normalPalette_ = palette();
        QPalette p = normalPalette_;
        p.setColor(QPalette::Text, kRefusedText);
        setPalette(p);
    } else {
        setPalette(normalPalette_);
    }
    refused_ = refused;
}
