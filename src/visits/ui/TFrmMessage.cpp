/*
 * Shows the birthday greeting, a modal dialog with a painted cake and two large centred lines.
 * BirthdayGreeting::run looks up the member, asks CheckIn whether to greet today, and opens the
 * dialog only then. The dialog filters its picture label's events itself, so a click on the
 * picture closes it like the button does.
 */
#include "TFrmMessage.h"

#include "core/Clock.h"
#include "datastore/Database.h"
#include "visits/CheckIn.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The cake is painted in code, so no image file is needed. It is a 260×150 pixmap with two layers
// and five candles 19 pixels apart, at x = 92, 111, 130, 149 and 168.
QPixmap cakePicture()
{
    QPixmap pix(260, 150);
    pix.fill(QColor(0xff, 0xf4, 0xe6));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xa2, 0xb8));
    p.drawRoundedRect(QRectF(70, 75, 120, 55), 10, 10);
    p.setBrush(QColor(0xfb, 0xe3, 0xa1));
    p.drawRoundedRect(QRectF(80, 55, 100, 30), 8, 8);
    for (int i = 0; i < 5; ++i) {
        const qreal x = 92 + i * 19;
        p.setBrush(QColor(0x7d, 0xb7, 0xe8));
        p.drawRect(QRectF(x, 30, 6, 25));
        p.setBrush(QColor(0xff, 0xa0, 0x20));
        p.drawEllipse(QRectF(x - 2, 18, 10, 13));
    }
    return pix;
}
} // namespace

TFrmMessage::TFrmMessage(const QString &firstLine, const QString &secondLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMessage"));
    setWindowTitle(QStringLiteral("생일 축하"));
    setModal(true);

    m_picture = new QLabel(this);
    m_picture->setPixmap(cakePicture());
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->installEventFilter(this);

    auto *line1 = new QLabel(firstLine, this);
    auto *line2 = new QLabel(secondLine, this);
    for (QLabel *l : {line1, line2}) {
        QFont f = l->font();
        f.setPixelSize(24);
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
    }
    auto *close = new QPushButton(QStringLiteral("닫기"), this);
    // Default and focused, so ENTER closes the dialog at once.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *box = new QVBoxLayout(this);
    box->addWidget(m_picture);
    box->addWidget(line1);
    box->addWidget(line2);
    box->addWidget(close, 0, Qt::AlignCenter);
    close->setFocus();
}

bool TFrmMessage::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on the picture closes the dialog; other events and widgets go on to
    // QDialog. Returning true keeps the label from handling that release.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace BirthdayGreeting {

bool run(QWidget *owner, const QString &gono)
{
    Database &db = Database::current();
    // ORDER BY No LIMIT 1 takes the first row when one Gono has several.
    QSqlQuery q = db.select(QStringLiteral("SELECT Name, yBirthDay FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {gono});
    // A failed query or no row means nothing is shown, and false says so.
    if (!q.isActive() || !q.next())
        return false;
    const QString name = q.value(0).toString(), birthday = q.value(1).toString();
    if (!CheckIn::greetsBirthday(birthday, Clock::today(), CheckIn::readSetup(db).birthChk))
        return false;
    TFrmMessage dlg(CheckIn::birthdayFirstLine(name), CheckIn::birthdaySecondLine(birthday), owner);
    // Blocks until closed; the dialog lives on the stack and is freed when run returns.
    dlg.exec();
    return true;
}

} // namespace BirthdayGreeting
