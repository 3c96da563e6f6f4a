#pragma once
// The editing history of the designer window: every change of the design as one step of
// a QUndoStack, holding the whole design before and after it. The window records a step
// after each handler that changed the design; undo and redo hand a snapshot back to the
// window, which shows it. Consecutive changes from one control merge into one step while
// a burst lasts (a slider drag, a run of key presses, a wheel burst, typing): as long as
// the slider is held or the next change follows within kBurstMs, and until breakMerge().
//
// Memory: a step holds two snapshots (two ButtonDesign values with their caption and
// face name strings, about 2 x 150 bytes plus the strings' heap blocks for names longer
// than 15 bytes) and the command object; at kLimit steps the history stays well below a
// megabyte.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <map>

#include "core/render/buttondesign.h"

class DesignHistory : public QObject {
    Q_OBJECT
public:
    /// Everything an undo gives back: the design, the caption switch (whose state decides
    /// whether the caption is drawn) and the depth slider's percentage (several
    /// percentages can give one depth, and the slider shows the one the user chose).
    struct Snapshot {
        tessaly::ButtonDesign design;
        bool captionOn = false;
        qint64 depthPercent = 0;
        bool operator==(const Snapshot&) const = default;
    };
    /// Shows a snapshot. fileName: for the steps of an Open, the document's file name
    /// afterwards (empty: untitled); null for every other step, which keeps the file.
    using Apply = std::function<void(const Snapshot&, const QString* fileName)>;

    /// A source that never merges: Open, and anything else that is a step of its own.
    static constexpr int kOwnStep = -1;
    /// The most steps kept; the oldest go first.
    static constexpr int kLimit = 1000;
    /// Milliseconds within which a change from the same control joins the last step.
    static constexpr qint64 kBurstMs = 1000;

    DesignHistory(Apply apply, QObject* parent = nullptr);

    QUndoStack& stack() { return stack_; }
    const QUndoStack& stack() const { return stack_; }

    /// Starts a history at snapshot: no steps, clean.
    void reset(const Snapshot& start);
    /// The snapshot the last step left (or the start).
    const Snapshot& current() const { return current_; }

    /// Records now as the result of a change made by source (a control's index in the
    /// window's table, or kOwnStep). Nothing happens when now equals the current snapshot.
    /// held: the source is a slider whose thumb is held, which always continues a burst.
    void record(int source, const Snapshot& now, bool held = false);
    /// Records an Open: now read from fileName, replacing what previousFile held. The
    /// step is clean afterwards.
    void recordOpen(const Snapshot& now, const QString& previousFile, const QString& fileName);
    /// The next change starts a step of its own.
    void breakMerge() { mergeOpen_ = false; }

    /// Notes that the file fileName now holds the current snapshot: it was just saved to
    /// it. (An Open notes its file by itself, and the start is what "" holds.)
    void filed(const QString& fileName);
    /// Whether the current snapshot is what fileName holds, as far as this run knows:
    /// the snapshot last opened from or saved to it; for "" (untitled) the start. So
    /// undoing back to a file's state, or dragging a slider back where it was, leaves
    /// nothing to save.
    bool matchesFile(const QString& fileName) const;

    bool isApplying() const { return applying_; }

signals:
    /// The current snapshot changed: a step recorded or merged, undone or redone, or a
    /// new start.
    void currentChanged();

private:
    class Change;
    friend class Change;
    void show(const Snapshot& s, const QString& fileName, bool withFile);

    QUndoStack stack_;
    Apply apply_;
    Snapshot current_;
    QElapsedTimer lastChange_;
    bool mergeOpen_ = false;
    bool applying_ = false;
    /// What each file opened or saved in this run holds; "" the start.
    std::map<QString, Snapshot> filed_;
};
