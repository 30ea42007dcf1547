#include "LibraryDownload.h"

#include <QApplication>

#include "core/Paths.h"
#include "downloads/ui/DownloadTexts.h"
#include "downloads/ui/TFrmUrlDownLoad.h"
#include "sender/SmsLibrary.h"
#include "sender/TalvernEnv.h"

namespace LibraryDownload {

void install()
{
    BiloxLibraryBase::setDownloadOffer([](const QString &fileName) {
        return TFrmUrlDownLoad::offer(QApplication::activeWindow(), TalvernEnv::settingsFile(),
                                      QStringLiteral("/upfile/") + fileName, Paths::programDir() + fileName,
                                      DownloadTexts::LibraryExplain);
    });
}

} // namespace LibraryDownload
