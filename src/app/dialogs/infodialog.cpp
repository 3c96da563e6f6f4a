#include "app/dialogs/infodialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <utility>

#include "app/widgets/appicon.h"
#include "app/widgets/webopener.h"

InfoDialog::InfoDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), opener_(&WebOpener::desktop()) {
    AppIcon::initResources();
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 11));
}

void InfoDialog::setWebOpener(WebOpener* opener) {
    opener_ = opener ? opener : &WebOpener::desktop();
}

QFont InfoDialog::makeFont(const QString& face, int pixels, bool bold, bool italic,
                           bool underline) {
    QFont font(face);
    // Where the named face is missing, a face with Arial's metrics keeps the texts
    // inside the space the layout gives them (wider substitutes run into each other).
    font.setFamilies({face, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void InfoDialog::setVisible(bool visible) {
    if (visible && loadPicture_) {
        picture_->setPixmap(loadPicture_());
        loadPicture_ = nullptr;
    }
    if (visible && !placed_) {
        // Centred on the screen once; afterwards Qt keeps the position the window had
        // when it was hidden (also after the user moved it).
        QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        if (screen) {
            const QRect area = screen->geometry();
            // The client area is centred: the frame's size is not known before the
            // window manager has decorated the window for the first time.
            QRect client(QPoint(0, 0), size());
            client.moveCenter(area.center());
            setGeometry(client);
        }
        placed_ = true;
    }
    QDialog::setVisible(visible);
}

void InfoDialog::openWebPage(const QUrl& url) {
    opener_->open(url, this);
}

QLabel* InfoDialog::addLabel(QLabel* label, const char* name, const QString& text, int x, int y,
                             const QFont& font, const QColor& colour) {
    label->setParent(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* InfoDialog::addButton(const char* name, const QString& caption,
                                   const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(geometry);
    return button;
}

QLabel* InfoDialog::addPicture(std::function<QPixmap()> load, const QRect& frame) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setScaledContents(false);
    picture_ = image;
    loadPicture_ = std::move(load);
    image->setGeometry(frame);
    return image;
}

void InfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialFocus_) {
        initialFocus_->setFocus(Qt::OtherFocusReason);
    }
}

void InfoDialog::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        // As the close button (which closes, never accepts): the same result for
        // whoever showed the window, the end of the program after Exit included.
        event->accept();
        if (mods == Qt::NoModifier) {
            close();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) {
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                button->click();
            }
        }
        event->accept(); // no default button
        return;
    case Qt::Key_F4:
        // The system's close key combination, for window managers that pass it on.
        if (mods == Qt::AltModifier) {
            event->accept();
            close();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}
