#include "FakePostalService.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "core/Settings.h"
#include "members/MemberStore.h"
#include "members/ui/TFrmGoInput.h"
#include "zipcode/PostalQuery.h"
#include "zipcode/ZipcodeTexts.h"
#include "zipcode/ui/TFrmFindZipcode.h"
#include "zipcode/ui/ZipcodeCommands.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {
struct FakeRow {
    QString zip, road, lot;
};

// A reply as the service writes it: the header with its counters, then the rows.
QByteArray reply(int total, int page, const QList<FakeRow> &rows, const QString &success = QStringLiteral("Y"),
                 const QString &errMsg = {})
{
    const int pages = (total + PostalQuery::CountPerPage - 1) / PostalQuery::CountPerPage;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<NewAddressListResponse>"
                                 "<cmmMsgHeader><requestMsgId></requestMsgId><responseMsgId></responseMsgId>"
                                 "<responseTime>20150310:101010123</responseTime><successYN>%1</successYN>"
                                 "<returnCode>%2</returnCode><errMsg>%3</errMsg><totalCount>%4</totalCount>"
                                 "<countPerPage>50</countPerPage><totalPage>%5</totalPage><currentPage>%6</currentPage>"
                                 "</cmmMsgHeader>")
                      .arg(success, success == QLatin1String("Y") ? QStringLiteral("00") : QStringLiteral("30"), errMsg)
                      .arg(total)
                      .arg(pages)
                      .arg(page);
    for (const FakeRow &r : rows)
        xml += QStringLiteral("<newAddressListAreaCdSearchAll><zipNo>%1</zipNo><roadAddr>%2</roadAddr>"
                              "<jibunAddr>%3</jibunAddr></newAddressListAreaCdSearchAll>")
                   .arg(r.zip, r.road, r.lot);
    return (xml + QStringLiteral("</NewAddressListResponse>")).toUtf8();
}

// total matches of one search, served 50 a page.
FakePostalService::Handler pagesOf(int total)
{
    return [total](const QUrlQuery &q) {
        const int page = q.queryItemValue(QStringLiteral("currentPage")).toInt();
        QList<FakeRow> rows;
        for (int i = (page - 1) * 50; i < qMin(total, page * 50); ++i)
            rows << FakeRow{QStringLiteral("%1").arg(4500 + i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("서울특별시 중구 세종대로 %1 (태평로1가)").arg(i + 1),
                            QStringLiteral("서울특별시 중구 태평로1가 %1").arg(i + 1)};
        return FakePostalService::Answer{200, reply(total, page, rows), false};
    };
}

void useService(const FakePostalService &fake, int timeoutMs = 10000)
{
    Settings::write(QStringLiteral("POSTAL"), QStringLiteral("HOST"), fake.host());
    Settings::write(QStringLiteral("POSTAL"), QStringLiteral("KEY"), QStringLiteral("Ab%2Bc%3D%3D"));
    Settings::write(QStringLiteral("POSTAL"), QStringLiteral("TIMEOUT"), timeoutMs);
}

void search(TFrmFindZipcode &w, const QString &text)
{
    w.edtFindText()->clear();
    KeyInput::type(w.edtFindText(), text);
    QTest::keyClick(w.edtFindText(), Qt::Key_Return);
}

int rows(TFrmFindZipcode &w) { return w.grid()->model()->rowCount(); }

void addRoad(TestHome &home, const QString &zip, const QString &road, const QString &bdNo, const QString &dong)
{
    home.db().insert(QStringLiteral("RoadZipcode"), {{QStringLiteral("Zipcode"), zip},
                                                     {QStringLiteral("Sido"), QStringLiteral("서울특별시")},
                                                     {QStringLiteral("Gugun"), QStringLiteral("중구")},
                                                     {QStringLiteral("RoadName"), road},
                                                     {QStringLiteral("bdNo"), bdNo},
                                                     {QStringLiteral("Dong"), dong}});
}
} // namespace

class TestZipcodeSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void searchTextIsEncodedForTheService_data();
    void searchTextIsEncodedForTheService();
    void roadAddressSplitsAtTheFirstBracket_data();
    void roadAddressSplitsAtTheFirstBracket();
    void pagesFollowTheCountersToTheLastPage();
    void badRepliesKeepTheList_data();
    void badRepliesKeepTheList();
    void takingARowFillsOnlyItsAddress_data();
    void takingARowFillsOnlyItsAddress();
    void withoutAKeyTheDownloadedTableIsSearched_data();
    void withoutAKeyTheDownloadedTableIsSearched();
    void emptyDownloadedTableSaysWhatToDo();
    void gridLayoutIsKeptByFixPosition();
    void closingDuringARequestIsQuiet();
};

void TestZipcodeSearch::searchTextIsEncodedForTheService_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("hangul and blank") << QStringLiteral("세종대로 110") << QByteArray("%ec%84%b8%ec%a2%85%eb%8c%80%eb%a1%9c+110");
    QTest::newRow("kept marks") << QStringLiteral("a-b_c.d!$'()*@Z9") << QByteArray("a-b_c.d!$'()*@Z9");
    QTest::newRow("query marks") << QStringLiteral("a&b=c+d/e%") << QByteArray("a%26b%3dc%2bd%2fe%25");
}

// Exactly these bytes reach the service, inside the request that carries the key as issued.
void TestZipcodeSearch::searchTextIsEncodedForTheService()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(PostalQuery::encodeSearchText(text), encoded);

    TestHome home;
    ScriptedPrompter prompter;
    FakePostalService fake;
    fake.handler = pagesOf(1);
    useService(fake);
    TFrmFindZipcode w;
    w.show();
    w.edtFindText()->setText(text);
    w.btnSearchClick();
    QTRY_COMPARE(fake.targets.size(), 1);
    // The network layer writes hex digits in upper case; the service reads either.
    const QByteArray target = fake.targets.first();
    QCOMPARE(target.toLower(),
             QByteArray("/postal/retrieveNewAdressAreaCdSearchAllService/retrieveNewAdressAreaCdSearchAllService/"
                        "getNewAddressListAreaCdSearchAll?ServiceKey=Ab%2Bc%3D%3D&countPerPage=50&currentPage=1&srchwrd="
                        + encoded).toLower());
}

void TestZipcodeSearch::roadAddressSplitsAtTheFirstBracket_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("district") << QStringLiteral("서울특별시 중구 세종대로 110 (태평로1가)")
                              << QStringLiteral("서울특별시 중구 세종대로 110 ") << QStringLiteral("(태평로1가)");
    QTest::newRow("no bracket") << QStringLiteral("세종특별자치시 한누리대로 2130") << QStringLiteral("세종특별자치시 한누리대로 2130")
                                << QString();
    // Line 2 takes as many characters as the ")" stands from the start, less one.
    QTest::newRow("text after the bracket") << QStringLiteral("A (B) C") << QStringLiteral("A ") << QStringLiteral("(B) ");
    QTest::newRow("no closing bracket") << QStringLiteral("가나 (다라") << QStringLiteral("가나 ") << QString();
}

void TestZipcodeSearch::roadAddressSplitsAtTheFirstBracket()
{
    QFETCH(QString, road);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    const PostalQuery::Lines lines = PostalQuery::splitRoadAddress(road);
    QCOMPARE(lines.line1, line1);
    QCOMPARE(lines.line2, line2);
}

// 120 matches: the counters say so, "다음 >" adds the pages below and stops at the last.
void TestZipcodeSearch::pagesFollowTheCountersToTheLastPage()
{
    TestHome home;
    ScriptedPrompter prompter;
    FakePostalService fake;
    fake.handler = pagesOf(120);
    useService(fake);
    TFrmFindZipcode w;
    w.show();
    QVERIFY(!w.btnNext()->isEnabled());
    QCOMPARE(w.dspMode()->text(), ZipcodeText::Online);
    search(w, QStringLiteral("세종대로"));
    QTRY_COMPARE(rows(w), 50);
    QCOMPARE(w.dspCount()->text(), QStringLiteral("검색 : 120 건"));
    QCOMPARE(w.dspPage()->text(), QStringLiteral("1 / 3 페이지"));
    QVERIFY(w.btnNext()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w.grid());

    QTest::mouseClick(w.btnNext(), Qt::LeftButton);
    QTRY_COMPARE(rows(w), 100);
    QCOMPARE(w.dspPage()->text(), QStringLiteral("2 / 3 페이지"));
    QVERIFY(w.btnNext()->isEnabled());
    QTest::mouseClick(w.btnNext(), Qt::LeftButton);
    QTRY_COMPARE(rows(w), 120);
    QCOMPARE(w.dspPage()->text(), QStringLiteral("3 / 3 페이지"));
    QVERIFY(!w.btnNext()->isEnabled());
    // Rows stay in the service's order across pages.
    QCOMPARE(w.grid()->model()->index(119, 1).data().toString(), QStringLiteral("서울특별시 중구 세종대로 120 (태평로1가)"));
    QCOMPARE(fake.targets.size(), 3);
    QVERIFY(fake.targets.last().contains("&currentPage=3&"));

    // A new search starts over.
    search(w, QStringLiteral("세종대로"));
    QTRY_COMPARE(rows(w), 50);
    QVERIFY(prompter.shown.isEmpty());
}

void TestZipcodeSearch::badRepliesKeepTheList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("message"); // the start of the box's text; empty: none
    QTest::addColumn<QString>("panel");   // the message panel's text; empty: hidden

    QTest::newRow("service error") << 200
                                   << reply(0, 1, {}, QStringLiteral("N"), QStringLiteral("SERVICE KEY IS NOT REGISTERED ERROR."))
                                   << false << QString() << QStringLiteral("SERVICE KEY IS NOT REGISTERED ERROR.");
    QTest::newRow("not xml") << 200 << QByteArray("Internal failure, try later") << false << ZipcodeText::BadReply << QString();
    QTest::newRow("no header") << 200 << QByteArray("<r><newAddressListAreaCdSearchAll><a>1</a><b>2</b><c>3</c>"
                                                    "</newAddressListAreaCdSearchAll></r>")
                               << false << ZipcodeText::BadReply << QString();
    QTest::newRow("row missing parts") << 200
                                       << reply(1, 1, {}).replace("</NewAddressListResponse>",
                                                                  "<newAddressListAreaCdSearchAll><zipNo>1</zipNo>"
                                                                  "</newAddressListAreaCdSearchAll></NewAddressListResponse>")
                                       << false << ZipcodeText::BadReply << QString();
    QTest::newRow("cut short") << 200 << reply(3, 1, {{"1", "a (b)", "c"}}).left(300) << false << ZipcodeText::BadReply
                               << QString();
    QTest::newRow("server error") << 500 << QByteArray("<html/>") << false << ZipcodeText::ServiceFailed << QString();
    QTest::newRow("timeout") << 200 << QByteArray() << true << ZipcodeText::Unreachable << QString();
}

void TestZipcodeSearch::badRepliesKeepTheList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, hang);
    QFETCH(QString, message);
    QFETCH(QString, panel);

    TestHome home;
    ScriptedPrompter prompter;
    addRoad(home, QStringLiteral("04524"), QStringLiteral("세종대로"), QStringLiteral("1~200"), QStringLiteral("태평로1가"));
    FakePostalService fake;
    fake.handler = pagesOf(70);
    useService(fake, 400);
    TFrmFindZipcode w;
    w.show();
    search(w, QStringLiteral("세종대로"));
    QTRY_COMPARE(rows(w), 50);

    fake.handler = [=](const QUrlQuery &) { return FakePostalService::Answer{status, body, hang}; };
    QTest::mouseClick(w.btnNext(), Qt::LeftButton);
    QTRY_VERIFY(!w.busy());
    QCOMPARE(rows(w), 50);
    QCOMPARE(w.dspCount()->text(), QStringLiteral("검색 : 70 건"));
    QCOMPARE(w.ErrLog()->isVisible(), !panel.isEmpty());
    QCOMPARE(w.ErrLog()->toPlainText(), panel);
    if (message.isEmpty()) {
        QVERIFY(prompter.shown.isEmpty());
    } else {
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY2(prompter.last().startsWith(message), qPrintable(prompter.last()));
        QCOMPARE(prompter.kinds.last(), Prompter::Kind::Error);
    }
    // The search can be tried again; after no answer at all it goes to the downloaded table.
    fake.handler = pagesOf(70);
    search(w, QStringLiteral("세종대로 110"));
    if (hang) {
        QCOMPARE(w.dspMode()->text(), ZipcodeText::OfflineUnreachable);
        QCOMPARE(rows(w), 1);
        QCOMPARE(w.grid()->model()->index(0, 0).data().toString(), QStringLiteral("04524"));
    } else {
        QTRY_COMPARE(w.dspPage()->text(), QStringLiteral("1 / 2 페이지"));
        QVERIFY(w.ErrLog()->isHidden());
    }
}

void TestZipcodeSearch::takingARowFillsOnlyItsAddress_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QStringList>("untouched");
    QTest::newRow("home") << "btnPost1" << QStringList{"Post1", "Juso11", "Juso12"} << QStringList{"Post2", "Juso21", "Juso22"};
    QTest::newRow("work") << "btnPost2" << QStringList{"Post2", "Juso21", "Juso22"} << QStringList{"Post1", "Juso11", "Juso12"};
}

// From the member form's "검색": the chosen row lands in that address only, and typing goes
// on at the end of its line 2.
void TestZipcodeSearch::takingARowFillsOnlyItsAddress()
{
    QFETCH(QString, button);
    QFETCH(QStringList, filled);
    QFETCH(QStringList, untouched);

    TestHome home;
    ScriptedPrompter prompter;
    FakePostalService fake;
    fake.handler = [](const QUrlQuery &) {
        return FakePostalService::Answer{
            200, reply(2, 1, {{"04524", "서울특별시 중구 세종대로 110 (태평로1가)", "서울특별시 중구 태평로1가 31"},
                              {"04525", "서울특별시 중구 세종대로 124 (태평로1가)", "서울특별시 중구 태평로1가 25"}}),
            false};
    };
    useService(fake);
    ZipcodeCommands::install();
    const std::unique_ptr<void, void (*)(void *)> unhook(&fake, [](void *) { TFrmGoInput::setPostalSearch(nullptr); });

    QVariantMap member = MemberStore::newRecord(QStringLiteral("00042"), QStringLiteral("주소이"));
    const QStringList before{"111-222", "옛 주소 1", "옛 주소 2"};
    for (int i = 0; i < 3; ++i) {
        member[filled[i]] = before[i];
        member[untouched[i]] = before[i];
    }
    TFrmGoInput form(member);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    bool driven = false;
    QTimer::singleShot(0, &form, [&] {
        auto *w = form.findChild<TFrmFindZipcode *>();
        QVERIFY(w);
        search(*w, QStringLiteral("세종대로"));
        QVERIFY(QTest::qWaitFor([&] { return rows(*w) == 2; }));
        QTest::keyClick(w->grid(), Qt::Key_Down);
        QTest::keyClick(w->grid(), Qt::Key_Return);
        driven = true;
    });
    QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(driven);
    QCOMPARE(form.edit(filled[0])->text(), QStringLiteral("04525"));
    QCOMPARE(form.edit(filled[1])->text(), QStringLiteral("서울특별시 중구 세종대로 124 "));
    QCOMPARE(form.edit(filled[2])->text(), QStringLiteral("(태평로1가)"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form.edit(untouched[i])->text(), before[i]);
    QCOMPARE(form.focusWidget(), form.edit(filled[2]));
    QCOMPARE(form.edit(filled[2])->cursorPosition(), form.edit(filled[2])->text().size());

    // Esc leaves the window without a choice and the form as it was.
    QTimer::singleShot(0, &form, [&] { QTest::keyClick(form.findChild<TFrmFindZipcode *>()->grid(), Qt::Key_Escape); });
    QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(form.edit(filled[0])->text(), QStringLiteral("04525"));
}

void TestZipcodeSearch::withoutAKeyTheDownloadedTableIsSearched_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("zipcodes");
    QTest::addColumn<QString>("firstRoad");
    QTest::newRow("road and building") << QStringLiteral("세종대로 110") << QStringList{"04524"}
                                       << QStringLiteral("서울특별시 중구 세종대로 110 (태평로1가)");
    QTest::newRow("building in a list") << QStringLiteral("을지로 12-3") << QStringList{"04533"}
                                        << QStringLiteral("서울특별시 중구 을지로 12 (을지로1가)");
    QTest::newRow("neighbourhood") << QStringLiteral("태평로") << QStringList{"04524", "04525"}
                                   << QStringLiteral("서울특별시 중구 세종대로 (태평로1가)");
    QTest::newRow("building out of range") << QStringLiteral("세종대로 999") << QStringList{} << QString();
    QTest::newRow("marks are no pattern") << QStringLiteral("%로") << QStringList{} << QString();
}

void TestZipcodeSearch::withoutAKeyTheDownloadedTableIsSearched()
{
    QFETCH(QString, text);
    QFETCH(QStringList, zipcodes);
    QFETCH(QString, firstRoad);

    TestHome home;
    ScriptedPrompter prompter;
    addRoad(home, QStringLiteral("04524"), QStringLiteral("세종대로"), QStringLiteral("1~200"), QStringLiteral("태평로1가"));
    addRoad(home, QStringLiteral("04525"), QStringLiteral("세종대로"), QStringLiteral("201~300"), QStringLiteral("태평로2가"));
    addRoad(home, QStringLiteral("04533"), QStringLiteral("을지로"), QStringLiteral("2, 10-1, 12, 14~20"), QStringLiteral("을지로1가"));
    TFrmFindZipcode w;
    w.show();
    QCOMPARE(w.dspMode()->text(), ZipcodeText::OfflineNoKey);
    search(w, text);
    QStringList found;
    for (int r = 0; r < rows(w); ++r)
        found << w.grid()->model()->index(r, 0).data().toString();
    QCOMPARE(found, zipcodes);
    QCOMPARE(w.dspCount()->text(), QStringLiteral("검색 : %1 건").arg(zipcodes.size()));
    QVERIFY(!w.btnNext()->isEnabled());
    QVERIFY(prompter.shown.isEmpty());
    if (zipcodes.isEmpty())
        return;
    QCOMPARE(w.grid()->model()->index(0, 1).data().toString(), firstRoad);
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.zipcode(), zipcodes.first());
    QCOMPARE(w.line1() + w.line2(), firstRoad);
}

void TestZipcodeSearch::emptyDownloadedTableSaysWhatToDo()
{
    TestHome home;
    ScriptedPrompter prompter;
    TFrmFindZipcode w;
    w.show();
    search(w, QStringLiteral("세종대로"));
    QCOMPARE(prompter.shown, QStringList{ZipcodeText::NoLocalTable});
    QCOMPARE(w.dspCount()->text(), QStringLiteral("검색 : 0 건"));

    // No text: the box says what to type, under its own title.
    prompter.clear();
    search(w, QStringLiteral(" "));
    QCOMPARE(prompter.shown, QStringList{ZipcodeText::EmptyText});
    QCOMPARE(prompter.messageTitles.last(), ZipcodeText::EmptyTextTitle);
}

// "위치고정" stores the column widths; the next window opens with them.
void TestZipcodeSearch::gridLayoutIsKeptByFixPosition()
{
    TestHome home;
    {
        TFrmFindZipcode w;
        w.grid()->horizontalHeader()->resizeSection(1, 333);
        w.findChild<QAction *>(QStringLiteral("menuFixPosition"))->trigger();
    }
    QVERIFY(!Settings::readBytes(QStringLiteral("GOVDATA"), QStringLiteral("Layout")).isEmpty());
    TFrmFindZipcode again;
    QCOMPARE(again.grid()->horizontalHeader()->sectionSize(1), 333);
}

void TestZipcodeSearch::closingDuringARequestIsQuiet()
{
    TestHome home;
    ScriptedPrompter prompter;
    FakePostalService fake;
    fake.handler = [](const QUrlQuery &) { return FakePostalService::Answer{200, {}, true}; };
    useService(fake, 200);
    {
        TFrmFindZipcode w;
        w.show();
        search(w, QStringLiteral("세종대로"));
        QTRY_COMPARE(fake.targets.size(), 1);
        QVERIFY(w.busy());
    }
    QTest::qWait(300);
    QVERIFY(prompter.shown.isEmpty());
}

QTEST_MAIN(TestZipcodeSearch)
#include "tst_zipcodesearch.moc"
