#include "core/ui/ApplyCancel.h"
#include "core/ui/Screens.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// The application's look as the desk sees it.
class TestLook : public QObject
{
    Q_OBJECT

    // Pixels of the button drawn in the selection colour.
    static int highlightPixels(QPushButton *b)
    {
        const QImage image = b->grab().toImage();
        const QRgb highlight = b->palette().color(QPalette::Highlight).rgb();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == highlight;
        return n;
    }

private slots:
    void initTestCase() { Screens::applyLook(*qApp); }

    // Whether a button was reached by Enter, Tab or a click, the frame around it shows where
    // the next Enter goes; the default button alone does not look focused.
    void focusedButtonShowsAFrame_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("tab") << int(Qt::TabFocusReason);
        QTest::newRow("click") << int(Qt::MouseFocusReason);
    }
    void focusedButtonShowsAFrame()
    {
        QFETCH(int, reason);
        QDialog dlg;
        auto *edit = new QLineEdit(&dlg);
        const ApplyCancel buttons = ApplyCancel::create(&dlg);
        auto *layout = new QVBoxLayout(&dlg);
        layout->addWidget(edit);
        layout->addLayout(buttons.row);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        edit->setFocus();
        const int unfocused = highlightPixels(buttons.cancel);
        QCOMPARE(highlightPixels(buttons.ok), unfocused);
        for (QPushButton *b : {buttons.ok, buttons.cancel}) {
            b->setFocus(Qt::FocusReason(reason));
            QVERIFY(b->hasFocus());
            const int frame = 2 * (b->width() + b->height()); // a line all round, at least
            QVERIFY2(highlightPixels(b) - unfocused >= frame,
                     qPrintable(QString("%1: %2 of %3").arg(b->text()).arg(highlightPixels(b) - unfocused).arg(frame)));
        }
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
