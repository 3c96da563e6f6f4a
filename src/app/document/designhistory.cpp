#include "app/document/designhistory.h"

#include <QUndoCommand>

#include <utility>

/// One step: the design before and after, and for an Open the files before and after.
class DesignHistory::Change : public QUndoCommand {
public:
    Change(DesignHistory& owner, int source, Snapshot before, Snapshot after)
        : owner_(owner), source_(source), before_(std::move(before)), after_(std::move(after)) {}

    Change(DesignHistory& owner, Snapshot before, Snapshot after, QString fileBefore,
           QString fileAfter)
        : Change(owner, kOwnStep, std::move(before), std::move(after)) {
        withFile_ = true;
        fileBefore_ = std::move(fileBefore);
        fileAfter_ = std::move(fileAfter);
    }

    // The first redo is QUndoStack::push's: the window already shows the change.
    void redo() override {
        if (pushed_) {
            owner_.show(after_, fileAfter_, withFile_);
        }
        pushed_ = true;
    }
    void undo() override { owner_.show(before_, fileBefore_, withFile_); }

    // Merging is decided by DesignHistory::record, which asks only when it may.
    int id() const override { return source_ == kOwnStep ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Change*>(other);
        if (!owner_.mergeOpen_ || next->source_ != source_ || next->withFile_ || withFile_) {
            return false;
        }
        after_ = next->after_;
        // A burst that ends where it began is no step at all.
        if (after_ == before_) {
            setObsolete(true);
        }
        return true;
    }

private:
    DesignHistory& owner_;
    int source_;
    Snapshot before_;
    Snapshot after_;
    bool withFile_ = false;
    QString fileBefore_;
    QString fileAfter_;
    bool pushed_ = false;
};

DesignHistory::DesignHistory(Apply apply, QObject* parent)
    : QObject(parent), apply_(std::move(apply)) {
    stack_.setUndoLimit(kLimit);
}

void DesignHistory::reset(const Snapshot& start) {
    stack_.clear();
    current_ = start;
    mergeOpen_ = false;
    filed_.clear();
    filed_[QString()] = start;
    emit currentChanged();
}

void DesignHistory::filed(const QString& fileName) {
    filed_[fileName] = current_;
    emit currentChanged();
}

bool DesignHistory::matchesFile(const QString& fileName) const {
    const auto found = filed_.find(fileName);
    return found != filed_.end() && found->second == current_;
}

void DesignHistory::record(int source, const Snapshot& now, bool held) {
    if (applying_ || now == current_) {
        return;
    }
    // Another control, a pause or an explicit break ends the burst.
    const bool continues = held || (lastChange_.isValid() && lastChange_.elapsed() < kBurstMs);
    // Read by Change::mergeWith during the push; the same source is its own check.
    mergeOpen_ = mergeOpen_ && continues;
    Snapshot before = std::exchange(current_, now);
    stack_.push(new Change(*this, source, std::move(before), now));
    lastChange_.start();
    mergeOpen_ = source != kOwnStep;
    emit currentChanged();
}

void DesignHistory::recordOpen(const Snapshot& now, const QString& previousFile,
                               const QString& fileName) {
    Snapshot before = std::exchange(current_, now);
    stack_.push(new Change(*this, std::move(before), now, previousFile, fileName));
    mergeOpen_ = false;
    stack_.setClean();
    filed_[fileName] = now;
    emit currentChanged();
}

void DesignHistory::show(const Snapshot& s, const QString& fileName, bool withFile) {
    applying_ = true;
    current_ = s;
    mergeOpen_ = false;
    try {
        apply_(s, withFile ? &fileName : nullptr);
    } catch (...) {
        applying_ = false;
        throw;
    }
    applying_ = false;
    emit currentChanged();
}
