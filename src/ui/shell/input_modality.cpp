// SPDX-License-Identifier: MIT
#include "ui/shell/input_modality.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QKeyEvent>

// Watches the application's events and records whether the last press came from a key or a
// pointer. The events are only observed, and keyboardChanged is emitted just when the answer
// flips.
InputModality &InputModality::instance()
{
    static InputModality *modality = new InputModality;
    return *modality;
}

InputModality *InputModality::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

InputModality::InputModality()
{
    // A filter on the application object sees events for all objects in its thread. Without an
    // application at this moment nothing is installed, and keyboard() stays false.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool InputModality::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Modifiers alone (Ctrl before a click, say) do not make a keyboard user.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            setKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboard(false);
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void InputModality::setKeyboard(bool keyboard)
{
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    emit keyboardChanged();
}
