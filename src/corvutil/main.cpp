#include "core/Paths.h"
#include "core/ui/DialogPrompter.h"
#include "core/ui/Screens.h"
#include "downloads/ui/TFrmUpdate.h"

#include <QApplication>

// corvutil: the update utility that Corvane's "프로그램 업데이트" starts after closing itself.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Screens::applyLook(app);
    static DialogPrompter prompter;
    Prompter::install(&prompter);
    TFrmUpdate window(Updater::corvaneConfig(Paths::programDir()));
    window.show();
    return app.exec();
}
