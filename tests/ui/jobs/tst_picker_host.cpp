// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "ui/platform/picker_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

// The real system dialogs behind the picker interfaces, answered by hand.
class TestPickerHost : public QObject {
    Q_OBJECT

private:
    // Finds the dialog on screen by its object name. Hidden widgets are passed over, since a
    // closed dialog may exist for a while before it is deleted. With no match the answer is
    // nullptr, which lets QTRY_VERIFY poll until the dialog appears.
    static QFileDialog *openDialog(const QString &objectName)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible())
                return qobject_cast<QFileDialog *>(widget);
        }
        return nullptr;
    }

private slots:
    void imageDialogOffersSeveralFilesOrOneWhenOnePlaceIsLeft_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("mode");
        QTest::newRow("nine") << 9 << int(QFileDialog::ExistingFiles);
        QTest::newRow("two") << 2 << int(QFileDialog::ExistingFiles);
        // With room for one photo the dialog allows a single file. From two on it allows several,
        // and it has no way to hold the user to the exact limit.
        QTest::newRow("one") << 1 << int(QFileDialog::ExistingFile);
    }
    void imageDialogOffersSeveralFilesOrOneWhenOnePlaceIsLeft()
    {
        QFETCH(int, limit);
        QFETCH(int, mode);
        std::optional<PickOutcome> outcome;
        // The picker is a temporary and gone after this statement, while the answer comes later,
        // so the request cannot depend on that object. The callback writes to a local, which is
        // why the test waits for it before it returns.
        HostedImagePicker().pickImages(limit, [&outcome](const PickOutcome &answer) { outcome = answer; });
        QTRY_VERIFY(openDialog(QStringLiteral("imageDialog")));
        QFileDialog *dialog = openDialog(QStringLiteral("imageDialog"));
        QCOMPARE(int(dialog->fileMode()), mode);
        QCOMPARE(dialog->nameFilters(), QStringList { PickerHost::imageFilter() });
        // Closing the dialog counts as an answer: no files and no error, which sets it apart from
        // a failed pick.
        dialog->reject();
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->files.isEmpty()); // cancelled
        QVERIFY(outcome->error.isEmpty());
    }

    void chosenFilesArriveWithTheirNames()
    {
        std::optional<PickOutcome> outcome;
        HostedImagePicker().pickImages(9, [&outcome](const PickOutcome &answer) { outcome = answer; });
        // A second request while the dialog is up is refused, not lost.
        std::optional<PickOutcome> second;
        HostedImagePicker().pickImages(9, [&second](const PickOutcome &answer) { second = answer; });
        // The refusal comes before pickImages() returns, with an error text, and the first request
        // stays open for its own answer.
        QVERIFY(second && !second->error.isEmpty());
        QTRY_VERIFY(openDialog(QStringLiteral("imageDialog")));
        // Hands the paths over as the dialog would. The callback runs within this call, so the
        // checks need no waiting.
        PickerHost::instance().imagesChosen({ QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.png") });
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->files.size(), 2);
        QCOMPARE(outcome->files[1].name, QStringLiteral("b.png"));
        QCOMPARE(outcome->files[1].path, QStringLiteral("/photos/b.png"));
        // The dialog stays up after the direct hand-over. It is closed here so that the next test
        // does not find it by the same name.
        openDialog(QStringLiteral("imageDialog"))->reject();
    }

    void phonesStopAtTheLimit()
    {
        // The override holds for the whole process, so it is taken back at the end; the later
        // tests expect the real platform.
        setOsOverride(PlatformOs::Android);
        std::optional<PickOutcome> outcome;
        HostedImagePicker().pickImages(2, [&outcome](const PickOutcome &answer) { outcome = answer; });
        // Three files arrive for a limit of two, and the surplus one is cut off.
        PickerHost::instance().imagesChosen({ "/p/1.jpg", "/p/2.jpg", "/p/3.jpg" });
        QCOMPARE(outcome->files.size(), 2);
        QTRY_VERIFY(openDialog(QStringLiteral("imageDialog")));
        openDialog(QStringLiteral("imageDialog"))->reject();
        setOsOverride(std::nullopt);
    }

    void folderDialogAnswersTheFolderOrNothing()
    {
        QTemporaryDir folder;
        std::optional<FolderOutcome> outcome;
        HostedFolderPicker().pickFolder([&outcome](const FolderOutcome &answer) { outcome = answer; });
        QTRY_VERIFY(openDialog(QStringLiteral("folderDialog")));
        QFileDialog *dialog = openDialog(QStringLiteral("folderDialog"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(folder.path());
        dialog->selectFile(folder.path());
        // accept() is protected in QFileDialog. As it is a slot, it can still be called by its
        // name.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(outcome.has_value());
        // The temporary folder may be reached through a symbolic link, so both paths are resolved
        // before they are compared.
        QCOMPARE(QDir(*outcome->folder).canonicalPath(), QDir(folder.path()).canonicalPath());

        // Emptied so that the wait below sees the second answer and not the one still stored from
        // the first.
        outcome.reset();
        HostedFolderPicker().pickFolder([&outcome](const FolderOutcome &answer) { outcome = answer; });
        QTRY_VERIFY(openDialog(QStringLiteral("folderDialog")));
        openDialog(QStringLiteral("folderDialog"))->reject();
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->folder.has_value());
    }

    // A dialog that goes away without a choice (closed by the platform, deleted) still
    // answers its pick once, as a closed chooser, and the next pick opens a dialog again.
    void aDialogGoneWithoutAChoiceStillAnswers()
    {
        // Counted, because a callback that ran twice would leave the same value in "folder" and go
        // unnoticed.
        int folderAnswers = 0;
        std::optional<FolderOutcome> folder;
        HostedFolderPicker().pickFolder([&](const FolderOutcome &answer) {
            ++folderAnswers;
            folder = answer;
        });
        QTRY_VERIFY(openDialog(QStringLiteral("folderDialog")));
        // Deleted without accept or reject. The answer is given while the dialog is being
        // destroyed, so the count is right without waiting.
        delete openDialog(QStringLiteral("folderDialog"));
        QCOMPARE(folderAnswers, 1);
        QVERIFY(folder && !folder->folder && folder->error.isEmpty());

        int imageAnswers = 0;
        HostedImagePicker().pickImages(9, [&](const PickOutcome &) { ++imageAnswers; });
        QTRY_VERIFY(openDialog(QStringLiteral("imageDialog")));
        delete openDialog(QStringLiteral("imageDialog"));
        QCOMPARE(imageAnswers, 1);

        // The third request uses a callback that does not count. The last check can therefore show
        // that the first one was not called a second time.
        folder.reset();
        HostedFolderPicker().pickFolder([&](const FolderOutcome &answer) { folder = answer; });
        QTRY_VERIFY(openDialog(QStringLiteral("folderDialog")));
        openDialog(QStringLiteral("folderDialog"))->reject();
        QTRY_VERIFY(folder.has_value());
        QVERIFY(folder->error.isEmpty());
        QCOMPARE(folderAnswers, 1);
    }
};

// File dialogs are widgets and need a QApplication, which this main function creates when Qt
// Widgets is in use.
QTEST_MAIN(TestPickerHost)
#include "tst_picker_host.moc"
