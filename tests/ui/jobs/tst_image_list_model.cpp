// SPDX-License-Identifier: MIT
#include "home/image_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
QList<FileWrapper> entries(int count)
{
    QList<FileWrapper> list;
    for (int i = 1; i <= count; ++i)
        list << FileWrapper { QStringLiteral("/photos/%1.jpg").arg(i), QByteArray::number(i), QStringLiteral("%1.jpg").arg(i) };
    return list;
}

QStringList names(const ImageListModel &model)
{
    QStringList list;
    for (const FileWrapper &image : model.images())
        list << image.name.chopped(4);
    return list;
}
} // namespace

class TestImageListModel : public QObject {
    Q_OBJECT

private slots:
    void appendingAPickIsOneChange()
    {
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.append(entries(3));
        QCOMPARE(inserts.count(), 1);
        model.append({});
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.data(model.index(1), ImageListModel::PathRole).toString(), QStringLiteral("/photos/2.jpg"));
    }

    void exchangeSwapsOnlyTheTwoEntries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("0 to 3 of five") << 5 << 0 << 3 << QStringList { "4", "2", "3", "1", "5" };
        QTest::newRow("0 to 1 of two") << 2 << 0 << 1 << QStringList { "2", "1" };
        QTest::newRow("1 to 0 of two") << 2 << 1 << 0 << QStringList { "2", "1" };
        QTest::newRow("onto the add tile") << 3 << 1 << 3 << QStringList { "1", "2", "3" };
        QTest::newRow("the add tile itself") << 3 << 3 << 0 << QStringList { "1", "2", "3" };
        QTest::newRow("negative") << 3 << -1 << 0 << QStringList { "1", "2", "3" };
        QTest::newRow("onto itself") << 3 << 2 << 2 << QStringList { "1", "2", "3" };
    }
    void exchangeSwapsOnlyTheTwoEntries()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(entries(count));
        model.exchange(from, to);
        QCOMPARE(names(model), expected);
    }

    void removeShiftsLaterEntriesUp()
    {
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(entries(3));
        model.remove(0);
        QCOMPARE(names(model), (QStringList { "2", "3" }));
        model.remove(5); // outside: nothing happens
        QCOMPARE(model.count(), 2);
        model.remove(1);
        model.remove(0);
        QCOMPARE(model.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestImageListModel)
#include "tst_image_list_model.moc"
