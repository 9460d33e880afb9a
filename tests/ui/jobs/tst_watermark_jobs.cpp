// SPDX-License-Identifier: MIT
#include "core/constants/platform_family.h"
#include "core/i18n/locale_settings.h"
#include "core/runtime/app_config.h"
#include "core/runtime/error_reporting.h"
#include "core/settings/theme_storage.h"
#include "fakes.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/home_page_state.h"
#include "ui/home/watermark_jobs.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The preview, save and pick jobs against fake platform services; no window is needed,
// the jobs talk to the navigator, the overlay and the services only.
class TestWatermarkJobs : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    FakeImagePicker *m_picker = nullptr;
    FakeFolderPicker *m_folders = nullptr;
    FakeAlbumSaver *m_album = nullptr;
    FakePermissionChecker *m_permissions = nullptr;
    FakeAppSettingsOpener *m_settingsOpener = nullptr;
    QList<ErrorDetails> m_reported;

    QString photo(const QString &name, QSize size = QSize(120, 80), const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = m_dir.filePath(name);
        image.save(path, format);
        return path;
    }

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
        picker.answer = {};
        for (const QString &path : paths)
            picker.answer.files << PickedFile { path, QFileInfo(path).fileName() };
        QSignalSpy done(&state.jobs(), &WatermarkJobs::pickFinished);
        state.pickImages();
        QVERIFY(done.count() == 1 || done.wait(10000));
    }

    static void runSave(HomePageState &state)
    {
        QSignalSpy done(&state.jobs(), &WatermarkJobs::saveFinished);
        state.save();
        QVERIFY(done.count() == 1 || done.wait(20000));
    }

    static void runPreview(HomePageState &state)
    {
        QSignalSpy done(&state.jobs(), &WatermarkJobs::previewFinished);
        state.preview();
        QVERIFY(done.count() == 1 || done.wait(20000));
    }

    static QStringList filesIn(const QString &directory) { return QDir(directory).entryList(QDir::Files, QDir::Name); }

private slots:
    void initTestCase()
    {
        AppConfig::create(Flavor::free);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        installPlatformErrorHook();
        setErrorReportObserverForTesting([this](const ErrorDetails &details) { m_reported << details; });
        ThemeStorage::open(QStringLiteral("Quillmar"), m_settingsDir.path());
        SettingsController::registerLazily();
    }

    void cleanupTestCase() { ThemeStorage::closeForTesting(); }

    void init()
    {
        setOsOverride(PlatformOs::Linux);
        auto picker = std::make_unique<FakeImagePicker>();
        m_picker = picker.get();
        PlatformServices::setImagePicker(std::move(picker));
        auto folders = std::make_unique<FakeFolderPicker>();
        m_folders = folders.get();
        PlatformServices::setFolderPicker(std::move(folders));
        auto album = std::make_unique<FakeAlbumSaver>();
        m_album = album.get();
        PlatformServices::setAlbumSaver(std::move(album));
        auto permissions = std::make_unique<FakePermissionChecker>();
        m_permissions = permissions.get();
        PlatformServices::setPermissionChecker(std::move(permissions));
        auto opener = std::make_unique<FakeAppSettingsOpener>();
        m_settingsOpener = opener.get();
        PlatformServices::setAppSettingsOpener(std::move(opener));
        LoadingOverlay::instance().dismiss();
        while (NavigatorUtil::pop()) { }
        m_reported.clear();
        SettingsController::instance().switchSaveFormat(SaveFormat::Png);
    }

    void pickAsksForTheRoomLeftAndKeepsDuplicates()
    {
        HomePageState state;
        const QString a = photo(QStringLiteral("a.png"));
        pick(state, *m_picker, { a, a });
        QCOMPARE(m_picker->askedLimits, QList<int> { 9 });
        QCOMPARE(state.images()->count(), 2);
        const QList<FileWrapper> images = state.images()->images();
        const FileWrapper &first = images[0];
        const FileWrapper &second = images[1];
        QCOMPARE(first.path, second.path);
        QCOMPARE(first.name, QStringLiteral("a.png"));
        QCOMPARE(first.bytes, second.bytes);
        QVERIFY(!first.bytes.isEmpty());

        pick(state, *m_picker, { a });
        QCOMPARE(m_picker->askedLimits.last(), 7);
    }

    void cancelledPickChangesNothing()
    {
        HomePageState state;
        pick(state, *m_picker, {});
        QCOMPARE(state.images()->count(), 0);
        QVERIFY(m_reported.isEmpty());
    }

    void aReadFailureAppendsNothingAndReachesTheErrorHook()
    {
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("ok.png")), m_dir.filePath(QStringLiteral("missing.png")) });
        QCOMPARE(state.images()->count(), 0);
        QTRY_COMPARE(m_reported.size(), 1);
        QVERIFY(m_reported[0].error.contains(QStringLiteral("missing.png")));
    }

    void droppedFilesFillOnlyTheRoomLeft()
    {
        HomePageState state;
        const QString a = photo(QStringLiteral("drop.png"));
        QList<QUrl> urls;
        for (int i = 0; i < 12; ++i)
            urls << QUrl::fromLocalFile(a);
        QSignalSpy done(&state.jobs(), &WatermarkJobs::pickFinished);
        state.addDroppedFiles(urls);
        QVERIFY(done.wait(10000));
        QCOMPARE(state.images()->count(), 9);
        QVERIFY(!state.canAdd());
    }

    void missingPermissionShowsTheDialogAndPicksOrSavesNothing_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<QString>("title");
        QTest::newRow("photos") << int(Permissions::photos) << QStringLiteral("Allow access to your album");
        QTest::newRow("storage") << int(Permissions::storage) << QStringLiteral("Allow access to your storage");
    }
    void missingPermissionShowsTheDialogAndPicksOrSavesNothing()
    {
        QFETCH(int, permission);
        QFETCH(QString, title);
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("p.png")) });
        m_permissions->answer = static_cast<Permissions>(permission);
        m_picker->askedLimits.clear();

        state.pickImages();
        QVERIFY(m_picker->askedLimits.isEmpty());
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("customDialog"));
        QCOMPARE(AppNavigator::key()
                     .data(AppNavigator::key().index(0), AppNavigator::PropertiesRole)
                     .toMap()
                     .value("title")
                     .toString(),
            title);
        NavigatorUtil::pop();

        state.textField()->didChange(QStringLiteral("ID copy"));
        runSave(state);
        QCOMPARE(m_folders->calls, 0);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        // "Turn On" closes the dialog and opens the app's settings page.
        AppNavigator::key().invoke(
            AppNavigator::key().data(AppNavigator::key().index(0), AppNavigator::RouteIdRole).toInt(),
            RouteAction::Confirm);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(m_settingsOpener->opened, 1);
    }

    void invalidFormStartsNoJob()
    {
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("v.png")) });
        QSignalSpy focus(&state, &HomePageState::textFocusRequested);
        state.textField()->didChange(QStringLiteral("   "));
        runSave(state);
        runPreview(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(m_folders->calls, 0);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state.textField()->errorText(), QStringLiteral("Please enter text."));
        QCOMPARE(focus.count(), 2);
    }

    void previewOpensTheGalleryWithOnePagePerImageInOrder()
    {
        HomePageState state;
        pick(state, *m_picker,
            { photo(QStringLiteral("p1.png"), QSize(60, 40)), photo(QStringLiteral("p2.jpg"), QSize(40, 60), "JPG"),
                photo(QStringLiteral("p3.png"), QSize(50, 50)) });
        state.textField()->didChange(QStringLiteral("COPY"));
        runPreview(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        const QVariantMap properties
            = AppNavigator::key().data(AppNavigator::key().index(0), AppNavigator::PropertiesRole).toMap();
        const QVariantList sources = properties.value(QStringLiteral("sources")).toList();
        QCOMPARE(sources.size(), 3);
        QCOMPARE(properties.value(QStringLiteral("initialPage")).toInt(), 0);
        // The pages are the stamped images at their sources' sizes, in list order.
        StampedImageProvider provider;
        const QList<QSize> expected { QSize(60, 40), QSize(40, 60), QSize(50, 50) };
        for (int page = 0; page < 3; ++page) {
            const QUrl url = sources[page].toUrl();
            QCOMPARE(url.scheme(), QStringLiteral("image"));
            QSize size;
            provider.requestImage(url.path().mid(1), &size, QSize());
            QCOMPARE(size, expected[page]);
        }
    }

    void undecodableSourceFailsBothJobsQuietly()
    {
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("good.png")), brokenFile(QStringLiteral("bad.jpg")) });
        state.textField()->didChange(QStringLiteral("COPY"));
        runPreview(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));

        QTemporaryDir out;
        m_folders->answer = { out.path(), QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Error);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Failed to save image(s)"));
        QVERIFY(filesIn(out.path()).isEmpty());
    }

    void everySourceThatCannotBeStampedIsMarkedWithItsReason()
    {
        HomePageState state;
        const QString good = photo(QStringLiteral("good.jpg"), QSize(200, 150), "JPG");
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray jpeg = whole.readAll();
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::WriteOnly));
        cutFile.write(jpeg.left(jpeg.size() / 3));
        cutFile.close();
        pick(state, *m_picker, { good, brokenFile(QStringLiteral("text.jpg")), cut });
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        m_folders->answer = { out.path(), QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Failed to save image(s)"));

        const ImageListModel &images = *state.images();
        const auto reason
            = [&images](int row) { return images.data(images.index(row), ImageListModel::ErrorRole).toString(); };
        QVERIFY(reason(0).isEmpty());
        QVERIFY2(reason(1).contains(QStringLiteral("text.jpg")), qPrintable(reason(1)));
        QVERIFY2(reason(2).contains(QStringLiteral("cut.jpg")), qPrintable(reason(2)));
        QVERIFY(filesIn(out.path()).isEmpty());
    }

    void overlayCountsThePhotosWhileStampingAndWhileStoring_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("three") << 3
                               << QStringList { "0 / 3", "1 / 3", "2 / 3", "3 / 3", "0 / 3", "1 / 3", "2 / 3",
                                      "3 / 3" };
        QTest::newRow("one shows no count") << 1 << QStringList {};
    }
    void overlayCountsThePhotosWhileStampingAndWhileStoring()
    {
        QFETCH(int, photos);
        QFETCH(QStringList, counts);
        HomePageState state;
        QStringList paths;
        for (int i = 0; i < photos; ++i)
            paths << photo(QStringLiteral("count%1.png").arg(i));
        pick(state, *m_picker, paths);
        state.textField()->didChange(QStringLiteral("COPY"));
        QTemporaryDir out;
        m_folders->answer = { out.path(), QString() };
        QStringList seen;
        const auto connection = connect(&LoadingOverlay::instance(), &LoadingOverlay::changed, this, [&seen] {
            const QString progress = LoadingOverlay::instance().progress();
            if (!progress.isEmpty() && (seen.isEmpty() || seen.last() != progress))
                seen << progress;
        });
        runSave(state);
        disconnect(connection);
        QCOMPARE(seen, counts);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Saved successfully"));
        QCOMPARE(LoadingOverlay::instance().progress(), QString());
    }

    // Closing the folder chooser is not a failure: the overlay goes without a message.
    void cancelledFolderPickerWritesNothingAndShowsNoFailure()
    {
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("c.png")) });
        state.textField()->didChange(QStringLiteral("COPY"));
        m_folders->answer = { std::nullopt, QString() };
        QList<LoadingOverlay::State> states;
        const auto connection = connect(&LoadingOverlay::instance(), &LoadingOverlay::changed, this,
            [&states] { states << LoadingOverlay::instance().state(); });
        runSave(state);
        disconnect(connection);
        QCOMPARE(m_folders->calls, 1);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(LoadingOverlay::instance().message(), QString());
        QVERIFY(!states.contains(LoadingOverlay::Error));
        QVERIFY(m_reported.isEmpty());
    }

    // A write that fails costs only its own photo: the later ones are still stored, and the
    // message counts both kinds instead of calling the whole save a failure.
    void aFailedWriteKeepsStoringAndGivesTheMixedCount()
    {
        HomePageState state;
        // A legal name on Linux that the writer refuses to store, as it would not be one
        // name on every file system the folder may be shared with.
        const QString refused = QStringLiteral("back\\slash.png");
        pick(state, *m_picker,
            { photo(QStringLiteral("a.png")), photo(refused), photo(QStringLiteral("b.png")),
                photo(QStringLiteral("c.png")) });
        QCOMPARE(state.images()->count(), 4);
        QTemporaryDir out;
        state.textField()->didChange(QStringLiteral("COPY"));
        m_folders->answer = { out.path(), QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Info);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("3 image(s) saved, 1 image(s) failed to save"));
        QStringList written = filesIn(out.path());
        written.sort();
        QCOMPARE(written.size(), 3);
        QVERIFY2(written[0].startsWith(QStringLiteral("a_")), qPrintable(written[0]));
        QVERIFY2(written[1].startsWith(QStringLiteral("b_")), qPrintable(written[1]));
        QVERIFY2(written[2].startsWith(QStringLiteral("c_")), qPrintable(written[2]));
    }

    void everyWriteFailingIsAFailure()
    {
        HomePageState state;
        pick(state, *m_picker, { photo(QStringLiteral("a.png")), photo(QStringLiteral("b.png")) });
        QTemporaryDir parent;
        // The chosen folder is gone by the time the photos are stored (an unplugged phone).
        const QString gone = QDir(parent.path()).filePath(QStringLiteral("unplugged"));
        state.textField()->didChange(QStringLiteral("COPY"));
        m_folders->answer = { gone, QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Error);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Failed to save image(s)"));
        QVERIFY(!QFileInfo::exists(gone));
    }

    void sameNamedResultsBothLandOnDisk()
    {
        HomePageState state;
        const QString a = photo(QStringLiteral("passport.png"));
        pick(state, *m_picker, { a, a });
        QTemporaryDir out;
        // A file of the same name is already there and must survive too.
        QFile existing(QDir(out.path()).filePath(QStringLiteral("keep.txt")));
        existing.open(QIODevice::WriteOnly);
        existing.write("keep");
        existing.close();
        state.textField()->didChange(QStringLiteral("COPY"));
        m_folders->answer = { out.path(), QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Saved successfully"));
        QStringList written = filesIn(out.path());
        written.removeAll(QStringLiteral("keep.txt"));
        QCOMPARE(written.size(), 2);
        for (const QString &name : written) {
            QVERIFY2(name.startsWith(QStringLiteral("passport_")) && name.endsWith(QStringLiteral(".png")),
                qPrintable(name));
            QImage image(QDir(out.path()).filePath(name));
            QCOMPARE(image.size(), QSize(120, 80));
        }
    }

    // PNG keeps today's names, the source's extension included; JPEG is always ".jpg".
    void saveFormatSettingDecidesNameAndContent_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("sourceFormat");
        QTest::addColumn<int>("saveFormat");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("content");
        const int png = SaveFormat::Png;
        const int jpeg = SaveFormat::Jpeg;
        QTest::newRow("png from png") << "id.png" << QByteArray("PNG") << png << ".png" << QByteArray("png");
        QTest::newRow("png from jpg") << "id.jpg" << QByteArray("JPG") << png << ".jpg" << QByteArray("png");
        QTest::newRow("png from webp") << "id.webp" << QByteArray("WEBP") << png << ".webp" << QByteArray("png");
        QTest::newRow("jpeg from png") << "id.png" << QByteArray("PNG") << jpeg << ".jpg" << QByteArray("jpeg");
        QTest::newRow("jpeg from JPEG") << "id.JPEG" << QByteArray("JPG") << jpeg << ".jpg" << QByteArray("jpeg");
        QTest::newRow("jpeg from a dotted name")
            << "id.v2.bmp" << QByteArray("BMP") << jpeg << ".jpg" << QByteArray("jpeg");
    }
    void saveFormatSettingDecidesNameAndContent()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, sourceFormat);
        QFETCH(int, saveFormat);
        QFETCH(QString, extension);
        QFETCH(QByteArray, content);
        SettingsController::instance().switchSaveFormat(SaveFormat::Value(saveFormat));
        HomePageState state;
        pick(state, *m_picker, { photo(source, QSize(90, 70), sourceFormat.constData()) });
        QTemporaryDir out;
        state.textField()->didChange(QStringLiteral("COPY"));
        m_folders->answer = { out.path(), QString() };
        runSave(state);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Saved successfully"));

        const QStringList written = filesIn(out.path());
        QCOMPARE(written.size(), 1);
        const QString stem = source.left(source.lastIndexOf(QLatin1Char('.')));
        const QRegularExpression expected(QRegularExpression::anchoredPattern(QRegularExpression::escape(stem)
            + QStringLiteral("_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d") + QRegularExpression::escape(extension)));
        QVERIFY2(expected.match(written.first()).hasMatch(), qPrintable(written.first()));
        QImageReader reader(QDir(out.path()).filePath(written.first()));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), content);
        QCOMPARE(reader.size(), QSize(90, 70));
    }

    void albumRefusingOneOfFourGivesTheMixedCount()
    {
        setOsOverride(PlatformOs::Android);
        HomePageState state;
        const QString a = photo(QStringLiteral("m.png"));
        pick(state, *m_picker, { a, a, a, a });
        m_album->answers = { QVariantMap { { "isSuccess", true } }, QVariantMap { { "isSuccess", false } },
            QVariantMap { { "isSuccess", true } } };
        state.textField()->didChange(QStringLiteral("COPY"));
        runSave(state);
        QCOMPARE(m_folders->calls, 0); // phones have no folder to pick
        QCOMPARE(m_album->savedNames.size(), 4);
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Info);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("3 image(s) saved, 1 image(s) failed to save"));
    }

    void onlyAMapWithIsSuccessTrueCountsAsStored_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("true") << QVariant(QVariantMap { { "isSuccess", true } }) << true;
        QTest::newRow("false") << QVariant(QVariantMap { { "isSuccess", false } }) << false;
        QTest::newRow("text true") << QVariant(QVariantMap { { "isSuccess", "true" } }) << false;
        QTest::newRow("no entry") << QVariant(QVariantMap { { "filePath", "/x" } }) << false;
        QTest::newRow("not a map") << QVariant(true) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void onlyAMapWithIsSuccessTrueCountsAsStored()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, stored);
        setOsOverride(PlatformOs::IOS);
        m_album->answers = { answer };
        QCOMPARE(saveToDevice(ReturnWrapper { QByteArray("png"), QStringLiteral("x.png") }, std::nullopt), stored);
    }

    void desktopWithoutAFolderStoresNothing()
    {
        QVERIFY(!saveToDevice(ReturnWrapper { QByteArray("png"), QStringLiteral("x.png") }, std::nullopt));
    }
};

QTEST_MAIN(TestWatermarkJobs)
#include "tst_watermark_jobs.moc"
