// SPDX-License-Identifier: MIT
// Built with the phone family's answer to "which system is this" in place of the
// build's own, as the phone family build option makes it: no override anywhere.
#include "base/constants/platform_family.h"
#include "core/platform/phone_services.h"
#include "core/platform/platform_services.h"
#include "engine/stamp/stamp_style.h"

#include <QTest>

class TestPhoneFamily : public QObject {
    Q_OBJECT

private slots:
    void theBuildAnswersPhoneEverywhere()
    {
        QCOMPARE(buildOs(), PlatformOs::Android);
        QCOMPARE(currentOs(), PlatformOs::Android);
        QVERIFY(isMobile());
        QVERIFY(!isDesktop());
        // Clearing an override (as tests do) falls back to the build's family, not the host's.
        setOsOverride(PlatformOs::Linux);
        QVERIFY(isDesktop());
        setOsOverride(std::nullopt);
        QVERIFY(isMobile());
    }

    void phoneServicesAndDefaultsAreChosen()
    {
        QVERIFY(dynamic_cast<PicturesPermissionChecker *>(&PlatformServices::permissionChecker()));
        QVERIFY(dynamic_cast<PicturesAlbumSaver *>(&PlatformServices::albumSaver()));
        QCOMPARE(initialFontSize(), 72.0);
        QCOMPARE(initialGap(), 200.0);
    }
};

QTEST_GUILESS_MAIN(TestPhoneFamily)
#include "tst_phone_family.moc"
