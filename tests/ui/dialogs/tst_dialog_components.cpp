// SPDX-License-Identifier: MIT
#include "ui/dialogs/dialog_component.h"

#include <QFile>
#include <QSet>
#include <QTest>

// Every route names its QML file through the registry; a file renamed or moved without
// its entry would only show as an empty route at run time.
class TstDialogComponents : public QObject {
    Q_OBJECT

private slots:
    void everyComponentIsAFileOfTheModule()
    {
        QSet<QUrl> seen;
        for (const DialogComponent component : kAllDialogComponents) {
            const QUrl url = dialogComponentUrl(component);
            QCOMPARE(url.scheme(), QStringLiteral("qrc"));
            QVERIFY2(url.path().endsWith(QStringLiteral(".qml")), qPrintable(url.toString()));
            QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
            QVERIFY2(!seen.contains(url), qPrintable(url.toString()));
            seen.insert(url);
        }
    }
};

QTEST_GUILESS_MAIN(TstDialogComponents)
#include "tst_dialog_components.moc"
