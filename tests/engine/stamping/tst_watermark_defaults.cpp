// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "engine/stamp/stamp_style.h"

#include <QTest>

// The defaults are fixed at their first use, so the phone values get a process of their
// own; the desktop values are checked by tst_watermark_renderer.
class TestWatermarkDefaults : public QObject {
    Q_OBJECT

private slots:
    void phoneDefaultsStayForTheRun()
    {
        setOsOverride(PlatformOs::Android);
        QCOMPARE(initialFontSize(), 72.0);
        QCOMPARE(initialGap(), 200.0);
        setOsOverride(PlatformOs::Linux);
        QCOMPARE(initialFontSize(), 72.0);
        QCOMPARE(initialGap(), 200.0);
    }
};

QTEST_MAIN(TestWatermarkDefaults)
#include "tst_watermark_defaults.moc"
