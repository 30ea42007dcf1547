/*
 * Qt Test cases for the sender's stand-alone widgets: the TNumIntEdit number field (display
 * formatting, clamping, text parsing, per-key filtering and focus handling), TFormSize's saving
 * and restoring of a form's place through an IniFile, and the TFrmWeb, TFrmNotice and TFrmPreView
 * windows. Data-driven cases pair each _data function with QFETCH and QTEST, so one body runs once
 * per row. Where a control may raise a message, a ScriptedPrompter is created and its recorded
 * list is compared afterwards. Placement cases write their files in a QTemporaryDir and compute
 * expected rectangles from the primary screen's available area.
 */
#include "ScriptedPrompter.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "sender/ui/TFormSize.h"
#include "sender/ui/TFrmNotice.h"
#include "sender/ui/TFrmPreView.h"
#include "sender/ui/TFrmWeb.h"
#include "sender/ui/TNumIntEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// A window with a field between two plain edits, for focus moves.
struct FieldRow {
    // Declared before the three edits, so it is constructed first and can be their parent; as the
    // last member destroyed, it deletes them as its children.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    // Created between the two line edits, so the default tab chain, which follows creation order,
    // runs before, edit, after.
    TNumIntEdit *edit = new TNumIntEdit(&window);
    QLineEdit *after = new QLineEdit(&window);
    FieldRow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
    }
    // Shows and activates the window, then waits until it is really active, because a widget
    // reports hasFocus only inside the active window; false on timeout lets callers QVERIFY it.
    bool activate()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void numberSet_data();
    void numberSet();
    void numberFromText_data();
    void numberFromText();
    void numberTyping_data();
    void numberTyping();
    void numberEnterAndLeave();
    void numberArrowsMoveFocus();

    void placeKeptOnDesktop_data();
    void placeKeptOnDesktop();
    void placeRoundTrip();
    void placeSavedWhenDestroyed();
    void placeOnePerForm();

    void webPagesGoToBrowser();
    void webWindowsIndependent();
    void noticeNeedsTheTick();
    void noticeEscCancels();
    void previewFitsPicture();

private:
    // Available area of the primary screen, without panels and taskbars; expected placements are
    // built from it so they hold on any display size.
    QRect desktop() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Each row sets min, decimal digits and an error message, then passes one value to setValue, and
// lists the shown text and value expected afterwards plus the messages the prompter must have
// recorded.
void TestControls::numberSet_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("set");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QStringList>("messages");

    // Rows that expect no prompt pass this text as the message; of the two out-of-range rows, only
    // the one with a real message records a prompt.
    const QString noText = QStringLiteral("[No Text]");
    // 2147483648 is one above the largest accepted value, so it clamps to 2147483647, shown
    // grouped as 2,147,483,647, with nothing reported.
    QTest::newRow("above-default-max-silent") << qint64(-2147483647) << 0 << noText << qint64(2147483648LL)
                                               << "2,147,483,647" << qint64(2147483647) << QStringList();
    // With min 0, the value -5 is clamped up to 0 and the message is recorded once.
    QTest::newRow("below-min-with-message") << qint64(0) << 0 << "범위를 벗어났습니다" << qint64(-5)
                                             << "0" << qint64(0) << QStringList{"범위를 벗어났습니다"};
    // Two digits add .00 to the shown text only; value() keeps the integer 1234567.
    QTest::newRow("digits-2") << qint64(-2147483647) << 2 << noText << qint64(1234567)
                              << "1,234,567.00" << qint64(1234567) << QStringList();
    QTest::newRow("negative-grouped") << qint64(-2147483647) << 0 << "x" << qint64(-1234567)
                                      << "-1,234,567" << qint64(-1234567) << QStringList();
    // Three digits need no separator, so the minus sign sits directly before 123.
    QTest::newRow("three-digits-no-separator") << qint64(-2147483647) << 0 << "x" << qint64(-123)
                                               << "-123" << qint64(-123) << QStringList();
}

// Min, digits and message are set before setValue, so clamping and formatting already use them.
void TestControls::numberSet()
{
    QFETCH(qint64, min);
    QFETCH(int, digits);
    QFETCH(QString, message);
    QFETCH(qint64, set);
    ScriptedPrompter prompter;
    TNumIntEdit edit;
    edit.setMin(min);
    edit.setDigits(digits);
    edit.setErrorMessage(message);
    edit.setValue(set);
    QTEST(edit.text(), "shown");
    QTEST(edit.value(), "value");
    QTEST(prompter.shown, "messages");
    // Numbers are right-aligned in every row.
    QVERIFY(edit.alignment() & Qt::AlignRight);
}

// Text goes in through setText to check how value() reads it back: a lone sign, a lone point and
// empty text give 0, separators and blanks are ignored, any letter or non-zero fraction makes the
// whole value 0, and a zero fraction is dropped.
void TestControls::numberFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("value");

    const qint64 low = -2147483647;
    QTest::newRow("minus-only") << "-" << low << qint64(0);
    QTest::newRow("point-only") << "." << low << qint64(0);
    QTest::newRow("empty") << "" << low << qint64(0);
    QTest::newRow("separators") << "1,234" << low << qint64(1234);
    QTest::newRow("blanks") << " 1 234 " << low << qint64(1234);
    QTest::newRow("letter") << "12a" << low << qint64(0);
    QTest::newRow("zero-fraction") << "12.00" << low << qint64(12);
    QTest::newRow("fraction") << "12.50" << low << qint64(0);
    // Far beyond the integer range, still read as the largest accepted value 2147483647.
    QTest::newRow("huge-clamped") << "99999999999999999999999" << low << qint64(2147483647);
    // With min 0, -5 gives 0, which here is also the minimum itself.
    QTest::newRow("negative-below-min") << "-5" << qint64(0) << qint64(0);
    QTest::newRow("negative") << "-1,000" << low << qint64(-1000);
}

void TestControls::numberFromText()
{
    QFETCH(QString, text);
    QFETCH(qint64, min);
    TNumIntEdit edit;
    edit.setMin(min);
    edit.setText(text);
    QTEST(edit.value(), "value");
}

// Keys are typed one at a time into an empty field; text is what remains and messages is how many
// prompts appeared.
void TestControls::numberTyping_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("messages");

    // 4, 49 and 499 stay within 500; the fourth key makes 4999, over max, so the field resets to
    // 500 and one prompt is recorded.
    QTest::newRow("past-max-reset-to-bound") << qint64(0) << qint64(500) << 0 << "4999" << "500" << 1;
    // -51 is one under min -50, so the field becomes -50 with one prompt.
    QTest::newRow("past-min-reset-to-bound") << qint64(-50) << qint64(500) << 0 << "-51" << "-50" << 1;
    // With min 0 the minus key is refused silently, leaving 5.
    QTest::newRow("minus-refused-min-zero") << qint64(0) << qint64(500) << 0 << "-5" << "5" << 0;
    // A minus is taken only as the first character; the trailing one is dropped.
    QTest::newRow("minus-only-leading") << qint64(-500) << qint64(500) << 0 << "-5-" << "-5" << 0;
    // With no decimal digits the point key is refused, so 1, point, 5 becomes 15.
    QTest::newRow("point-refused-no-digits") << qint64(0) << qint64(500) << 0 << "1.5" << "15" << 0;
    // With two digits only the first point is taken: 1.5.2 becomes 1.52.
    QTest::newRow("point-once-with-digits") << qint64(0) << qint64(500) << 2 << "1.5.2" << "1.52" << 0;
    QTest::newRow("letters-refused") << qint64(0) << qint64(500) << 0 << "1a2 b" << "12" << 0;
}

void TestControls::numberTyping()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(int, digits);
    QFETCH(QString, keys);
    ScriptedPrompter prompter;
    TNumIntEdit edit;
    edit.setMin(min);
    edit.setMax(max);
    edit.setDigits(digits);
    edit.setErrorMessage(QStringLiteral("한도를 넘었습니다"));
    // Empties the field so the keys build the text from nothing.
    edit.clear();
    // keyClicks sends one key event per character, so the filtering runs for every key.
    QTest::keyClicks(&edit, keys);
    QTEST(edit.text(), "text");
    QTEST(int(prompter.shown.size()), "messages");
}

void TestControls::numberEnterAndLeave()
{
    FieldRow row;
    QVERIFY(row.activate());
    row.edit->setValue(1234567);
    // Without focus the value is shown with separators.
    QCOMPARE(row.edit->text(), QStringLiteral("1,234,567"));

    // Gaining focus strips the separators and selects the whole text, so the typing below replaces
    // it.
    row.edit->setFocus();
    QVERIFY(row.edit->hasFocus());
    QCOMPARE(row.edit->text(), QStringLiteral("1234567"));
    QCOMPARE(row.edit->selectedText(), QStringLiteral("1234567"));

    QTest::keyClicks(row.edit, "7654321"); // replaces the selection
    // Moving focus away commits the typed digits: the value becomes 7654321 and the separators
    // return.
    row.after->setFocus();
    QCOMPARE(row.edit->text(), QStringLiteral("7,654,321"));
    QCOMPARE(row.edit->value(), qint64(7654321));
}

void TestControls::numberArrowsMoveFocus()
{
    FieldRow row;
    QVERIFY(row.activate());
    row.edit->setFocus();
    // Down moves focus to the next widget in the tab chain and Up to the previous one.
    QTest::keyClick(row.edit, Qt::Key_Down);
    QVERIFY(row.after->hasFocus());
    row.edit->setFocus();
    QTest::keyClick(row.edit, Qt::Key_Up);
    QVERIFY(row.before->hasFocus());
}

// Each row gives a rectangle stored in the file and the geometry expected after showing; a window
// hanging past an edge is moved back inside, keeping its size.
void TestControls::placeKeptOnDesktop_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("placed");

    const QRect d = desktop();
    // Left at d.right()-100 with width 300 would end 199 pixels past the edge; the left moves to
    // d.right()-299, and since QRect::right is left+width-1 the right edge lands exactly on
    // d.right().
    QTest::newRow("right-overhang-moves-left")
        << QRect(d.right() - 100, d.top() + 10, 300, 200) << QRect(d.right() - 299, d.top() + 10, 300, 200);
    // Same rule downwards: top becomes d.bottom()-199, so a window 200 high ends on d.bottom().
    QTest::newRow("bottom-overhang-moves-up")
        << QRect(d.left() + 10, d.bottom() - 50, 300, 200) << QRect(d.left() + 10, d.bottom() - 199, 300, 200);
    // An overhang on the left or the top snaps that edge to the desktop edge.
    QTest::newRow("left-overhang-moves-right")
        << QRect(d.left() - 80, d.top() + 20, 300, 200) << QRect(d.left(), d.top() + 20, 300, 200);
    QTest::newRow("top-overhang-moves-down")
        << QRect(d.left() + 30, d.top() - 40, 300, 200) << QRect(d.left() + 30, d.top(), 300, 200);
    QTest::newRow("inside-unchanged")
        << QRect(d.left() + 30, d.top() + 40, 300, 200) << QRect(d.left() + 30, d.top() + 40, 300, 200);
}

void TestControls::placeKeptOnDesktop()
{
    QFETCH(QRect, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FORM.INI"));
    IniFile ini(file);
    ini.setValue("FrmPlace", "Left", QString::number(saved.left()));
    ini.setValue("FrmPlace", "Top", QString::number(saved.top()));
    // Right and Bottom are stored as left+width and top+height, one past QRect::right and bottom;
    // with left 10 and width 300, Right is written as 310.
    ini.setValue("FrmPlace", "Right", QString::number(saved.left() + saved.width()));
    ini.setValue("FrmPlace", "Bottom", QString::number(saved.top() + saved.height()));
    QVERIFY(ini.save());

    QWidget form;
    form.setObjectName(QStringLiteral("FrmPlace"));
    // A size unlike the saved 300 x 200, so the expected geometry shows that size is restored as
    // well as position.
    form.resize(120, 90);
    TFormSize *place = TFormSize::attach(&form);
    QVERIFY(place);
    // Set before show(), because the check right after show() expects the saved place already
    // applied.
    place->setSaveName(file);
    form.show();
    QTEST(form.geometry(), "placed");
}

void TestControls::placeRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("talvern.ini"));
    const QRect d = desktop();
    const QRect moved(d.left() + 60, d.top() + 70, 320, 200);
    {
        QWidget form;
        form.setObjectName(QStringLiteral("FrmSend"));
        TFormSize *place = TFormSize::attach(&form);
        QVERIFY(place);
        place->setSaveName(file);
        form.show();
        // Moved after show(), so the values saved are this rectangle and not the initial one.
        form.setGeometry(moved);
        form.close();
    }
    IniFile ini(file);
    QCOMPARE(ini.value("FrmSend", "Left"), QString::number(moved.left()));
    // Right is left plus width and Bottom top plus height; Maximized is written as 0 for a normal
    // window.
    QCOMPARE(ini.value("FrmSend", "Right"), QString::number(moved.left() + 320));
    QCOMPARE(ini.value("FrmSend", "Bottom"), QString::number(moved.top() + 200));
    QCOMPARE(ini.value("FrmSend", "Maximized"), QStringLiteral("0"));

    QWidget again;
    again.setObjectName(QStringLiteral("FrmSend"));
    // This 100 x 100 size is replaced by the saved 320 x 200.
    again.resize(100, 100);
    TFormSize::attach(&again)->setSaveName(file);
    again.show();
    QCOMPARE(again.geometry(), moved);

    // Without size saving the restored window keeps its own size.
    QWidget sizeKept;
    sizeKept.setObjectName(QStringLiteral("FrmSend"));
    sizeKept.resize(150, 110);
    TFormSize *place = TFormSize::attach(&sizeKept);
    place->setSaveName(file);
    place->setSaveSize(false);
    sizeKept.show();
    QCOMPARE(sizeKept.geometry(), QRect(moved.topLeft(), QSize(150, 110)));
}

void TestControls::placeSavedWhenDestroyed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("talvernsend.ini"));
    // Created on the heap and deleted without close(), to show the place is written when the form
    // is destroyed.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("FrmWeb"));
    TFormSize *place = TFormSize::attach(form);
    place->setSaveName(file);
    // With per-user saving on, the section becomes the object name, a dash and a suffix; only the
    // prefix is checked.
    place->setSaveUser(true);
    // Read before delete, because the TFormSize is a child of the form and is destroyed with it.
    const QString section = place->section();
    QVERIFY(section.startsWith(QStringLiteral("FrmWeb-")));
    form->show();
    form->setGeometry(desktop().left() + 5, desktop().top() + 6, 200, 100);
    delete form;
    QCOMPARE(IniFile(file).value(section, "Top"), QString::number(desktop().top() + 6));
}

void TestControls::placeOnePerForm()
{
    QWidget form;
    QVERIFY(TFormSize::attach(&form));
    // Registers the expected warning before the call that emits it; the test fails if it is not
    // emitted.
    QTest::ignoreMessage(QtWarningMsg, "The form already contains a TFormSize component");
    QVERIFY(!TFormSize::attach(&form));
    // The refused second attach leaves exactly one TFormSize child on the form.
    QCOMPARE(form.findChildren<TFormSize *>().size(), 1);

    // A widget with a parent is not a form, so attaching to it is refused with a warning.
    QWidget *inner = new QWidget(&form);
    QTest::ignoreMessage(QtWarningMsg, "Control parent must be a form!");
    QVERIFY(!TFormSize::attach(inner));
}

void TestControls::webPagesGoToBrowser()
{
    QList<QUrl> opened;
    // The opener records each address instead of launching a browser; it captures the local list
    // by reference, so it is cleared right after the opens, before any check can return early.
    TFrmWeb::setBrowserOpener([&opened](const QUrl &url) { opened << url; return true; });
    const QUrl join(QStringLiteral("http://127.0.0.1:1/join")), charge(QStringLiteral("http://127.0.0.1:1/charge"));
    TFrmWeb *first = TFrmWeb::open(nullptr, QStringLiteral("회원 가입"), join);
    TFrmWeb *second = TFrmWeb::open(nullptr, QStringLiteral("충전"), charge);
    TFrmWeb::setBrowserOpener({});
    // If TFrmWeb::embedded() is true, each open() gives its own window titled from its argument
    // and nothing reaches the opener; otherwise open() returns null, both addresses reach the
    // opener in call order, and no TFrmWeb window is left.
    if (TFrmWeb::embedded()) {
        QVERIFY(first && second && first != second);
        QCOMPARE(first->windowTitle(), QStringLiteral("회원 가입"));
        QVERIFY(opened.isEmpty());
        delete first;
        delete second;
    } else {
        QVERIFY(!first && !second);
        QCOMPARE(opened, (QList<QUrl>{join, charge}));
        for (const QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!w->inherits("TFrmWeb"));
    }
}

void TestControls::webWindowsIndependent()
{
    QTemporaryDir home;
    // Points the program folder at a temporary directory, so the settings file the web window
    // writes stays inside it.
    Paths::setProgramDir(home.path());
    QList<QUrl> opened;
    TFrmWeb::setBrowserOpener([&opened](const QUrl &url) { opened << url; return true; });

    // A QPointer becomes null when its object is deleted, which lets the test see a window free
    // itself.
    QPointer<TFrmWeb> one = new TFrmWeb;
    QPointer<TFrmWeb> two = new TFrmWeb;
    QCOMPARE(one->windowTitle(), QStringLiteral("빌록스 문자"));
    QVERIFY(one->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(one->size(), QSize(1115, 616));
    QStringList captions;
    // Collected in the order findChildren returns them and compared as an ordered list.
    for (const QPushButton *b : one->findChildren<QPushButton *>())
        captions << b->text();
    QCOMPARE(captions, (QStringList{"이전", "중지", "다음", "새로고침", "닫기"}));
    QVERIFY(one->statusBar());
    // Placement is kept under the fixed key FrmWeb in the settings file inside the program folder.
    QCOMPARE(one->formSize()->saveKey(), QStringLiteral("FrmWeb"));
    QCOMPARE(one->formSize()->saveName(), Paths::programDir() + "talvernsend.ini");

    one->show();
    two->show();
    QTest::mouseClick(one->findChild<QPushButton *>("btnClose"), Qt::LeftButton);
    // QTRY_VERIFY keeps processing events while it waits, giving a deferred deletion time to run.
    QTRY_VERIFY(one.isNull()); // frees itself
    QVERIFY(two && two->isVisible());
    // Closing wrote the placement section before the window went away.
    QVERIFY(IniFile(Paths::programDir() + "talvernsend.ini").hasSection("FrmWeb"));
    delete two;
    // Reset last, since the opener still refers to the local list.
    TFrmWeb::setBrowserOpener({});
}

void TestControls::noticeNeedsTheTick()
{
    TFrmNotice notice;
    QCOMPARE(notice.windowTitle(), QStringLiteral("가입전 중요 고지  내용 확인"));
    QVERIFY(notice.memNotice->isReadOnly());
    QVERIFY(notice.memNotice->toPlainText().startsWith(QStringLiteral("메세지 전송 서비스에 대한 고지 내용")));
    QCOMPARE(notice.chkAgree->text(), QStringLiteral("위 내용을 충분히 읽고,  완전히  이해하며, 가입을 진행 합니다."));
    // open() shows the dialog without blocking, so the test can go on clicking.
    notice.open();
    // OK starts disabled, and a click on it neither accepts nor hides the dialog.
    QVERIFY(!notice.btnOk->isEnabled());
    QTest::mouseClick(notice.btnOk, Qt::LeftButton);
    QVERIFY(notice.isVisible());

    // Each click toggles the tick and OK follows it: on, off, then on again for the final click.
    QTest::mouseClick(notice.chkAgree, Qt::LeftButton);
    QVERIFY(notice.btnOk->isEnabled());
    QTest::mouseClick(notice.chkAgree, Qt::LeftButton);
    QVERIFY(!notice.btnOk->isEnabled());
    QTest::mouseClick(notice.chkAgree, Qt::LeftButton);
    QCOMPARE(notice.btnOk->text(), QStringLiteral("가입"));
    QTest::mouseClick(notice.btnOk, Qt::LeftButton);
    QCOMPARE(notice.result(), int(QDialog::Accepted));
}

void TestControls::noticeEscCancels()
{
    TFrmNotice notice;
    notice.open();
    // Even with the box ticked, Escape closes the dialog as rejected.
    QTest::mouseClick(notice.chkAgree, Qt::LeftButton);
    QTest::keyClick(&notice, Qt::Key_Escape);
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.result(), int(QDialog::Rejected));
}

void TestControls::previewFitsPicture()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("mms.jpg"));
    // A 720 x 360 picture, twice as wide as high.
    QImage image(720, 360, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(jpeg, "JPG"));

    TFrmPreView preview;
    QCOMPARE(preview.windowTitle(), QStringLiteral("미리보기"));
    QCOMPARE(preview.lblNote->text(), QStringLiteral("크기 176X144  20 Kbyte 이하"));
    // A missing file is reported as false.
    QVERIFY(!preview.loadFromFile(dir.filePath(QStringLiteral("missing.jpg"))));
    QVERIFY(preview.loadFromFile(jpeg));
    // Keeps its shape inside 144 x 176.
    QCOMPARE(preview.imgPicture->pixmap().size(), QSize(144, 72));
    // The picture label keeps its fixed 144 x 176; only the pixmap shrinks.
    QCOMPARE(preview.imgPicture->size(), QSize(144, 176));

    preview.open();
    QCOMPARE(preview.btnOk->text(), QStringLiteral("확인"));
    QTest::mouseClick(preview.btnOk, Qt::LeftButton);
    QCOMPARE(preview.result(), int(QDialog::Accepted));
}

// QTEST_MAIN builds the QApplication that widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
