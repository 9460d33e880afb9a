// SPDX-License-Identifier: MIT
#include "core/platform/crash_reporter.h"
#include "core/platform/platform_services.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/route_breadcrumbs.h"

#include <QTest>

namespace {
// Checks that route changes are reported as breadcrumbs. A reporter that keeps its entries in a
// list is installed first, then the recording of route changes is switched on, and a few pushes
// and pops on the shared navigator must leave exactly four entries in order, each made of a
// category, a bar and a message.
class RecordingCrashReporter final : public CrashReporter {
public:
    QStringList breadcrumbs;
    void init(const CrashReporterOptions &) override { }
    void captureException(const QString &, const QString &) override { }
    void addBreadcrumb(const QString &category, const QString &message) override
    {
        breadcrumbs << category + QLatin1Char('|') + message;
    }
};
} // namespace

class TestRouteBreadcrumbs : public QObject {
    Q_OBJECT

private slots:
    void everyPushAndPopNamesTheRoutesOnly()
    {
        auto recording = std::make_unique<RecordingCrashReporter>();
        // Taken before the move, which leaves the unique_ptr empty; the raw pointer holds only as
        // long as the installed reporter is kept.
        RecordingCrashReporter *reporter = recording.get();
        PlatformServices::setCrashReporter(std::move(recording));
        recordRouteChangesAsBreadcrumbs();

        AppNavigator &navigator = AppNavigator::key();
        navigator.push(QStringLiteral("colorSheet"));
        const int gallery = navigator.push(QStringLiteral("previewGallery"));
        navigator.popRoute(gallery);
        NavigatorUtil::pop();
        NavigatorUtil::pop(); // nothing above home: no change, no breadcrumb

        QCOMPARE(reporter->breadcrumbs,
            (QStringList { "navigation|home -> colorSheet", "navigation|colorSheet -> previewGallery",
                "navigation|previewGallery -> colorSheet", "navigation|colorSheet -> home" }));
    }
};

QTEST_MAIN(TestRouteBreadcrumbs)
#include "tst_route_breadcrumbs.moc"
