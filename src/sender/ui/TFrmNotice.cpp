#include "TFrmNotice.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

QString TFrmNotice::noticeText()
{
    return QStringLiteral(
        "<h3>메세지 전송 서비스에 대한 고지 내용</h3>"
        "<p>서비스에 가입하시기 전에 아래 내용을 끝까지 읽어 주십시오.</p>"
        "<ol>"
        "<li>이 서비스는 문자 서비스 회사인 빌록스가 제작사 노르윅 시스템과 제휴하여 제공합니다. "
        "빌록스의 사정이나 판단에 따라 서비스가 중단될 수 있습니다.</li>"
        "<li>서비스가 잠시 또는 영구히 중단되더라도 제작사와 판매점은 그로 인한 책임을 지지 "
        "않습니다.</li>"
        "<li>요금 충전과 환불은 문자 서비스 회사가 직접 처리합니다. 제작사와 판매점은 아직 쓰지 "
        "않은 충전 금액을 환불해 드릴 수 없습니다.</li>"
        "<li>제휴 회사는 바뀔 수 있으며, 바뀌는 경우 이전 제휴 회사의 서비스는 끝납니다.</li>"
        "</ol>");
}

TFrmNotice::TFrmNotice(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNotice"));
    setWindowTitle(QStringLiteral("가입전 중요 고지  내용 확인"));
    setModal(true);

    memNotice = new QTextBrowser(this);
    memNotice->setObjectName(QStringLiteral("memNotice"));
    memNotice->setReadOnly(true);
    memNotice->setHtml(noticeText());
    memNotice->setFocusPolicy(Qt::NoFocus);

    chkAgree = new QCheckBox(QStringLiteral("위 내용을 충분히 읽고,  완전히  이해하며, 가입을 진행 합니다."), this);
    chkAgree->setObjectName(QStringLiteral("chkAgree"));
    btnOk = new QPushButton(QStringLiteral("가입"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connect(chkAgree, &QCheckBox::toggled, btnOk, &QPushButton::setEnabled);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memNotice, 1);
    layout->addWidget(chkAgree);
    layout->addLayout(buttons);
    resize(560, 400);
    // Space ticks the box, the first thing the user has to do.
    chkAgree->setFocus();
}
