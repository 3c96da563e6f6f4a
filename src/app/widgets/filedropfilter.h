#pragma once
// Opens a button file dropped anywhere on a window. As an event filter on the window
// and on each of its controls it takes the drag of one local ".tl2" file before the
// control sees it, so a text box (the caption box above all) never inserts the file's
// path as text; other drags go on to the control as before.

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

class FileDropFilter : public QObject {
    Q_OBJECT
public:
    /// open receives the dropped file's local path.
    explicit FileDropFilter(std::function<void(const QString&)> open, QObject* parent = nullptr);

    /// Watches window and every widget inside it at the time of the call; the window
    /// is made to accept drops, so a drop between the controls arrives too.
    void watch(QWidget* window);

    /// The local button file a drag carries, or an empty string: exactly one URL, a
    /// local file, ending in ".tl2" in any case.
    static QString buttonFile(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> open_;
};
