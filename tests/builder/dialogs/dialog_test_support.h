#pragma once
// Answering dialogs that run modally: the action runs on the dialog of type T once exec() shows it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "builder/dialogs/common/command_dialog.h"

namespace skenvara::test {

template <class T>
void WhenShown(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(dialog);
                return;
            }
        }
        if (++*tries > 400) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "dialog never shown";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    timer->start(5);
}

inline void ClickOk(CommandDialog* d) {
    QTest::mouseClick(d->ok_button(), Qt::LeftButton);
}
inline void ClickCancel(CommandDialog* d) {
    QTest::mouseClick(d->cancel_button(), Qt::LeftButton);
}

// Clicks a check box or radio button on its indicator (its centre may lie beyond its text).
inline void Press(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

inline void Retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

}  // namespace skenvara::test
