/*
 * Opens the report preview for an empty banded report and checks that its window, frame included,
 * lies inside the available area of the screen it appears on.
 */
#include "reports/BandedReport.h"
#include "reports/ui/ReportPreview.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class TstPreview : public QObject
{
    Q_OBJECT
private slots:
    void previewOpensWithinTheScreen();
};

void TstPreview::previewOpensWithinTheScreen()
{
    BandedReport report;
    QRect shown, available;
    // The timer fires inside the modal loop, records the geometry and closes the dialog so exec
    // returns. If no modal dialog exists by then, shown stays invalid and the first check fails.
    QTimer::singleShot(50, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        shown = dlg->frameGeometry();
        available = dlg->screen()->availableGeometry();
        dlg->close();
    });
    ReportPreview::exec(nullptr, report, QStringLiteral("금전출납부"));
    QVERIFY(shown.isValid());
    QVERIFY2(available.contains(shown), qPrintable(QStringLiteral("%1x%2+%3+%4 on %5x%6")
                                                       .arg(shown.width()).arg(shown.height()).arg(shown.x()).arg(shown.y())
                                                       .arg(available.width()).arg(available.height())));
}

QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
