#include "TFrmZipcodeDownload.h"

#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DownloadTexts.h"
#include "core/Paths.h"
#include "core/Prompter.h"

namespace {
TFrmZipcodeDownload::Importer &importer()
{
    static TFrmZipcodeDownload::Importer f;
    return f;
}
} // namespace

void TFrmZipcodeDownload::setImporter(Importer f) { importer() = std::move(f); }

QList<QPair<QString, QString>> TFrmZipcodeDownload::regions()
{
    return {{QStringLiteral("서울특별시"), QStringLiteral("seoul.zip")},
            {QStringLiteral("부산광역시"), QStringLiteral("busan.zip")},
            {QStringLiteral("대구광역시"), QStringLiteral("taegu.zip")},
            {QStringLiteral("인천광역시"), QStringLiteral("inchon.zip")},
            {QStringLiteral("광주광역시"), QStringLiteral("kwangju.zip")},
            {QStringLiteral("대전광역시"), QStringLiteral("daejeon.zip")},
            {QStringLiteral("울산광역시"), QStringLiteral("ulsan.zip")},
            {QStringLiteral("강원도"), QStringLiteral("kangwon.zip")},
            {QStringLiteral("경기도"), QStringLiteral("kyungki.zip")},
            {QStringLiteral("경상남북도"), QStringLiteral("kyungsang.zip")},
            {QStringLiteral("전라남북도"), QStringLiteral("jula.zip")},
            {QStringLiteral("제주특별자치도"), QStringLiteral("jeju.zip")},
            {QStringLiteral("충청남북도"), QStringLiteral("chungchong.zip")}};
}

TFrmZipcodeDownload::TFrmZipcodeDownload(QWidget *parent)
    : TFrmDownloadBase(QStringLiteral("우편번호 다운로드"), QStringLiteral("전송 받기"), parent)
{
    PageControl = new QTabWidget(this);
    auto *page = new QWidget(PageControl);
    auto *box = new QGroupBox(QStringLiteral("시도선택"), page);
    lstSido = new QListWidget(box);
    lstSido->setObjectName(QStringLiteral("lstSido"));
    for (const auto &region : regions())
        lstSido->addItem(region.first);
    (new QVBoxLayout(box))->addWidget(lstSido);
    (new QVBoxLayout(page))->addWidget(box);
    PageControl->addTab(page, QStringLiteral("도로명 주소 우편번호"));
    extraArea()->addWidget(PageControl);
    resize(460, 560);
}

void TFrmZipcodeDownload::btnStartClick()
{
    const int row = lstSido->currentRow();
    if (row < 0 || !lstSido->currentItem()->isSelected()) {
        Prompter::current().error(DownloadTexts::NoRegion);
        return;
    }
    const QString file = regions().at(row).second;
    const QString archive = Paths::programDir() + file;
    if (!fetch(QStringLiteral("/zipcode/") + file, archive, Download::startsWith("PK\x03\x04", 22), false,
               DownloadTexts::zipcodeNoFile(file)))
        return;
    const QString why = importer() ? importer()(archive) : QStringLiteral("no importer");
    if (!why.isEmpty()) {
        Prompter::current().error(DownloadTexts::UnpackFailed + QStringLiteral("\r\r") + why);
        return;
    }
    Prompter::current().message(Prompter::Kind::Information, DownloadTexts::ZipcodeDone, DownloadTexts::StatusTitle);
    QFile::remove(archive);
    accept();
}
