// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/runtime/app_config.h"
#include "core/runtime/error_reporting.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"
#include "engine/stamp/qm_color.h"
#include "fakes.h"
#include "pdf_pages.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/home_page_state.h"
#include "ui/home/picture_errors.h"
#include "ui/home/watermark_jobs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

// The preview, save and pick jobs against fake platform services; no window is needed:
// the jobs talk to the services, and tell the screen how they went through their signals.
class TestWatermarkJobs : public QObject {
    Q_OBJECT

private:
    // Holds the source photos of all the tests. A name used again overwrites the earlier file, so
    // each test writes what it needs before it picks.
    QTemporaryDir m_dir;
    // Made afresh for every test function.
    std::unique_ptr<FakeJobServices> m_fakes;
    // Filled by the observer set in initTestCase() and emptied by init(), so a test sees the
    // errors of its own run.
    QList<ErrorDetails> m_reported;

    // Writes a plain picture and returns its path. The format argument decides the content and the
    // name does not, so a test can pair the two as it likes.
    QString photo(const QString &name, QSize size = QSize(120, 80), const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = m_dir.filePath(name);
        image.save(path, format);
        return path;
    }

    // Gives a file that can be read but not decoded. A pick therefore takes it into the list, and
    // the failure belongs to the photo and not to the reading. The file is closed, and so written
    // out, when the function returns.
    QString brokenFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("this is not an image");
        return path;
    }

    // Picks the given files through the fake picker, as a tap on the add tile would.
    static void pick(HomePageState &state, FakeImagePicker &picker, const QStringList &paths)
    {
        // The fake keeps its answer between calls. Without this reset a second pick would hand
        // over the files of the first one again.
        picker.answer = {};
        for (const QString &path : paths)
            picker.answer.files << PickedFile { path, QFileInfo(path).fileName() };
        QSignalSpy done(&state.jobs(), &WatermarkJobs::pickFinished);
        state.pickImages();
        // The signal may come inside pickImages() or later through the event loop. wait() notices
        // only new signals, so the count is looked at first; the spy has to exist before the call
        // for the same reason.
        QVERIFY(done.count() == 1 || done.wait(10000));
    }

    // How one save ended, as its signals told it.
    struct SaveOutcome {
        int ended = 0;
        int cancelled = 0;
        // Stays at -1 when saveEnded did not come, which keeps "no summary" apart from a summary
        // of zero stored photos.
        int saved = -1;
        int total = -1;
        QStringList failures;
    };

    // Starts a save and waits for saveFinished, which is sent for a save that was refused or
    // cancelled as well as for one that ran through. The other two signals then tell which it was.
    static SaveOutcome runSave(HomePageState &state)
    {
        QSignalSpy done(&state.jobs(), &WatermarkJobs::saveFinished);
        QSignalSpy ended(&state.jobs(), &WatermarkJobs::saveEnded);
        QSignalSpy cancelled(&state.jobs(), &WatermarkJobs::saveCancelled);
        state.save();
        // QVERIFY leaves its function with a plain return, which does not compile in one that
        // returns a value. The lambda gives it a void function to leave.
        [&done] { QVERIFY(done.count() == 1 || done.wait(20000)); }();
        SaveOutcome outcome;
        outcome.ended = int(ended.count());
        outcome.cancelled = int(cancelled.count());
        // A cancelled save, or one that never started, sends no summary, so there would be no
        // arguments to read.
        if (!ended.isEmpty()) {
            outcome.saved = ended.last().at(0).toInt();
            outcome.total = ended.last().at(1).toInt();
            outcome.failures = ended.last().at(2).toStringList();
        }
        return outcome;
    }

    // How one preview ended: the gallery's pages, or none when it failed or never started.
    struct PreviewOutcome {
        int started = 0;
        int failed = 0;
        QList<QList<QUrl>> galleries;
        // Runs parallel to galleries: entry i is the page on which gallery i opens.
        QList<int> initialPages;
    };

    // Works like runSave(), for a preview. It waits for previewFinished, which also comes when the
    // form was refused, so it can be called for a preview that starts nothing.
    static PreviewOutcome runPreview(HomePageState &state)
    {
        QSignalSpy done(&state.jobs(), &WatermarkJobs::previewFinished);
        QSignalSpy started(&state.jobs(), &WatermarkJobs::started);
        QSignalSpy failed(&state.jobs(), &WatermarkJobs::previewFailed);
        QSignalSpy ready(&state.jobs(), &WatermarkJobs::previewReady);
        state.preview();
        [&done] { QVERIFY(done.count() == 1 || done.wait(20000)); }();
        PreviewOutcome outcome { int(started.count()), int(failed.count()), {}, {} };
        // One entry for each previewReady signal, so a gallery opened twice would show in the size
        // of the list.
        for (const QList<QVariant> &arguments : ready) {
            outcome.galleries << arguments.at(0).value<QList<QUrl>>();
            outcome.initialPages << arguments.at(1).toInt();
        }
        return outcome;
    }

    // An unreadable file gives an empty array, which cannot pass for a stored photo in the
    // comparisons.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sorted by name, so that a position in the result can stand for a certain photo; folders are
    // left out.
    static QStringList filesIn(const QString &directory) { return QDir(directory).entryList(QDir::Files, QDir::Name); }

private slots:
    void initTestCase()
    {
        AppConfig::create(Flavor::free);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        // The hook and the observer are set for the whole run. What reaches the error hook is then
        // collected in m_reported, where the tests look for it.
        installPlatformErrorHook();
        setErrorReportObserverForTesting([this](const ErrorDetails &details) { m_reported << details; });
    }

    void init()
    {
        m_fakes = std::make_unique<FakeJobServices>();
        m_reported.clear();
    }

    void pickAsksForTheRoomLeftAndKeepsDuplicates()
    {
        HomePageState state(m_fakes->services());
        const QString a = photo(QStringLiteral("a.png"));
        pick(state, m_fakes->picker, { a, a });
        // An empty list has room for nine. The two entries taken now leave 9 - 2 = 7, the limit
        // asked for in the second pick.
        QCOMPARE(m_fakes->picker.askedLimits, QList<int> { 9 });
        QCOMPARE(state.images()->count(), 2);
        // The list is kept in a local, as the two references below point into it.
        const QList<FileWrapper> images = state.images()->images();
        const FileWrapper &first = images[0];
        const FileWrapper &second = images[1];
        // The same file twice makes two full entries, with equal path and bytes; nothing merges
        // them.
        QCOMPARE(first.path, second.path);
        QCOMPARE(first.name, QStringLiteral("a.png"));
        QCOMPARE(first.bytes, second.bytes);
        QVERIFY(!first.bytes.isEmpty());

        pick(state, m_fakes->picker, { a });
        QCOMPARE(m_fakes->picker.askedLimits.last(), 7);
    }

    void cancelledPickChangesNothing()
    {
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, {});
        QCOMPARE(state.images()->count(), 0);
        // A chooser closed without a choice is no error, so the hook must stay quiet.
        QVERIFY(m_reported.isEmpty());
    }

    void aReadFailureAppendsNothingAndReachesTheErrorHook()
    {
        HomePageState state(m_fakes->services());
        // One readable and one missing file in a single pick. The pick is taken whole or not at
        // all, so the good photo is not added either.
        pick(
            state, m_fakes->picker, { photo(QStringLiteral("ok.png")), m_dir.filePath(QStringLiteral("missing.png")) });
        QCOMPARE(state.images()->count(), 0);
        // The report may arrive after pickFinished, so it is polled for.
        QTRY_COMPARE(m_reported.size(), 1);
        QVERIFY(m_reported[0].error.contains(QStringLiteral("missing.png")));
    }

    void droppedFilesFillOnlyTheRoomLeft()
    {
        HomePageState state(m_fakes->services());
        const QString a = photo(QStringLiteral("drop.png"));
        QList<QUrl> urls;
        // Twelve files for nine places: the first nine fit and three are dropped.
        for (int i = 0; i < 12; ++i)
            urls << QUrl::fromLocalFile(a);
        QSignalSpy done(&state.jobs(), &WatermarkJobs::pickFinished);
        state.addDroppedFiles(urls);
        QVERIFY(done.wait(10000));
        QCOMPARE(state.images()->count(), 9);
        QVERIFY(!state.canAdd());
    }

    // Hand-overs that come faster than their photos are read (two launches with nine photos
    // each, a drop during a pick) and a desktop dialog that does not stop at the room left
    // never take the list past nine.
    void photosArrivingAtOnceNeverPassTheLimit()
    {
        HomePageState state(m_fakes->services());
        const QString a = photo(QStringLiteral("burst.png"));
        const QList<QUrl> nine(9, QUrl::fromLocalFile(a));
        QSignalSpy done(&state.jobs(), &WatermarkJobs::pickFinished);
        state.addDroppedFiles(nine);
        state.addDroppedFiles(nine);
        // Checked before the event loop has had a chance to deliver a photo. The room is already
        // 0, so photos still being read are counted as taken; without that, the second hand-over
        // would find nine free places too.
        QCOMPARE(state.jobs().roomLeft(), 0);
        // Both hand-overs finish, including the second, which found no room.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QCOMPARE(state.images()->count(), 9);

        HomePageState picked(m_fakes->services());
        // The fake picker answers with twelve files although it was asked for nine, so the surplus
        // has to be cut when the answer comes in.
        pick(picked, m_fakes->picker, QStringList(12, a));
        QCOMPARE(picked.images()->count(), 9);
    }

    void missingPermissionAsksForItAndPicksOrSavesNothing_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("asked");
        QTest::newRow("photos") << int(Permissions::photos) << int(WatermarkJobs::Photos);
        QTest::newRow("storage") << int(Permissions::storage) << int(WatermarkJobs::Storage);
    }
    void missingPermissionAsksForItAndPicksOrSavesNothing()
    {
        QFETCH(int, permission);
        QFETCH(int, asked);
        HomePageState state(m_fakes->services());
        // Picked while the permission is still given. The later save then has a photo to work on,
        // and the permission is what stops it.
        pick(state, m_fakes->picker, { photo(QStringLiteral("p.png")) });
        m_fakes->permissions.answer = static_cast<Permissions>(permission);
        // The pick above has left its limit here; it is cleared so that an empty list means the
        // picker was not opened again.
        m_fakes->picker.askedLimits.clear();
        QSignalSpy needed(&state.jobs(), &WatermarkJobs::permissionNeeded);
        QSignalSpy started(&state.jobs(), &WatermarkJobs::started);

        state.pickImages();
        QVERIFY(m_fakes->picker.askedLimits.isEmpty());
        QCOMPARE(needed.count(), 1);
        QCOMPARE(needed.last().at(0).toInt(), asked);

        // A valid text lets the save pass the form, so that it gets as far as asking for the
        // permission.
        state.textField()->didChange(QStringLiteral("ID copy"));
        const SaveOutcome save = runSave(state);
        QCOMPARE(m_fakes->folders.calls, 0);
        // The second request for the permission: one came from the pick, this one from the save.
        QCOMPARE(needed.count(), 2);
        QCOMPARE(needed.last().at(0).toInt(), asked);
        // The overlay must not come up for a job that was held back at the permission.
        QCOMPARE(started.count(), 0);
        QCOMPARE(save.ended, 0);
        QCOMPARE(state.images()->count(), 1);
        // "Turn On" opens the app's settings page.
        QCOMPARE(m_fakes->settingsOpener.opened, 0);
        state.jobs().openAppSettings();
        QCOMPARE(m_fakes->settingsOpener.opened, 1);
    }

    void invalidFormStartsNoJob()
    {
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, { photo(QStringLiteral("v.png")) });
        QSignalSpy focus(&state, &HomePageState::textFocusRequested);
        // Blanks alone count as no text, although the string is not empty.
        state.textField()->didChange(QStringLiteral("   "));
        QSignalSpy started(&state.jobs(), &WatermarkJobs::started);
        // Both helpers return although nothing starts, because the finished signals come for a
        // refused job too.
        const SaveOutcome save = runSave(state);
        const PreviewOutcome preview = runPreview(state);
        QCOMPARE(started.count(), 0);
        QCOMPARE(save.ended, 0);
        QCOMPARE(preview.galleries.size(), 0);
        QCOMPARE(preview.failed, 0);
        QCOMPARE(m_fakes->folders.calls, 0);
        QCOMPARE(state.textField()->errorText(), QStringLiteral("Please enter text."));
        // One request for focus from the save and one from the preview.
        QCOMPARE(focus.count(), 2);
    }

    void previewOpensTheGalleryWithOnePagePerImageInOrder()
    {
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker,
            { photo(QStringLiteral("p1.png"), QSize(60, 40)), photo(QStringLiteral("p2.jpg"), QSize(40, 60), "JPG"),
                photo(QStringLiteral("p3.png"), QSize(50, 50)) });
        state.textField()->didChange(QStringLiteral("COPY"));
        const PreviewOutcome preview = runPreview(state);
        QCOMPARE(preview.started, 1);
        QCOMPARE(preview.failed, 0);
        QCOMPARE(preview.galleries.size(), 1);
        QCOMPARE(preview.initialPages, QList<int> { 0 });
        const QList<QUrl> sources = preview.galleries.first();
        QCOMPARE(sources.size(), 3);
        // The pages are the stamped images at their sources' sizes, in list order.
        const QList<QSize> expected { QSize(60, 40), QSize(40, 60), QSize(50, 50) };
        for (int page = 0; page < 3; ++page) {
            const QUrl url = sources[page];
            QCOMPARE(url.scheme(), QStringLiteral("image"));
            // The URL is turned back into the stamped picture by the provider, as the gallery
            // would have it done.
            QCOMPARE(StampedImageProvider::pictureOf(url).size(), expected[page]);
        }
    }

    // The gallery opens on the first photo that could be stamped; a page whose photo could
    // not be says why, as its tile does. Only when no photo could be is there no gallery.
    // A save stores every photo that can be stamped.
    void undecodableSourceFailsItsOwnPageAndOnlyItsOwnSave_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("galleries");
        QTest::addColumn<int>("initialPage");
        QTest::newRow("good, bad") << QStringList { "good.png", "bad.jpg" } << 1 << 0;
        // The bad photo comes first, so the gallery opens on page 1, the first that shows a
        // picture.
        QTest::newRow("bad, good") << QStringList { "bad.jpg", "good.png" } << 1 << 1;
        // No gallery opens in this row, so its page number is not looked at.
        QTest::newRow("bad only") << QStringList { "bad.jpg" } << 0 << -1;
    }
    void undecodableSourceFailsItsOwnPageAndOnlyItsOwnSave()
    {
        QFETCH(QStringList, sources);
        QFETCH(int, galleries);
        QFETCH(int, initialPage);
        HomePageState state(m_fakes->services());
        QStringList paths;
        for (const QString &name : sources)
            paths << (name == QStringLiteral("bad.jpg") ? brokenFile(name) : photo(name));
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        const PreviewOutcome preview = runPreview(state);
        QCOMPARE(preview.started, 1);
        // The preview as a whole fails only when no gallery could open; one bad photo among good
        // ones is not a failed preview.
        QCOMPARE(preview.failed, galleries == 0 ? 1 : 0);
        QCOMPARE(preview.galleries.size(), galleries);
        const int bad = int(sources.indexOf(QStringLiteral("bad.jpg")));
        const QString tileReason
            = state.images()->data(state.images()->index(bad), ImageListModel::ErrorRole).toString();
        // The tile already has its reason, beginning with the name of the file. It is kept to be
        // compared with the page's text.
        QVERIFY2(tileReason.startsWith(QStringLiteral("bad.jpg: ")), qPrintable(tileReason));
        if (galleries == 0)
            return;
        QCOMPARE(preview.initialPages.first(), initialPage);
        const QList<QUrl> pages = preview.galleries.first();
        QCOMPARE(PictureErrors::instance().reasonFor(pages[bad]), tileReason);
        QVERIFY(StampedImageProvider::pictureOf(pages[bad]).isNull());
        // The rows that get this far have two sources, so 1 - bad is the index of the good one: 0
        // for 1, and 1 for 0.
        QVERIFY(!StampedImageProvider::pictureOf(pages[1 - bad]).isNull());
        QCOMPARE(PictureErrors::instance().reasonFor(pages[1 - bad]), QString());
        // The save is tried for the row "good, bad" alone; the others have shown what they are for
        // by now.
        if (sources.size() != 2 || bad != 1)
            return;

        QTemporaryDir out;
        m_fakes->folders.answer = { out.path(), QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.ended, 1);
        // One of two is stored, and the other is listed among the failures by its name. Saved and
        // failed photos together make up the total.
        QCOMPARE(save.saved, 1);
        QCOMPARE(save.total, 2);
        QCOMPARE(save.failures.size(), 1);
        QVERIFY2(save.failures[0].startsWith(QStringLiteral("bad.jpg: ")), qPrintable(save.failures[0]));
        QCOMPARE(m_fakes->folders.calls, 1);
        QCOMPARE(filesIn(out.path()).size(), 1);
        QVERIFY(filesIn(out.path()).first().startsWith(QStringLiteral("good_")));
    }

    void everySourceThatCannotBeStampedIsMarkedWithItsReason()
    {
        HomePageState state(m_fakes->services());
        const QString good = photo(QStringLiteral("good.jpg"), QSize(200, 150), "JPG");
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray jpeg = whole.readAll();
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::WriteOnly));
        // The first third of a real JPEG: it starts like a photo but ends too early. This is a
        // different failure from the text file, which is no photo from its first byte.
        cutFile.write(jpeg.left(jpeg.size() / 3));
        // Closed before the pick reads the file; until then part of the bytes may still wait in
        // the buffer.
        cutFile.close();
        pick(state, m_fakes->picker, { good, brokenFile(QStringLiteral("text.jpg")), cut });
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        m_fakes->folders.answer = { out.path(), QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 1);
        QCOMPARE(save.failures.size(), 2);

        // The rows follow the order of the pick: 0 is the good photo, 1 the text file and 2 the
        // cut one.
        const ImageListModel &images = *state.images();
        const auto reason
            = [&images](int row) { return images.data(images.index(row), ImageListModel::ErrorRole).toString(); };
        QVERIFY(reason(0).isEmpty());
        QVERIFY2(reason(1).contains(QStringLiteral("text.jpg")), qPrintable(reason(1)));
        QVERIFY2(reason(2).contains(QStringLiteral("cut.jpg")), qPrintable(reason(2)));
        QCOMPARE(filesIn(out.path()).size(), 1);
    }

    void progressCountsThePhotosAsTheyAreStored_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<QStringList>("counts");
        // The count starts at zero, so three photos give four signals.
        QTest::newRow("three") << 3 << QStringList { "0/3", "1/3", "2/3", "3/3" };
        QTest::newRow("one") << 1 << QStringList { "0/1", "1/1" };
    }
    void progressCountsThePhotosAsTheyAreStored()
    {
        QFETCH(int, photos);
        QFETCH(QStringList, counts);
        HomePageState state(m_fakes->services());
        QStringList paths;
        for (int i = 0; i < photos; ++i)
            paths << photo(QStringLiteral("count%1.png").arg(i));
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        m_fakes->folders.answer = { out.path(), QString() };
        QStringList seen;
        QList<int> order; // 0: started, 1: progress, 2: ended
        // All three connections write to one list, which shows the order across different signals.
        // Separate spies would give only the counts of each.
        const auto progress
            = connect(&state.jobs(), &WatermarkJobs::progress, this, [&seen, &order](int done, int total) {
                  seen << QStringLiteral("%1/%2").arg(done).arg(total);
                  order << 1;
              });
        const auto started = connect(&state.jobs(), &WatermarkJobs::started, this, [&order] { order << 0; });
        const auto ended = connect(&state.jobs(), &WatermarkJobs::saveEnded, this, [&order] { order << 2; });
        const SaveOutcome save = runSave(state);
        // The lambdas refer to locals that are destroyed before "state" is, as it was declared
        // earlier. They are disconnected so that a late signal cannot reach them.
        disconnect(progress);
        disconnect(started);
        disconnect(ended);
        QCOMPARE(seen, counts);
        // The overlay comes up before the first count and the summary follows the last.
        QCOMPARE(order.first(), 0);
        QCOMPARE(order.count(0), 1);
        QCOMPARE(order.last(), 2);
        QCOMPARE(order.count(2), 1);
        QCOMPARE(save.saved, photos);
        QCOMPARE(save.total, photos);
        QVERIFY(save.failures.isEmpty());
    }

    // Closing the folder chooser is not a failure: the overlay goes without a message.
    void cancelledFolderPickerWritesNothingAndShowsNoFailure()
    {
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, { photo(QStringLiteral("c.png")) });
        state.textField()->didChange(QStringLiteral("COPY"));
        // No folder and no error text: the answer of a chooser the user closed.
        m_fakes->folders.answer = { std::nullopt, QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(m_fakes->folders.calls, 1);
        // The end is told by saveCancelled in place of the summary, so the two counts are 1 and 0.
        QCOMPARE(save.cancelled, 1);
        QCOMPARE(save.ended, 0);
        QVERIFY(m_reported.isEmpty());
    }

    // The chooser opens as the save starts; the photos are stamped behind it, and stored,
    // in list order and as the command line would write them, once the folder is known.
    void theFolderChooserOpensAtOnceAndTheResultsWaitForIt()
    {
        HomePageState state(m_fakes->services());
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths << photo(QStringLiteral("w%1.png").arg(i), QSize(300 + 40 * i, 200));
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        // The fake now takes the request without answering it, until answerNow() is called.
        m_fakes->folders.holdOpen = true;
        QSignalSpy done(&state.jobs(), &WatermarkJobs::saveFinished);
        QSignalSpy ended(&state.jobs(), &WatermarkJobs::saveEnded);
        state.save();
        // Checked right after save(), with no event loop in between: the chooser does not wait for
        // the stamping.
        QCOMPARE(m_fakes->folders.calls, 1);
        // Long enough for every photo to be stamped: none may be stored, or the save end,
        // before the folder is known.
        QTest::qWait(400);
        QCOMPARE(done.count(), 0);
        m_fakes->folders.answerNow({ out.path(), QString() });
        // With the results ready, the save may end inside answerNow(), so the count is looked at
        // before waiting.
        QVERIFY(done.count() == 1 || done.wait(20000));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.last().at(0).toInt(), 3);

        StampStyle style;
        style.text = QStringLiteral("COPY");
        style.color = kDefaultColor;
        style.opacity = 1.0;
        const QStringList written = filesIn(out.path());
        QCOMPARE(written.size(), 3);
        // Each stored file is compared byte for byte with what addWatermarkV2() makes of the same
        // source and style. The settings above have to match those of the form for this to hold:
        // the text "COPY", the default colour and full opacity.
        for (int i = 0; i < 3; ++i) {
            WatermarkParams params;
            // Assigns the style part of the parameters in one go; the bytes and the name are
            // filled in separately.
            static_cast<StampStyle &>(params) = style;
            params.bytes = contentOf(paths[i]);
            params.name = QFileInfo(paths[i]).fileName();
            // The names sort as w0, w1, w2, which is the order of the list, so position i in the
            // folder belongs to photo i.
            QVERIFY(written[i].startsWith(QStringLiteral("w%1_").arg(i)));
            QCOMPARE(contentOf(QDir(out.path()).filePath(written[i])), addWatermarkV2(params)->bytes);
        }
    }

    // Closing the chooser stops the stamping behind it; so does the screen going away
    // while it is open. Neither leaves work running, and a later save is whole.
    void closingTheChooserStopsTheStamping()
    {
        // Six photos of some size, so that there is stamping to stop when the chooser goes away.
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << photo(QStringLiteral("s%1.png").arg(i), QSize(1200, 900));
        {
            // This state is destroyed at the closing brace with its chooser still open. Its end
            // has to stop the work, as no answer will come for it.
            HomePageState going(m_fakes->services());
            pick(going, m_fakes->picker, paths);
            going.textField()->didChange(QStringLiteral("COPY"));
            m_fakes->folders.holdOpen = true;
            going.save();
        }
        // The pool must fall idle by itself. Threads still busy here would be working for a screen
        // that no longer exists, and would blur the same check further down.
        QTRY_COMPARE_WITH_TIMEOUT(workPool().activeThreadCount(), 0, 20000);

        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QSignalSpy done(&state.jobs(), &WatermarkJobs::saveFinished);
        QSignalSpy cancelled(&state.jobs(), &WatermarkJobs::saveCancelled);
        QSignalSpy ended(&state.jobs(), &WatermarkJobs::saveEnded);
        // holdOpen is still set from the block above, so this chooser stays open too until the
        // answer in the next line.
        state.save();
        m_fakes->folders.answerNow({ std::nullopt, QString() });
        // Both signals come within answerNow(): the screen is free at once, while the threads may
        // take a moment longer to stop.
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(done.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(workPool().activeThreadCount(), 0, 20000);
        // Looked at after the pool is idle, when a summary sent by the last worker would have had
        // its chance.
        QCOMPARE(ended.count(), 0);

        QTemporaryDir out;
        m_fakes->folders.holdOpen = false;
        m_fakes->folders.answer = { out.path(), QString() };
        // A save after a cancelled one starts from nothing: all six photos are stored, and the
        // count of cancelled saves stays at one.
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 6);
        QCOMPARE(filesIn(out.path()).size(), 6);
        QCOMPARE(cancelled.count(), 1);
    }

    // The overlay's Cancel stops whatever is under way, whenever it comes: the save ends at
    // once, without a summary, a folder chosen later writes nothing, and the work stops;
    // a preview cancelled before its gallery opened never opens it.
    void cancelFromTheOverlayStopsTheJob_data()
    {
        // The text selects the moment of the cancel: with the chooser open, with the folder
        // already answered, or during a preview.
        QTest::addColumn<QString>("job");
        QTest::newRow("save, chooser open") << QStringLiteral("chooser open");
        QTest::newRow("save, folder chosen") << QStringLiteral("folder chosen");
        QTest::newRow("preview") << QStringLiteral("preview");
    }

    void cancelFromTheOverlayStopsTheJob()
    {
        QFETCH(QString, job);
        HomePageState state(m_fakes->services());
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << photo(QStringLiteral("c%1.png").arg(i), QSize(1600, 1200));
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        // Only the first row keeps the chooser waiting. In the second the fake answers with the
        // folder set below, so the cancel meets a save that knows where to write.
        m_fakes->folders.holdOpen = job == QStringLiteral("chooser open");
        m_fakes->folders.answer = { out.path(), QString() };
        QSignalSpy cancelled(&state.jobs(), &WatermarkJobs::cancelled);
        QSignalSpy saveDone(&state.jobs(), &WatermarkJobs::saveFinished);
        QSignalSpy ended(&state.jobs(), &WatermarkJobs::saveEnded);
        QSignalSpy previewDone(&state.jobs(), &WatermarkJobs::previewFinished);
        QSignalSpy ready(&state.jobs(), &WatermarkJobs::previewReady);
        if (job == QStringLiteral("preview"))
            state.preview();
        else
            state.save();
        // Called straight after the start, before the event loop has run again, and the signal has
        // to come within the call.
        state.jobs().cancel();
        QCOMPARE(cancelled.count(), 1);
        // A save reports its end inside cancel(). A preview may do so later, so its finished
        // signal is waited for.
        if (job == QStringLiteral("preview")) {
            QVERIFY(previewDone.count() == 1 || previewDone.wait(20000));
            QCOMPARE(ready.count(), 0);
        } else {
            QCOMPARE(saveDone.count(), 1);
        }
        // The late answer of a chooser whose save is already over. It must be dropped: the folder
        // is checked to be empty below.
        if (job == QStringLiteral("chooser open"))
            m_fakes->folders.answerNow({ out.path(), QString() });
        QTRY_COMPARE_WITH_TIMEOUT(workPool().activeThreadCount(), 0, 20000);
        QTest::qWait(50); // anything still queued to the GUI thread
        QCOMPARE(ended.count(), 0);
        // Still one end for a save. The late folder and the stopping workers have not added
        // another.
        QCOMPARE(saveDone.count(), job == QStringLiteral("preview") ? 0 : 1);
        QCOMPARE(cancelled.count(), 1);
        // With the folder unknown at the cancel, nothing can have been stored. With the folder
        // known, some photos may have been written before the stop, so the check asks for fewer
        // than six and not for none.
        if (job == QStringLiteral("chooser open"))
            QVERIFY(filesIn(out.path()).isEmpty());
        else if (job == QStringLiteral("folder chosen"))
            QVERIFY(filesIn(out.path()).size() < paths.size());
        state.jobs().cancel(); // nothing left to stop
        QCOMPARE(cancelled.count(), 1);
    }

    // A write that fails costs only its own photo: the later ones are still stored, and the
    // message counts both kinds instead of calling the whole save a failure.
    void aFailedWriteKeepsStoringAndGivesTheMixedCount()
    {
        HomePageState state(m_fakes->services());
        // A name no file system takes, as a platform's picker may still give it (a display
        // name with a NUL): the writer refuses to store it.
        const QString refused = QStringLiteral("bad") + QChar(u'\0') + QStringLiteral("name.png");
        m_fakes->picker.answer = {};
        const QStringList names { QStringLiteral("a.png"), refused, QStringLiteral("b.png"), QStringLiteral("c.png") };
        // The files on disk have plain names, w0.png to w3.png, and the odd name is given only as
        // the display name. Reading therefore succeeds for all four, and the failure comes when
        // the result is to be stored under its name.
        for (int i = 0; i < names.size(); ++i)
            m_fakes->picker.answer.files << PickedFile { photo(QStringLiteral("w%1.png").arg(i)), names[i] };
        QSignalSpy picked(&state.jobs(), &WatermarkJobs::pickFinished);
        state.pickImages();
        QVERIFY(picked.count() == 1 || picked.wait(10000));
        QCOMPARE(state.images()->count(), 4);
        QTemporaryDir out;
        state.textField()->didChange(QStringLiteral("COPY"));
        m_fakes->folders.answer = { out.path(), QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 3);
        // The refused photo is second of four. The two after it are stored as well, which makes
        // three.
        QCOMPARE(save.total, 4);
        QCOMPARE(save.failures.size(), 1);
        // The message opens with the name of the result, in which the stem is followed by an
        // underscore.
        QVERIFY2(save.failures[0].startsWith(QStringLiteral("bad") + QChar(u'\0') + QStringLiteral("name_")),
            qPrintable(save.failures[0]));
        QStringList written = filesIn(out.path());
        written.sort();
        QCOMPARE(written.size(), 3);
        QVERIFY2(written[0].startsWith(QStringLiteral("a_")), qPrintable(written[0]));
        QVERIFY2(written[1].startsWith(QStringLiteral("b_")), qPrintable(written[1]));
        QVERIFY2(written[2].startsWith(QStringLiteral("c_")), qPrintable(written[2]));
    }

    void everyWriteFailingIsAFailure()
    {
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, { photo(QStringLiteral("a.png")), photo(QStringLiteral("b.png")) });
        QTemporaryDir parent;
        // The chosen folder is gone by the time the photos are stored (an unplugged phone).
        const QString gone = QDir(parent.path()).filePath(QStringLiteral("unplugged"));
        state.textField()->didChange(QStringLiteral("COPY"));
        m_fakes->folders.answer = { gone, QString() };
        // The save still ends with a summary, of none stored out of two, and not as a cancelled
        // one.
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 0);
        QCOMPARE(save.total, 2);
        QCOMPARE(save.failures.size(), 2);
        // The writer must not make the missing folder anew; the photos would land in a place the
        // user did not choose.
        QVERIFY(!QFileInfo::exists(gone));
    }

    void sameNamedResultsBothLandOnDisk()
    {
        HomePageState state(m_fakes->services());
        const QString a = photo(QStringLiteral("passport.png"));
        // One file picked twice gives two results with the same stem. Their names carry the time
        // to the second, so they would be equal when both are made within one second, and the
        // second must not replace the first.
        pick(state, m_fakes->picker, { a, a });
        QTemporaryDir out;
        // A file of the same name is already there and must survive too.
        QFile existing(QDir(out.path()).filePath(QStringLiteral("keep.txt")));
        existing.open(QIODevice::WriteOnly);
        existing.write("keep");
        existing.close();
        state.textField()->didChange(QStringLiteral("COPY"));
        m_fakes->folders.answer = { out.path(), QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 2);
        QCOMPARE(save.total, 2);
        QStringList written = filesIn(out.path());
        // Taken out of the list before the count, which leaves the two new files.
        written.removeAll(QStringLiteral("keep.txt"));
        QCOMPARE(written.size(), 2);
        for (const QString &name : written) {
            QVERIFY2(name.startsWith(QStringLiteral("passport_")) && name.endsWith(QStringLiteral(".png")),
                qPrintable(name));
            // Each file is decoded again, so one cut off or overwritten by the other would not
            // pass.
            QImage image(QDir(out.path()).filePath(name));
            QCOMPARE(image.size(), QSize(120, 80));
        }
    }

    // PNG keeps today's names, the source's extension included; JPEG is always ".jpg".
    void saveFormatDecidesNameAndContent_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("sourceFormat");
        QTest::addColumn<OutputFormat::Kind>("saveFormat");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("content");
        const auto png = OutputFormat::Kind::Png;
        const auto jpeg = OutputFormat::Kind::Jpeg;
        QTest::newRow("png from png") << "id.png" << QByteArray("PNG") << png << ".png" << QByteArray("png");
        // The name keeps ".jpg" although the content is PNG. The content check below therefore
        // cannot go by the extension.
        QTest::newRow("png from jpg") << "id.jpg" << QByteArray("JPG") << png << ".jpg" << QByteArray("png");
        // This row needs Qt's WebP image plugin, both to write the source and to read it.
        QTest::newRow("png from webp") << "id.webp" << QByteArray("WEBP") << png << ".webp" << QByteArray("png");
        QTest::newRow("jpeg from png") << "id.png" << QByteArray("PNG") << jpeg << ".jpg" << QByteArray("jpeg");
        // The source's own spelling is not kept for JPEG: ".JPEG" becomes ".jpg".
        QTest::newRow("jpeg from JPEG") << "id.JPEG" << QByteArray("JPG") << jpeg << ".jpg" << QByteArray("jpeg");
        // Only the part after the last dot is the extension, so the stem "id.v2" stays whole in
        // the name.
        QTest::newRow("jpeg from a dotted name")
            << "id.v2.bmp" << QByteArray("BMP") << jpeg << ".jpg" << QByteArray("jpeg");
    }
    void saveFormatDecidesNameAndContent()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, sourceFormat);
        QFETCH(OutputFormat::Kind, saveFormat);
        QFETCH(QString, extension);
        QFETCH(QByteArray, content);
        m_fakes->format.kind = saveFormat;
        HomePageState state(m_fakes->services());
        pick(state, m_fakes->picker, { photo(source, QSize(90, 70), sourceFormat.constData()) });
        QTemporaryDir out;
        state.textField()->didChange(QStringLiteral("COPY"));
        m_fakes->folders.answer = { out.path(), QString() };
        const SaveOutcome save = runSave(state);
        QCOMPARE(save.saved, 1);
        QCOMPARE(save.total, 1);

        const QStringList written = filesIn(out.path());
        QCOMPARE(written.size(), 1);
        // Cut at the last dot: "id.v2.bmp" gives "id.v2".
        const QString stem = source.left(source.lastIndexOf(QLatin1Char('.')));
        // The whole name has to be stem, underscore, date, underscore, time and extension, with
        // nothing before or after. The stem and the extension are escaped, as a dot in them would
        // otherwise match any character.
        const QRegularExpression expected(QRegularExpression::anchoredPattern(QRegularExpression::escape(stem)
            + QStringLiteral("_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d") + QRegularExpression::escape(extension)));
        QVERIFY2(expected.match(written.first()).hasMatch(), qPrintable(written.first()));
        QImageReader reader(QDir(out.path()).filePath(written.first()));
        // Without this the reader would start from the extension, which is misleading for PNG
        // content stored as ".jpg". It has to be set before the format is asked for.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), content);
        // A long edge is not set here, so the picture keeps the size of its source.
        QCOMPARE(reader.size(), QSize(90, 70));
    }

    // A PDF save stores one document of every photo that could be stamped, in list order,
    // named after the first, once the folder is known; a photo that cannot be stamped is
    // left out and counted. The overlay counts the photos as their pages are made.
    void pdfSaveStoresOneDocumentOfThePhotos_data()
    {
        QTest::addColumn<bool>("withBrokenPhoto");
        QTest::newRow("every photo") << false;
        QTest::newRow("one photo broken") << true;
    }
    void pdfSaveStoresOneDocumentOfThePhotos()
    {
        QFETCH(bool, withBrokenPhoto);
        m_fakes->format.kind = OutputFormat::Kind::Pdf;
        m_fakes->format.longEdge = kEmailLongEdge;
        // The paper size depends on the environment of the process, so the values are kept and put
        // back by the guard below. The guard also runs when a failed check leaves the function
        // early.
        const QByteArray savedAll = qgetenv("LC_ALL");
        const QByteArray savedPaper = qgetenv("LC_PAPER");
        const auto restore = qScopeGuard([&] {
            qputenv("LC_ALL", savedAll);
            qputenv("LC_PAPER", savedPaper);
        });
        // LC_ALL overrides all the other LC_ variables. While it is set, LC_PAPER would have no
        // effect.
        qunsetenv("LC_ALL");
        qputenv("LC_PAPER", "it_IT.UTF-8");
        HomePageState state(m_fakes->services());
        // One wide and one tall photo, so that the turning of each page can be seen in the page
        // sizes.
        QStringList paths { photo(QStringLiteral("front.png"), QSize(2400, 1500)),
            photo(QStringLiteral("back.jpg"), QSize(1500, 2400), "JPG") };
        // Placed between the two good photos: leaving it out must close the gap without changing
        // the order of the pages.
        if (withBrokenPhoto)
            paths.insert(1, brokenFile(QStringLiteral("cut.jpg")));
        pick(state, m_fakes->picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        m_fakes->folders.holdOpen = true;
        QSignalSpy ended(&state.jobs(), &WatermarkJobs::saveEnded);
        QSignalSpy done(&state.jobs(), &WatermarkJobs::saveFinished);
        QSignalSpy progress(&state.jobs(), &WatermarkJobs::progress);
        state.save();
        // Every photo is counted as its page is made, while the folder is still asked for.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() == int(paths.size()), 20000);
        // The pages are made, but nothing may be on disk while the folder is unknown.
        QCOMPARE(filesIn(out.path()), QStringList());
        m_fakes->folders.answerNow({ out.path(), QString() });
        QVERIFY(done.count() == 1 || done.wait(20000));
        QCOMPARE(ended.count(), 1);
        // The summary counts photos and not files: two stored, though they share one document.
        QCOMPARE(ended.last().at(0).toInt(), 2);
        QCOMPARE(ended.last().at(1).toInt(), int(paths.size()));
        QCOMPARE(ended.last().at(2).toStringList().size(), withBrokenPhoto ? 1 : 0);
        // The last argument of the summary is expected to be true for this save, in which the
        // photos went into one document.
        QCOMPARE(ended.last().at(3).toBool(), true);

        const QStringList written = filesIn(out.path());
        QCOMPARE(written.size(), 1);
        QVERIFY2(
            written.first().startsWith(QStringLiteral("front_")) && written.first().endsWith(QStringLiteral(".pdf")),
            qPrintable(written.first()));
        // The paper is the country's (A4 in Italy), not the one of the screen's language
        // (English here); each page is turned to its photo.
        const QList<QSizeF> pages = pdfPageSizes(contentOf(QDir(out.path()).filePath(written.first())));
        QCOMPARE(pages.size(), 2);
        // A4 is 210 by 297 mm, about 595 by 842 points at 72 to the inch. The wide first photo
        // gets the page lying down, the tall second one upright; toSize() rounds off the
        // fractions.
        QCOMPARE(pages[0].toSize(), QSize(842, 595));
        QCOMPARE(pages[1].toSize(), QSize(595, 842));
    }

    void albumRefusingOneOfFourGivesTheMixedCount()
    {
        // On a phone the results go to the photo album, and no folder is asked for.
        m_fakes->phone = true;
        HomePageState state(m_fakes->services());
        const QString a = photo(QStringLiteral("m.png"));
        pick(state, m_fakes->picker, { a, a, a, a });
        // The answers are used in the order of the photos, so the second one is refused. The list
        // has three answers for four photos; the fourth is expected to count as stored, which
        // makes 3 of 4.
        m_fakes->album.answers = { QVariantMap { { "isSuccess", true } }, QVariantMap { { "isSuccess", false } },
            QVariantMap { { "isSuccess", true } } };
        state.textField()->didChange(QStringLiteral("COPY"));
        const SaveOutcome save = runSave(state);
        QCOMPARE(m_fakes->folders.calls, 0); // phones have no folder to pick
        // The refusal does not stop the save: the album was offered all four.
        QCOMPARE(m_fakes->album.savedNames.size(), 4);
        QCOMPARE(save.saved, 3);
        QCOMPARE(save.total, 4);
        // The failure is told under the name that was offered to the album, the second of the
        // saved names.
        QCOMPARE(save.failures,
            QStringList { m_fakes->album.savedNames[1] + QStringLiteral(": the photo album did not take it") });
    }

    void onlyAMapWithIsSuccessTrueCountsAsStored_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("true") << QVariant(QVariantMap { { "isSuccess", true } }) << true;
        QTest::newRow("false") << QVariant(QVariantMap { { "isSuccess", false } }) << false;
        // QVariant would turn this text into true if it were simply converted, so the type of the
        // entry has to be looked at too.
        QTest::newRow("text true") << QVariant(QVariantMap { { "isSuccess", "true" } }) << false;
        QTest::newRow("no entry") << QVariant(QVariantMap { { "filePath", "/x" } }) << false;
        // A bare true is not enough: the answer must be a map with the entry in it.
        QTest::newRow("not a map") << QVariant(true) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void onlyAMapWithIsSuccessTrueCountsAsStored()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, stored);
        m_fakes->phone = true;
        m_fakes->album.answers = { answer };
        // Called directly, without a page or a job around it. The folder is left out, as a phone
        // has none to give.
        QCOMPARE(saveToDevice(m_fakes->services(),
                     ReturnWrapper { QByteArray("png"), QStringLiteral("x.png"), QSize(1, 1) }, std::nullopt),
            stored);
    }

    void desktopWithoutAFolderStoresNothing()
    {
        // The fakes are fresh and "phone" is not set, so this is the desktop path. Without a
        // folder there is no place to write, and the answer is false instead of a file somewhere
        // else.
        QVERIFY(!saveToDevice(m_fakes->services(),
            ReturnWrapper { QByteArray("png"), QStringLiteral("x.png"), QSize(1, 1) }, std::nullopt));
    }
};

QTEST_MAIN(TestWatermarkJobs)
#include "tst_watermark_jobs.moc"
