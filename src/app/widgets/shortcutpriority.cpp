/*
 * Collects key sequences and watched widgets, then compares each ShortcutOverride event on those
 * widgets with the sequences. A match is swallowed before the control can claim the key;
 * everything else takes its normal path.
 */
#include "app/widgets/shortcutpriority.h"

#include <QKeyEvent>
#include <QWidget>

ShortcutPriority::ShortcutPriority(QObject* parent) : QObject(parent) {}

void ShortcutPriority::add(const QKeySequence& keys) {
    keys_.append(keys);
}

void ShortcutPriority::watch(QWidget* window) {
    // The search is recursive but leaves out window itself; a child watched twice still has one
    // filter.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool ShortcutPriority::isShortcut(int key, Qt::KeyboardModifiers modifiers) const {
    // The keypad's keys count as the main keyboard's.
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    for (const QKeySequence& keys : keys_) {
        // A sequence of several chords never matches exactly, as pressed holds just one.
        if (keys.matches(pressed) == QKeySequence::ExactMatch) {
            return true;
        }
    }
    return false;
}

bool ShortcutPriority::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isShortcut(key->key(), key->modifiers())) {
            // Not accepted, and kept from the control: the shortcut map gets the key.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
