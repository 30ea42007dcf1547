#include "sender/ListImport.h"
#include "sender/MsgList.h"
#include "sender/ui/TFrmBilox.h"
#include "tableexport/GridTable.h"
#include "tableexport/TableExport.h"

#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(SENDER_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return f.readAll();
}

QList<SavedMessage> referenceMessages()
{
    return {{1, QStringLiteral("생일 축하"), QStringLiteral("{{성명}}님, 생일 축하드립니다!\r\n\"건강\"하세요")},
            {2, QStringLiteral("할인 100%"), QStringLiteral("이번 주 100% 환급\n문의: 02-123-4567")},
            {4, QStringLiteral("빈 메세지"), QString()}};
}

// The hand-made workbook of the fixtures, written with python's zipfile.
bool writeHandmadeXlsx(const QString &path)
{
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral(SENDER_FIXTURES "/handmade_xlsx.py"), path}) == 0;
}

} // namespace

class TestSendFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ListImport::setXlsReader(QStringLiteral(TALVERN_XLS)); }

    // The file written by hand from the format: written byte for byte, read back equal.
    void msglistMatchesReference()
    {
        const QByteArray reference = fixture(QStringLiteral("msglist.db"));
        QCOMPARE(MsgList::encode(referenceMessages()), reference);
        QList<SavedMessage> read;
        QCOMPARE(MsgList::decode(reference, read), QString());
        QCOMPARE(read, referenceMessages());
        QCOMPARE(MsgList::nextNum(read), 5);
        QCOMPARE(MsgList::nextNum({}), 1);

        QTemporaryDir dir;
        const QString path = dir.filePath(MsgList::fileName());
        QCOMPARE(MsgList::write(path, read), QString());
        QList<SavedMessage> again;
        QCOMPARE(MsgList::read(path, again), QString());
        QCOMPARE(again, read);
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("cr lf") << QStringLiteral("가\r\n나") << QStringLiteral("가%c%n나");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("a%0b");
        QTest::newRow("percent") << QStringLiteral("100%") << QStringLiteral("100%%");
        QTest::newRow("escape look-alike") << QStringLiteral("%n%c") << QStringLiteral("%%n%%c");
        QTest::newRow("plain") << QStringLiteral("{{성명}}님") << QStringLiteral("{{성명}}님");
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(MsgList::escape(text), escaped);
        QString back;
        QVERIFY(MsgList::unescape(escaped, back));
        QCOMPARE(back, text);
    }

    void malformedRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = fixture(QStringLiteral("msglist.db"));
        QByteArray lf = good;
        lf.replace("\r\n", "\n");
        QByteArray cp949 = good;
        cp949.replace("생일 축하", "\xBB\xFD\xC0\xCF"); // "생일" in CP949
        QTest::newRow("LF line ends") << lf;
        QTest::newRow("not UTF-8") << cp949;
        QTest::newRow("no version line") << good.mid(good.indexOf("\r\n") + 2);
        QTest::newRow("unclosed quote") << QByteArray(good).replace("\"4\",\"빈 메세지\",,", "\"4\",\"빈 메세지,,");
        QTest::newRow("no trailing comma") << QByteArray(good).replace("\"4\",\"빈 메세지\",,", "\"4\",\"빈 메세지\",");
        QTest::newRow("bad number") << QByteArray(good).replace("\"4\",", "\"x\",");
        QTest::newRow("bad escape") << QByteArray(good).replace("100%%\",", "100%\",");
        QTest::newRow("cut short") << good.left(good.size() - 5);
        QTest::newRow("other file") << QByteArray("PK\x03\x04 not a message list\r\n");
    }
    void malformedRefused()
    {
        QFETCH(QByteArray, bytes);
        QList<SavedMessage> read{{9, QStringLiteral("x"), QStringLiteral("y")}};
        QVERIFY(!MsgList::decode(bytes, read).isEmpty());
        QVERIFY(read.isEmpty());
    }

    void hugeFileRefused()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(MsgList::fileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(MsgList::MaxFileBytes + 1));
        f.close();
        QList<SavedMessage> read;
        QVERIFY(MsgList::read(f.fileName(), read).contains(QStringLiteral("너무 큽니다")));
    }

    void textLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected"); // name|phone per person
        QTest::newRow("name and number") << QByteArray("김철수:010-1234-5678;\r\n")
                                         << QStringList{"김철수|010-1234-5678"};
        QTest::newRow("no colon skipped") << QByteArray("머리말 없는 줄\n이영희:01098765432\n\n")
                                          << QStringList{"이영희|01098765432"};
        QTest::newRow("one semicolon removed") << QByteArray("박:010;;\n")
                                               << QStringList{"박|010;"};
        QTest::newRow("first colon splits") << QByteArray("시간:10:30;")
                                            << QStringList{"시간|10:30"};
        QTest::newRow("CP949 file") << QByteArray("\xB1\xE8:0101234\r\n") // "김"
                                    << QStringList{"김|0101234"};
    }
    void textLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("list.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QList<ListImport::Person> people;
        QCOMPARE(ListImport::readText(f.fileName(), people), QString());
        QStringList got;
        for (const auto &p : people)
            got << p.name + QLatin1Char('|') + p.phone;
        QCOMPARE(got, expected);
    }

    // Workbooks written by our own writers (.xls BIFF8, .xlsx) and a hand-made .xlsx.
    void sheets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void sheets()
    {
        QFETCH(QString, kind);
        GridTable table;
        table.name = QStringLiteral("명단");
        table.titles = {"순번", "선택", "성명", "전화 번호"};
        table.rows = {{GridCell::of("1"), GridCell::of("1"), GridCell::of("김철수"), GridCell::of("010-1234-5678")},
                      {GridCell{"7", true, 7}, GridCell::of(""), GridCell::of("이영희"), GridCell{"1098765432", true, 1098765432}}};
        QTemporaryDir dir;
        const auto format = kind == "xls" ? TableExport::Format::Xls : TableExport::Format::Xlsx;
        const QString path = dir.filePath("list." + kind);
        QCOMPARE(TableExport::write(table, path, format), QString());
        QList<QStringList> rows;
        QCOMPARE(ListImport::readSheet(path, rows), QString());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringList({"순번", "선택", "성명", "전화 번호"}));
        QCOMPARE(rows[1].mid(2, 2), QStringList({"김철수", "010-1234-5678"}));
        QCOMPARE(rows[2].value(0), QStringLiteral("7"));
        QCOMPARE(rows[2].mid(2, 2), QStringList({"이영희", "1098765432"}));
    }

    // "명단 저장" of the group screen, opened again through its own reader: every row and cell as
    // the grid held it, in both grid layouts, with as many recipients as a club hands over.
    void savedListReadsBack_data()
    {
        QTest::addColumn<bool>("fromCorvane");
        QTest::newRow("hand-off layout, 1001") << true;
        QTest::newRow("imported layout, 1001") << false;
    }
    void savedListReadsBack()
    {
        QFETCH(bool, fromCorvane);
        QTemporaryDir dir;
        TFrmBilox form(dir.filePath("talvern.ini"));
        auto *grid = form.findChild<QTableWidget *>(QStringLiteral("AdvGrid"));
        QVERIFY(grid);
        if (fromCorvane) {
            QList<Recipient> list;
            for (int r = 0; r < 1001; ++r)
                list << Recipient{QStringLiteral("회원%1 홍길동").arg(r), QStringLiteral("010-%1-5678").arg(r, 4, 10, QLatin1Char('0')),
                                  r % 5 ? QDateTime() : QDateTime(QDate(2024, 5, 5), QTime(10, 30)),
                                  QDate(2024, 3, 1).addDays(r % 300), QDate(), r % 3 ? QDate(2025, 12, 31) : QDate()};
            form.LoadCustList(list);
        } else {
            QByteArray text;
            for (int r = 0; r < 1001; ++r)
                text += QStringLiteral("회원%1 홍길동:010%2 5678;\r\n").arg(r).arg(r, 4, 10, QLatin1Char('0')).toUtf8();
            QFile f(dir.filePath("list.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            QVERIFY(form.importText(f.fileName()));
        }
        QCOMPARE(grid->rowCount(), 1001);
        grid->item(7, 1)->setCheckState(Qt::Unchecked);
        QList<QStringList> expected;
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
        expected << titles;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << (c == 1 ? (grid->item(r, 1)->checkState() == Qt::Checked ? "1" : "0")
                                 : grid->item(r, c) ? grid->item(r, c)->text() : QString());
            expected << cells;
        }

        QVERIFY(form.saveList(dir.filePath("saved.xls")));
        QList<QStringList> read;
        QCOMPARE(ListImport::readSheet(dir.filePath("saved.xls"), read), QString());
        QCOMPARE(read.size(), expected.size());
        for (int r = 0; r < read.size(); ++r) {
            QStringList got = read[r];
            while (got.size() < expected[r].size())
                got << QString();
            QCOMPARE(got, expected[r]);
        }
    }

    void handmadeXlsx()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("hand.xlsx");
        QVERIFY(writeHandmadeXlsx(path));
        QList<QStringList> rows;
        QCOMPARE(ListImport::readSheet(path, rows), QString());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringList({"번호", "", "성명"}));
        QVERIFY(rows[1].isEmpty() || rows[1].join("").isEmpty());
        QCOMPARE(rows[2], QStringList({"1", "", "김철수", "010-1234-5678"}));
        QCOMPARE(rows[3], QStringList({"", "", "이영희", "1098765432", "2.5"}));
    }

    void badWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("김철수:010;\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken zip") << QByteArray("PK\x03\x04garbage garbage garbage");
        QTest::newRow("ole header only") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    }
    void badWorkbooks()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile f(dir.filePath("bad.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QList<QStringList> rows{{"left over"}};
        QVERIFY(!ListImport::readSheet(f.fileName(), rows).isEmpty());
        QVERIFY(rows.isEmpty());
    }

    // Whatever happens to the .xls reader's process, Talvern gets a plain failure and no rows.
    void xlsReaderFaultsStayOutside_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("expected");
        const QString unreadable = QStringLiteral("엑셀 파일을 읽을 수 없습니다: list.xls");
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << unreadable;
        QTest::newRow("hangs") << QByteArray("exec sleep 30") << unreadable;
        QTest::newRow("cut record") << QByteArray("printf '\\0\\0\\0\\0\\0\\0\\0\\0\\0\\011ab'") << unreadable;
        QTest::newRow("row past the limit") << QByteArray("printf '\\377\\0\\0\\0\\0\\0\\0\\0\\0\\001a'") << unreadable;
        QTest::newRow("too many rows") << QByteArray("exit 3") << QStringLiteral("엑셀 파일의 행이 너무 많습니다.");
        QTest::newRow("cells") << QByteArray("printf '\\0\\0\\0\\001\\0\\002\\0\\0\\0\\003\\352\\260\\200'") << QString();
    }
    void xlsReaderFaultsStayOutside()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString reader = dir.filePath("reader");
        QFile r(reader);
        QVERIFY(r.open(QIODevice::WriteOnly));
        r.write("#!/bin/sh\n" + script + "\n");
        r.close();
        r.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile list(dir.filePath("list.xls"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        ListImport::setXlsReader(reader, 1500);
        QList<QStringList> rows{{"left over"}};
        const QString error = ListImport::readXls(list.fileName(), rows);
        ListImport::setXlsReader(QStringLiteral(TALVERN_XLS));
        QCOMPARE(error, expected);
        if (expected.isEmpty())
            QCOMPARE(rows, (QList<QStringList>{{}, {{}, {}, QStringLiteral("가")}}));
        else
            QVERIFY(rows.isEmpty());
    }
};

QTEST_MAIN(TestSendFiles)
#include "tst_sendfiles.moc"
