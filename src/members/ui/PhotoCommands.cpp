#include "PhotoCommands.h"

#include "TFrmCapture.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "members/MemberCommands.h"
#include "members/MemberPhoto.h"
#include "members/MemberTexts.h"

#include <QFileDialog>

namespace PhotoCommands {

namespace {

FileChooser systemChooser()
{
    // Any file may be chosen: its content, not its name, decides whether it is taken.
    return [](QWidget *parent) { return QFileDialog::getOpenFileName(parent, QStringLiteral("열기")); };
}

FileChooser &chooser()
{
    static FileChooser current = systemChooser();
    return current;
}

bool importPhoto(const MemberCommands::Args &a)
{
    const QString source = chooser()(a.owner);
    if (source.isEmpty())
        return false;
    const auto r = MemberPhoto::importFile(Database::current(), a.gono, source);
    if (!r.ok)
        Prompter::current().warning(r.error);
    return r.ok;
}

bool capturePhoto(const MemberCommands::Args &a)
{
    TFrmCapture w(a.gono, a.owner);
    w.exec();
    return w.saved();
}

bool deletePhoto(const MemberCommands::Args &a)
{
    if (MemberPhoto::existingFile(Database::current(), a.gono).isEmpty()
        || !Prompter::current().confirm(MemberText::PhotoDelete))
        return false;
    const auto r = MemberPhoto::remove(Database::current(), a.gono);
    if (!r.ok)
        Prompter::current().error(r.error);
    return r.ok;
}

} // namespace

void setFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

void resetFileChooser()
{
    chooser() = systemChooser();
}

void install()
{
    MemberCommands::set(MemberCommands::Photo, [](const MemberCommands::Args &a) {
        switch (a.row) {
        case MemberCommands::PhotoImport:
            return importPhoto(a);
        case MemberCommands::PhotoCapture:
            return capturePhoto(a);
        case MemberCommands::PhotoDelete:
            return deletePhoto(a);
        default:
            return false;
        }
    });
}

} // namespace PhotoCommands
