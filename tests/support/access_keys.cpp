/*
 * Reports Alt-letter clashes by sorting mnemonic texts into groups: one for the window's own shown
 * controls and menu-bar titles, and one for each menu's shown items. KeyGroup maps each key to the
 * quoted texts that answer it, and Report adds one line for every key held by two or more texts in
 * that group. A key is never compared across groups, so a menu item may share a letter with a
 * button.
 */
#include "tests/support/access_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>

namespace skenvara::test {
namespace {

// The texts of one group that answer the same key, by key.
class KeyGroup {
public:
    // A text with no & letter gives an empty sequence and is not counted; the map's key is the
    // sequence's text, such as "Alt+S".
    void Add(const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) texts_[key.toString()].append(QLatin1Char('\'') + text + QLatin1Char('\''));
    }

    // QMap iterates in key order, so the clash lines come out sorted by key.
    void Report(QStringList* clashes) const {
        for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
            if (it.value().size() > 1)
                clashes->append(it.key() + QStringLiteral(": ") + it.value().join(", "));
    }

private:
    QMap<QString, QStringList> texts_;
};

}  // namespace

QStringList ClashingAccessKeys(const QWidget* window) {
    QStringList clashes;
    KeyGroup own;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets of other windows are skipped, and a QMenu is its own window, so menus only count
        // in the loop below. isVisibleTo keeps widgets that would show with the window even while
        // it is hidden.
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            own.Add(button->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // A label takes the focus only through its buddy, so one without a buddy answers no
            // key.
            if (label->buddy()) own.Add(label->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            own.Add(box->title());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) own.Add(tabs->tabText(i));
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            for (const QAction* action : bar->actions())
                if (action->isVisible()) own.Add(action->text());
        }
    }
    own.Report(&clashes);
    // Every menu under the window is a group of its own, whether shown or not; separators have no
    // text to clash.
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        KeyGroup items;
        for (const QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) items.Add(action->text());
        items.Report(&clashes);
    }
    return clashes;
}

}  // namespace skenvara::test
