#include "TFrmAbout.h"

#include "core/Environment.h"
#include "core/SellerInfo.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("프로그램 정보"));
    const TSalerInfo seller = SellerInfo::read();
    auto *layout = new QVBoxLayout(this);
    m_picture = new QLabel(QStringLiteral("코르베인+"), this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 90);
    m_picture->setStyleSheet(QStringLiteral("background:#1d3b5c;color:white;font-size:28px;font-weight:bold;"));
    m_picture->setToolTip(QStringLiteral("누르면 닫힙니다"));
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
    layout->addWidget(new QLabel(QStringLiteral("프로그램명 : 코르베인 플러스(Corvane)"), this));
    layout->addWidget(new QLabel(Environment::versionText(), this));
    auto *saler = new QLabel(seller.FSangho, this);
    saler->setObjectName(QStringLiteral("dspSaler"));
    auto *tel = new QLabel(seller.FTel, this);
    tel->setObjectName(QStringLiteral("dspSalerTel"));
    auto *url = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(seller.FHomepage.toHtmlEscaped()), this);
    url->setObjectName(QStringLiteral("DspSalerUrl"));
    url->setOpenExternalLinks(true);
    auto *mail = new QLabel(QStringLiteral("<a href=\"Mailto:%1\">%1</a>").arg(seller.FEmail.toHtmlEscaped()), this);
    mail->setObjectName(QStringLiteral("DspSalerEmail"));
    mail->setOpenExternalLinks(true);
    for (QLabel *l : {saler, tel, url, mail})
        layout->addWidget(l);
    if (!seller.FNotice.isEmpty())
        layout->addWidget(new QLabel(seller.FNotice, this));
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
