#include "MemberEntry.h"

#include "TFrmGoInput.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "members/MemberNumber.h"
#include "members/MemberStore.h"

namespace MemberEntry {

static qint64 openNew(QWidget *owner, const QString &gono, const QString &name)
{
    TFrmGoInput form(MemberStore::newRecord(gono, name), owner);
    return form.exec() == QDialog::Accepted && form.saved() ? form.savedNo() : 0;
}

qint64 newMemberByName(QWidget *owner, const QString &name)
{
    Database &db = Database::current();
    const MemberNumber::Allocation a = MemberNumber::next(db, ReaderSetup::readEnd(db));
    if (a.number.isEmpty()) {
        Prompter::current().error(a.error);
        return 0;
    }
    return openNew(owner, a.number, name);
}

qint64 newMemberByCardNo(QWidget *owner, const QString &cardNo) { return openNew(owner, cardNo, QString()); }

bool editMember(QWidget *owner, qint64 no, bool periodReadOnly)
{
    const QVariantMap record = MemberStore::load(Database::current(), no);
    if (record.isEmpty())
        return false;
    TFrmGoInput form(record, owner);
    form.setPeriodReadOnly(periodReadOnly);
    return form.exec() == QDialog::Accepted && form.saved();
}

} // namespace MemberEntry
