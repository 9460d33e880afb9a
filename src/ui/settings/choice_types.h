// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/stored_choice.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The remembered choices' values for QML: ThemeMode.Dark, SaveFormat.Jpeg, OutputSize.Email. The values
// live in the settings store's namespaces; these types only give them their QML names.
class ThemeModeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeMode)
    QML_UNCREATABLE("ThemeMode holds values only")
    QML_EXTENDED_NAMESPACE(ThemeMode)
};

class OutputSizeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OutputSize)
    QML_UNCREATABLE("OutputSize holds values only")
    QML_EXTENDED_NAMESPACE(OutputSize)
};

class SaveFormatValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SaveFormat)
    QML_UNCREATABLE("SaveFormat holds values only")
    QML_EXTENDED_NAMESPACE(SaveFormat)
};
