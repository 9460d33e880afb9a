// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether the user is working with the keyboard (their last press was a key) or with a
// pointer. Views that keep their own current item draw its focus ring only for keyboard
// users, as the toolkit's controls do with their visual focus: a sheet opened by a click
// shows no ring until a key is pressed.
class InputModality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    static InputModality &instance();
    static InputModality *create(QQmlEngine *, QJSEngine *);

    bool keyboard() const { return m_keyboard; }

signals:
    void keyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InputModality();
    void setKeyboard(bool keyboard);

    bool m_keyboard = false;
};
