#pragma once
// What the about window and the promotional window share: shown modally with exec(),
// hidden (not destroyed) when closed, centred on the screen at the first showing and
// shown where they were left afterwards, no default or cancel button, and web pages
// opened through a WebOpener.

#include <QDialog>
#include <QFont>

#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QUrl;
class WebOpener;

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    /// Replaces the desktop's web-page handler; null restores it. The opener is not
    /// owned and must outlive its use.
    void setWebOpener(WebOpener* opener);

    /// A font given as face, character height in pixels and style.
    static QFont makeFont(const QString& face, int pixels, bool bold = false, bool italic = false,
                          bool underline = false);

    void setVisible(bool visible) override;

protected:
    InfoDialog(QWidget* parent, Qt::WindowFlags flags);

    /// Asks the web opener to open url with this window as owner; the window stays open.
    void openWebPage(const QUrl& url);

    /// A label at (x, y) that sizes itself to its text, drawn transparently.
    QLabel* addLabel(QLabel* label, const char* name, const QString& text, int x, int y,
                     const QFont& font, const QColor& colour);
    /// A push button that is neither default nor cancel button.
    QPushButton* addButton(const char* name, const QString& caption, const QRect& geometry);
    /// The background picture: unscaled from the frame's top-left corner, clipped to it.
    /// It is decoded by load when the window is first shown, not here (about 250,000
    /// pixels of PNG for the two windows), so making a window decodes nothing.
    QLabel* addPicture(std::function<QPixmap()> load, const QRect& frame);

    /// The widget that takes the keyboard focus whenever the window opens.
    void setInitialFocus(QWidget* widget) { initialFocus_ = widget; }

    void showEvent(QShowEvent* event) override;
    /// Enter acts on the focused push button; Escape and Alt+F4 close, as the close
    /// button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    WebOpener* opener_;
    QWidget* initialFocus_ = nullptr;
    bool placed_ = false;
    QLabel* picture_ = nullptr;
    std::function<QPixmap()> loadPicture_; ///< empty once the picture is decoded
};
