#include "DataFolder.h"

#include "core/Paths.h"
#include "core/Prompter.h"
#include "datastore/StoreAddress.h"

#include <QDir>
#include <QFileInfo>

namespace DataFolder {

QString emptyFolderQuestion(const QString &dir)
{
    return QStringLiteral("Corvane.ini에 설정된 데이터 경로에 자료가 없습니다.\r\r%1\r\r"
                          "이 폴더에 새 자료를 만들고 시작할까요?\r"
                          "(아니오: 아무것도 만들지 않고 프로그램을 끝냅니다.)")
        .arg(QDir::toNativeSeparators(dir));
}

bool confirmUse()
{
    // The server store keeps its tables elsewhere: an empty data folder says nothing about them.
    if (StoreAddress::fromSettings().isPostgres())
        return true;
    const std::optional<QString> entry = Paths::dataDirEntry();
    if (!entry)
        return true;
    const QString dir = Paths::resolveDataDir(*entry);
    if (dir.isEmpty())
        return true; // the table set-up reports a missing path
    if (QFileInfo::exists(Paths::databaseFile()))
        return true;
    return Prompter::current().confirm(emptyFolderQuestion(dir));
}

} // namespace DataFolder
