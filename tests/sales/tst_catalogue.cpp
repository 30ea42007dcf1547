/*
 * Tests two families of tables with four-character codes: four basic lists from BasicItems, whose
 * add, edit and remove talk to the user through the prompter, and four catalogue kinds from
 * Catalogue, saved from field maps. ScriptedPrompter is loaded with typed inputs and yes/no
 * answers before a call, and afterwards shows what was asked through last(), shown, kinds and
 * inputWidths. The data-driven functions share addTargets, which lists all eight tables. Every
 * test function builds its own TestHome, so each starts with fresh tables.
 */
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "sales/BasicItems.h"
#include "sales/Catalogue.h"
#include "sales/CatalogueText.h"

#include <QSqlQuery>
#include <QTest>

using BasicItems::List;
using Catalogue::Kind;

// The rules of the catalogue: codes, the basic lists' prompts, checks of what is typed.
class TestCatalogue : public QObject
{
    Q_OBJECT

    // One of the eight tables with codes: a basic list or a kind.
    struct Target {
        // basic picks BasicItems or Catalogue. which holds the enum as an int, so it can pass
        // through a QTest data column and be cast back.
        bool basic;
        int which;
        QString table() const { return basic ? BasicItems::info(List(which)).table : Catalogue::info(Kind(which)).table; }
        QString codeField() const
        {
            return basic ? BasicItems::info(List(which)).codeField : Catalogue::info(Kind(which)).codeField;
        }
    };

    // A basic add prompts for its text, so "3" is queued first; it is valid even for Period, which
    // takes numbers only. A catalogue add saves a new row, -1 as its number, with only a name.
    // Both return the new row's No, or -1 when refused.
    static qint64 add(Database &db, const Target &t, ScriptedPrompter &p)
    {
        if (t.basic) {
            p.inputs << QStringLiteral("3");
            return BasicItems::add(db, List(t.which));
        }
        QString error;
        return Catalogue::save(db, Kind(t.which), -1, {{Catalogue::info(Kind(t.which)).nameField, QStringLiteral("이름")}},
                               &error);
    }

    static QStringList codes(Database &db, const Target &t)
    {
        QStringList out;
        // Ordered by No, so codes come out in the order the rows were added; names are quoted
        // because they come from the info tables.
        QSqlQuery q = db.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY No").arg(t.codeField(), t.table()));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static int count(Database &db, const QString &table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    // The row names are the table names; the Period list's table is ProramTime.
    static void addTargets()
    {
        QTest::addColumn<bool>("basic");
        QTest::addColumn<int>("which");
        QTest::newRow("Gubun") << true << int(List::Gubun);
        QTest::newRow("Daesang") << true << int(List::Daesang);
        QTest::newRow("ProramTime") << true << int(List::Period);
        QTest::newRow("Week") << true << int(List::Week);
        QTest::newRow("Program") << false << int(Kind::Program);
        QTest::newRow("Program2") << false << int(Kind::Ticket);
        QTest::newRow("SangMast") << false << int(Kind::Goods);
        QTest::newRow("DamDang") << false << int(Kind::Trainer);
    }

private slots:
    void codesFollowTheHighest_data() { addTargets(); }
    void codesFollowTheHighest()
    {
        QFETCH(bool, basic);
        QFETCH(int, which);
        const Target t{basic, which};
        TestHome home;
        ScriptedPrompter p;
        // Two yes answers, one for each remove's confirmation question below.
        p.answers << true << true;
        qint64 no5 = -1;
        for (int i = 0; i < 5; ++i)
            no5 = add(home.db(), t, p);
        QCOMPARE(codes(home.db(), t), (QStringList{"0001", "0002", "0003", "0004", "0005"}));

        // With 0005 removed, the next add gets 0005 again: the new code is the highest remaining
        // one plus one (0004 + 1).
        const bool removed = basic ? BasicItems::remove(home.db(), List(which), no5)
                                   : Catalogue::remove(home.db(), Kind(which), no5);
        QVERIFY(removed);
        QVERIFY(add(home.db(), t, p) >= 0);
        QCOMPARE(codes(home.db(), t), (QStringList{"0001", "0002", "0003", "0004", "0005"}));

        // A gap below the highest code is not filled.
        const qint64 no2 = home.db().scalar(QStringLiteral("SELECT No FROM \"%1\" WHERE \"%2\"='0002'")
                                                .arg(t.table(), t.codeField())).toLongLong();
        QVERIFY(basic ? BasicItems::remove(home.db(), List(which), no2) : Catalogue::remove(home.db(), Kind(which), no2));
        QVERIFY(add(home.db(), t, p) >= 0);
        QCOMPARE(codes(home.db(), t), (QStringList{"0001", "0003", "0004", "0005", "0006"}));
    }

    // "10000" would be cut to "1000" by the four-character fields: adding is refused instead.
    void noCodeAfter9999_data() { addTargets(); }
    void noCodeAfter9999()
    {
        QFETCH(bool, basic);
        QFETCH(int, which);
        const Target t{basic, which};
        TestHome home;
        // The table holds one row, coded 9999, the highest four-digit code.
        QVERIFY(home.db().insert(t.table(), {{t.codeField(), QStringLiteral("9999")}}) > 0);
        ScriptedPrompter p;
        // No input is queued; the add is refused before that matters, and the count check shows
        // nothing was written.
        QCOMPARE(add(home.db(), t, p), qint64(-1));
        QCOMPARE(count(home.db(), t.table()), 1);
        if (basic)
            QCOMPARE(p.last(), CatalogueText::CodesUsedUp);
        else
            QVERIFY(Catalogue::newCode(home.db(), Kind(which)).isEmpty());
    }

    // Codes with letters (an old import) do not stop new rows.
    void lettersInCodesAreSkipped()
    {
        TestHome home;
        home.db().insert("SangMast", {{"SangCode", "A12"}, {"SangPumName", "x"}});
        home.db().insert("SangMast", {{"SangCode", "0007"}, {"SangPumName", "y"}});
        // The non-numeric A12 is passed over; the highest numeric code, 0007, gives 0008.
        QCOMPARE(Catalogue::newCode(home.db(), Kind::Goods), QStringLiteral("0008"));
    }

    void basicPromptsAndQuestions_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("addPrompt");
        QTest::addColumn<QString>("editPrompt");
        QTest::addColumn<QString>("question");
        // The \r\r in the questions is part of the expected text and is compared exactly.
        QTest::newRow("class") << int(List::Gubun) << "프로그램명을 입력하세요" << "프로그램명을 입력하세요"
                               << "프로그램이 삭제 됩니다.\r\r 삭제할까요?";
        QTest::newRow("target") << int(List::Daesang) << "프로그램 대상을 입력하세요" << "프로그램 대상을 입력하세요"
                                << "대상이 삭제 됩니다.\r\r 삭제할까요?";
        QTest::newRow("period") << int(List::Period) << "프로그램 기간(숫자만)을 입력하세요" << "프로그램 기간을 입력하세요"
                                << "기간이 삭제 됩니다.\r\r 삭제할까요?";
        QTest::newRow("weekdays") << int(List::Week) << "이용가능한 요일을 입력하세요" << "프로그램 요일을 입력하세요"
                                  << "요일이 삭제 됩니다.\r\r 삭제할까요?";
    }
    void basicPromptsAndQuestions()
    {
        QFETCH(int, which);
        QFETCH(QString, addPrompt);
        QFETCH(QString, editPrompt);
        QFETCH(QString, question);
        const List list = List(which);
        const BasicItems::Info &i = BasicItems::info(list);
        TestHome home;
        ScriptedPrompter p;

        // Cancelled add: no row left behind.
        QCOMPARE(BasicItems::add(home.db(), list), qint64(-1));
        QCOMPARE(p.last(), addPrompt);
        QCOMPARE(count(home.db(), i.table), 0);
        // Delete on an empty list asks nothing.
        p.clear();
        // Row 1 does not exist, so remove returns false before any question.
        QVERIFY(!BasicItems::remove(home.db(), list, 1));
        QVERIFY(p.shown.isEmpty());

        // "12" is accepted by every list, Period included.
        p.inputs << QStringLiteral("12");
        const qint64 no = BasicItems::add(home.db(), list);
        QVERIFY(no > 0);
        const QString stored = home.db().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(i.nameField, i.table)).toString();
        QCOMPARE(stored, QStringLiteral("12"));

        // Cancelled edit keeps the row; an edit offers the current text.
        QCOMPARE(BasicItems::edit(home.db(), list, no), qint64(-1));
        QCOMPARE(p.last(), editPrompt);
        p.inputs << QStringLiteral("6");
        QCOMPARE(BasicItems::edit(home.db(), list, no), no);
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(i.nameField, i.table)).toString(),
                 QStringLiteral("6"));

        // The first remove gets no and keeps the row; the second gets yes.
        p.answers << false << true;
        QVERIFY(!BasicItems::remove(home.db(), list, no));
        QCOMPARE(p.last(), question);
        QCOMPARE(count(home.db(), i.table), 1);
        QVERIFY(BasicItems::remove(home.db(), list, no));
        QCOMPARE(count(home.db(), i.table), 0);
    }

    // The input box of a basic item stops at the width of the field its text goes to.
    void basicItemInputWidth_data()
    {
        // inputWidths records the width given for each prompt, the add and then the edit; the
        // Period list passes 0 both times.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("width");
        QTest::newRow("class") << int(List::Gubun) << 20;
        QTest::newRow("target") << int(List::Daesang) << 20;
        QTest::newRow("period-is-a-number") << int(List::Period) << 0;
        QTest::newRow("weekdays") << int(List::Week) << 20;
    }
    void basicItemInputWidth()
    {
        QFETCH(int, which);
        QFETCH(int, width);
        TestHome home;
        ScriptedPrompter p;
        p.inputs << QStringLiteral("3") << QStringLiteral("4");
        const qint64 no = BasicItems::add(home.db(), List(which));
        QVERIFY(no > 0);
        QCOMPARE(BasicItems::edit(home.db(), List(which), no), no);
        QCOMPARE(p.inputWidths, (QList<int>{width, width}));
    }

    void emptyNameIsStored()
    {
        TestHome home;
        ScriptedPrompter p;
        // An empty text is stored for the weekday list, while the same empty text is refused for
        // Period.
        p.inputs << QStringLiteral("");
        QVERIFY(BasicItems::add(home.db(), List::Week) > 0);
        QCOMPARE(count(home.db(), "Week"), 1);
    }

    void period_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        // " 6 " is stored as 6 after trimming; letters, a fraction, a minus sign and an empty text
        // are refused.
        QTest::newRow("whole") << "12" << true;
        QTest::newRow("blanks") << " 6 " << true;
        QTest::newRow("letters") << "3개월" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("empty") << "" << false;
    }
    void period()
    {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        TestHome home;
        ScriptedPrompter p;
        p.inputs << text;
        QCOMPARE(BasicItems::add(home.db(), List::Period) > 0, stored);
        QCOMPARE(count(home.db(), "ProramTime"), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(home.db().scalar("SELECT ProgramTime FROM ProramTime").toInt(), text.trimmed().toInt());
        } else {
            // A refusal shows badPeriod built from the typed text, as an error.
            QCOMPARE(p.last(), CatalogueText::badPeriod(text));
            QCOMPARE(p.kinds.last(), Prompter::Kind::Error);
        }
        // The same check guards an edit: a bad text leaves the stored period as it was.
        if (stored) {
            // Row 1 is the one just added into the empty table. "x" fails the same check, and the
            // stored number stays.
            p.inputs << QStringLiteral("x");
            QCOMPARE(BasicItems::edit(home.db(), List::Period, 1), qint64(-1));
            QCOMPARE(home.db().scalar("SELECT ProgramTime FROM ProramTime").toInt(), text.trimmed().toInt());
        }
    }

    void price_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("pay");
        // Thousands separators are accepted and an empty price is stored as 0. The limit is
        // 9,999,999,999; one more is refused.
        QTest::newRow("goods separators") << int(Kind::Goods) << "12,000" << true << 12000.0;
        QTest::newRow("ticket plain") << int(Kind::Ticket) << "5000" << true << 5000.0;
        QTest::newRow("program empty") << int(Kind::Program) << "" << true << 0.0;
        QTest::newRow("goods letters") << int(Kind::Goods) << "12a00" << false << 0.0;
        QTest::newRow("ticket won") << int(Kind::Ticket) << "5000원" << false << 0.0;
        QTest::newRow("program fraction") << int(Kind::Program) << "1.5" << false << 0.0;
        QTest::newRow("program minus") << int(Kind::Program) << "-100" << false << 0.0;
        QTest::newRow("goods beyond limit") << int(Kind::Goods) << "10,000,000,000" << false << 0.0;
        QTest::newRow("ticket at limit") << int(Kind::Ticket) << "9,999,999,999" << true << 9999999999.0;
    }
    void price()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(double, pay);
        TestHome home;
        const Catalogue::Info &i = Catalogue::info(Kind(kind));
        QString error;
        const qint64 no = Catalogue::save(home.db(), Kind(kind), -1, {{i.nameField, "상품"}, {"Pay", text}}, &error);
        QCOMPARE(no > 0, stored);
        QCOMPARE(count(home.db(), i.table), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(home.db().scalar(QStringLiteral("SELECT Pay FROM \"%1\"").arg(i.table)).toDouble(), pay);
            // A bad price on an edit leaves the row as it was.
            QCOMPARE(Catalogue::save(home.db(), Kind(kind), no, {{i.nameField, "바뀜"}, {"Pay", "x"}}, &error), qint64(-1));
            QCOMPARE(error, CatalogueText::BadPrice);
            QCOMPARE(home.db().scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(i.nameField, i.table)).toString(),
                     QStringLiteral("상품"));
        } else {
            QCOMPARE(error, CatalogueText::BadPrice);
        }
    }

    void newRowsGetPayZero()
    {
        TestHome home;
        QString error;
        // Saved with no Pay field at all, the row still gets 0, not NULL.
        QVERIFY(Catalogue::save(home.db(), Kind::Ticket, -1, {{"ProgramName", "일일권"}}, &error) > 0);
        QCOMPARE(home.db().scalar("SELECT Pay FROM Program2").toDouble(), 0.0);
        QVERIFY(!home.db().scalar("SELECT Pay FROM Program2").isNull());
    }

    void badTrainerBirthDayIsRefused()
    {
        TestHome home;
        QString error;
        // Month 13 is refused with BadBirthDay, while an empty birthday is accepted.
        QCOMPARE(Catalogue::save(home.db(), Kind::Trainer, -1, {{"DamdangName", "김"}, {"BirthDay", "1980-13-01"}}, &error),
                 qint64(-1));
        QCOMPARE(error, CatalogueText::BadBirthDay);
        QCOMPARE(count(home.db(), "DamDang"), 0);
        QVERIFY(Catalogue::save(home.db(), Kind::Trainer, -1, {{"DamdangName", "김"}, {"BirthDay", ""}}, &error) > 0);
    }

    void renamingABasicItemLeavesPrograms()
    {
        TestHome home;
        ScriptedPrompter p;
        // Inputs are used up in order: the first add takes the class name, the second the period.
        p.inputs << QStringLiteral("헬스") << QStringLiteral("3");
        const qint64 gubun = BasicItems::add(home.db(), List::Gubun);
        const qint64 period = BasicItems::add(home.db(), List::Period);
        QString error;
        // The program records the codes and texts of both basic items as they stood when it was
        // saved.
        QVERIFY(Catalogue::save(home.db(), Kind::Program, -1,
                                {{"ProgramName", "헬스3개월"}, {"GubunCode", "0001"}, {"Gubun", "헬스"},
                                 {"TimeCode", "0001"}, {"ProgramTime", "3"}, {"Pay", "150,000"}}, &error) > 0);
        p.inputs << QStringLiteral("요가") << QStringLiteral("6");
        QVERIFY(BasicItems::edit(home.db(), List::Gubun, gubun) > 0);
        QVERIFY(BasicItems::edit(home.db(), List::Period, period) > 0);
        p.answers << true;
        QVERIFY(BasicItems::remove(home.db(), List::Gubun, gubun));

        // After the renames and the removal, the program row still holds the texts and the period
        // it was saved with.
        QSqlQuery q = home.db().select("SELECT GubunCode, Gubun, TimeCode, ProgramTime, Pay FROM Program");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("헬스"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("0001"));
        QCOMPARE(q.value(3).toInt(), 3);
        QCOMPARE(q.value(4).toDouble(), 150000.0);
    }

    void questionsOfTheKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        // Each kind has its own question, compared exactly.
        QTest::newRow("program") << int(Kind::Program) << "선태된 프로그램이 삭제 됩니다.\r\r 삭제할까요?";
        QTest::newRow("ticket") << int(Kind::Ticket) << "입장권을 삭제히시겠습니까?";
        QTest::newRow("goods") << int(Kind::Goods) << "상품을 삭제하시겠습니까?";
        QTest::newRow("trainer") << int(Kind::Trainer) << "선택된 트레이너를 삭제하시겠습니까?";
    }
    void questionsOfTheKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, question);
        TestHome home;
        ScriptedPrompter p;
        // Row 1 does not exist yet, so nothing is asked.
        QVERIFY(!Catalogue::remove(home.db(), Kind(kind), 1)); // empty: nothing asked
        QVERIFY(p.shown.isEmpty());
        QString error;
        // An empty field map still creates a row.
        const qint64 no = Catalogue::save(home.db(), Kind(kind), -1, {}, &error);
        QVERIFY(no > 0);
        // No answer is queued, which counts as no, so the row stays.
        QVERIFY(!Catalogue::remove(home.db(), Kind(kind), no));
        QCOMPARE(p.last(), question);
        QCOMPARE(count(home.db(), Catalogue::info(Kind(kind)).table), 1);
        p.answers << true;
        QVERIFY(Catalogue::remove(home.db(), Kind(kind), no));
        QCOMPARE(count(home.db(), Catalogue::info(Kind(kind)).table), 0);
    }

    void goodsSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // Six goods are searched by name in sort order. "비" falls between the names starting with
        // ㅁ and ㅅ, so 수건 is found. An empty text finds the digit-led 3색볼펜 first. "힣", the last
        // Hangul syllable, is past every name, and 음료, the last name, is found. Lower-case "t"
        // finds T셔츠, so letter case is ignored.
        QTest::newRow("exact") << "물" << "물";
        QTest::newRow("between") << "비" << "수건";
        QTest::newRow("before all") << "" << "3색볼펜";
        QTest::newRow("after all") << "힣" << "음료";
        QTest::newRow("case") << "t" << "T셔츠";
    }
    void goodsSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        TestHome home;
        QString error;
        for (const char *name : {"음료", "수건", "물", "단백질", "T셔츠", "3색볼펜"})
            Catalogue::save(home.db(), Kind::Goods, -1, {{"SangPumName", QString::fromUtf8(name)}}, &error);
        const qint64 no = Catalogue::goodsAtOrAfter(home.db(), text);
        // The returned No is turned back into a row to read the name that was found.
        QCOMPARE(Catalogue::row(home.db(), Kind::Goods, no).value("SangPumName").toString(), found);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
