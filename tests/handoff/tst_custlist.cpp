#include "handoff/CustList.h"
#include "reports/ReportMailing.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

QByteArray shortText(const QByteArray &ascii) { return char(0x06) + QByteArray(1, char(ascii.size())) + ascii; }

QByteArray wideText(const QString &text)
{
    QByteArray out = hex("12");
    const quint32 n = quint32(text.size());
    out += QByteArray(reinterpret_cast<const char *>(&n), 4);
    for (QChar c : text)
        out += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
    return out;
}

QList<Recipient> threeRows()
{
    Recipient korean;
    korean.name = QStringLiteral("홍길동");
    korean.mobile = QStringLiteral("010-1234-5678");
    korean.birthday = QDate(2015, 12, 14);
    korean.endDay = QDate(2016, 1, 31);
    Recipient latin;
    latin.name = QStringLiteral("Kim");
    latin.mobile = QStringLiteral("01098765432");
    latin.birthday = QDate(2015, 12, 14);
    Recipient noDates;
    noDates.name = QStringLiteral("이순신");
    return {korean, latin, noDates};
}

QSqlRecord mailingRow(const QString &name, const QString &birthday)
{
    QSqlRecord r;
    for (const char *field : {"NAME", "HandPhone", "YBIRTHDAY", "EndDate"})
        r.append(QSqlField(QLatin1String(field), QMetaType(QMetaType::QString)));
    r.setValue(QStringLiteral("NAME"), name);
    r.setValue(QStringLiteral("HandPhone"), QStringLiteral("010-1111-2222"));
    r.setValue(QStringLiteral("YBIRTHDAY"), birthday);
    r.setValue(QStringLiteral("EndDate"), QString());
    return r;
}

} // namespace

class TestCustList : public QObject
{
    Q_OBJECT
private slots:
    void headerBytes();
    void rowBytes();
    void textTags_data();
    void textTags();
    void extendedRoundTrip_data();
    void extendedRoundTrip();
    void birthdayWithoutLeadingZerosIsNull();
    void decodeGivesBackTheList();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void everyPrefixIsRefused();
    void writeReplacesTheFile();
};

void TestCustList::headerBytes()
{
    const QByteArray data = CustList::encode(threeRows());
    // Magic, version 251, then the first column definition in full.
    QByteArray expected = "TPF0" + hex("03FB00") + hex("01");
    expected += shortText("Num") + shortText("AutoInc") + hex("0200") + shortText("Num") + hex("1200000000")
        + hex("020A") + hex("0808") + shortText("Data") + hex("1200000000");
    QCOMPARE(data.left(expected.size()).toHex(' '), expected.toHex(' '));
    // The name column is the one required.
    const QByteArray custName = shortText("CUSTNAME") + shortText("String") + hex("0214") + shortText("CUSTNAME")
        + hex("1200000000") + hex("0214") + hex("0908");
    QVERIFY(data.contains(custName));
    // Index, then the type header: 7 columns of codes 14, 1, 1, 11, 9, 9, 9.
    const QByteArray index = hex("00") + hex("01") + shortText("indx") + shortText("Num") + shortText("indx")
        + hex("08080808") + hex("00");
    const QByteArray types = hex("01" "0207" "020E" "0201" "0201" "020B" "0209" "0209" "0209" "00");
    const qsizetype at = data.indexOf(index + types);
    QVERIFY(at > 0);
    QCOMPARE(data.mid(at + index.size() + types.size(), 1), hex("01")); // the rows list follows
}

void TestCustList::rowBytes()
{
    const QByteArray data = CustList::encode(threeRows());
    // 42352 = 0xA570: exponent 16383 + 15, mantissa 0xA570 at the top with its integer bit.
    const QByteArray day42352 = hex("05" "00000000000070A5" "0E40");
    QByteArray latin = hex("01" "0200");           // row, status 0
    latin += hex("08" "0202");                      // Num 2
    latin += hex("08") + shortText("Kim");
    latin += hex("08") + shortText("01098765432");
    latin += hex("09");                             // reservation null
    latin += hex("08") + day42352;                  // birthday
    latin += hex("09" "09" "00");                   // anniversary, end day null; row ends
    QByteArray korean = hex("01" "0200" "08" "0201") + hex("08") + wideText(QStringLiteral("홍길동"))
        + hex("08") + shortText("010-1234-5678") + hex("09") + hex("08") + day42352 + hex("09") + hex("08");
    QByteArray noDates = hex("01" "0200" "08" "0203") + hex("08") + wideText(QStringLiteral("이순신"))
        + hex("08") + wideText(QString()) + hex("09090909" "00");

    const qsizetype k = data.indexOf(korean);
    QVERIFY(k > 0);
    // End day 2016-01-31 = 42400 = 0xA5A0.
    QCOMPARE(data.mid(k + korean.size(), 12).toHex(' '), hex("05" "000000000000A0A5" "0E40" "00").toHex(' '));
    QCOMPARE(data.mid(k + korean.size() + 12, latin.size()).toHex(' '), latin.toHex(' '));
    QVERIFY(data.endsWith(noDates + hex("00")));
}

void TestCustList::textTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("seven-bit") << "Kim" << hex("0603");
    QTest::newRow("korean") << "김" << hex("1201000000");
    QTest::newRow("empty") << "" << hex("1200000000");
    QTest::newRow("long-seven-bit") << QString(300, QLatin1Char('a')) << hex("0C2C010000");
    QTest::newRow("accented-latin") << "café bar" << hex("1409000000");
}

void TestCustList::textTags()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, head);
    Recipient r;
    r.name = text;
    const QByteArray data = CustList::encode({r});
    QVERIFY2(data.contains(hex("080201" "08") + head), qPrintable(head.toHex()));
    const auto back = CustList::decode(data);
    QVERIFY(back);
    QCOMPARE(back->value(0).name, text);
}

void TestCustList::extendedRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero") << 0.0 << hex("00000000000000000000");
    QTest::newRow("one") << 1.0 << hex("0000000000000080FF3F");
    QTest::newRow("day") << 42352.0 << hex("00000000000070A50E40");
    QTest::newRow("day-and-time") << 42352.75 << hex("0000000000C070A50E40");
    QTest::newRow("negative") << -2.5 << hex("00000000000000A000C0");
    QTest::newRow("thousandth") << 1e-3 << QByteArray();
}

void TestCustList::extendedRoundTrip()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    const QByteArray encoded = CustList::toExtended(value);
    QCOMPARE(encoded.size(), 10);
    if (!bytes.isEmpty())
        QCOMPARE(encoded.toHex(' '), bytes.toHex(' '));
    QCOMPARE(CustList::fromExtended(encoded), value);
}

void TestCustList::birthdayWithoutLeadingZerosIsNull()
{
    const QList<Recipient> list = ReportMailing::recipients(
        {mailingRow(QStringLiteral("A"), QStringLiteral("2015-3-1")),
         mailingRow(QStringLiteral("B"), QStringLiteral("2015-03-01"))}, {});
    const QByteArray data = CustList::encode(list);
    // Row A: reservation null, birthday null; row B: birthday 2015-03-01 = 42064.
    QVERIFY(data.contains(shortText("010-1111-2222") + hex("09" "09" "09" "09" "00")));
    QVERIFY(data.contains(shortText("010-1111-2222") + hex("09" "08" "05") + CustList::toExtended(42064)));
    const auto back = CustList::decode(data);
    QVERIFY(back);
    QVERIFY(back->at(0).birthday.isNull());
    QCOMPARE(back->at(1).birthday, QDate(2015, 3, 1));
}

void TestCustList::decodeGivesBackTheList()
{
    QList<Recipient> list = threeRows();
    list[1].reservation = QDateTime(QDate(2016, 2, 29), QTime(18, 45));
    list[1].anniversary = QDate(1899, 12, 30);
    QString error;
    const auto back = CustList::decode(CustList::encode(list), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(back->at(i).name, list.at(i).name);
        QCOMPARE(back->at(i).mobile, list.at(i).mobile);
        QCOMPARE(back->at(i).reservation, list.at(i).reservation);
        QCOMPARE(back->at(i).birthday, list.at(i).birthday);
        QCOMPARE(back->at(i).anniversary, list.at(i).anniversary);
        QCOMPARE(back->at(i).endDay, list.at(i).endDay);
    }
}

void TestCustList::damagedFilesAreRefused_data()
{
    const QByteArray good = CustList::encode(threeRows());
    QTest::addColumn<QByteArray>("data");
    QByteArray header = good;
    header[0] = 'X';
    QTest::newRow("wrong-magic") << header;
    QByteArray version = good;
    version[5] = char(0xFA);
    QTest::newRow("wrong-version") << version;
    // A wide text claiming two billion units.
    const qsizetype at = good.indexOf(wideText(QStringLiteral("홍길동")));
    QByteArray huge = good;
    huge.replace(at + 1, 4, hex("FFFFFF7F"));
    QTest::newRow("huge-length") << huge;
    QByteArray negative = good;
    negative.replace(at + 1, 4, hex("FFFFFFFF"));
    QTest::newRow("negative-length") << negative;
    QByteArray tag = good;
    tag[at] = char(0x7E);
    QTest::newRow("unknown-tag") << tag;
    QTest::newRow("trailing-row-cut") << good.left(good.size() - 1);
    QTest::newRow("empty") << QByteArray();
}

void TestCustList::damagedFilesAreRefused()
{
    QFETCH(QByteArray, data);
    QString error;
    QVERIFY(!CustList::decode(data, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(error.contains(QStringLiteral("수신자 파일")));
}

void TestCustList::everyPrefixIsRefused()
{
    const QByteArray good = CustList::encode(threeRows());
    for (qsizetype n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so a read past the end would leave the buffer.
        const QByteArray prefix(good.constData(), n);
        QString error;
        QVERIFY2(!CustList::decode(prefix, &error), qPrintable(QString::number(n)));
        QVERIFY(!error.isEmpty());
    }
    QVERIFY(CustList::decode(good));
}

void TestCustList::writeReplacesTheFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(CustList::fileName());
    QVERIFY(CustList::write(file, threeRows()));
    QVERIFY(CustList::write(file, threeRows().mid(1, 1)));
    QString error;
    const auto back = CustList::read(file, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->size(), 1);
    QCOMPARE(back->at(0).name, QStringLiteral("Kim"));
    QVERIFY(!CustList::write(dir.filePath("no/such/dir/custlist.db"), threeRows(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!CustList::read(dir.filePath("missing.db"), &error));
}

QTEST_GUILESS_MAIN(TestCustList)
#include "tst_custlist.moc"
