#include "BasicItems.h"

#include "CatalogueCodes.h"
#include "CatalogueText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"
#include "datastore/schema/Schema.h"

#include <QSqlQuery>

namespace BasicItems {

const Info &info(List list)
{
    static const Info infos[] = {
        {QStringLiteral("Gubun"), QStringLiteral("GubunCode"), QStringLiteral("Gubun"), QStringLiteral("프로그램 분류"),
         QStringLiteral("프로그램 분류"), QStringLiteral("프로그램명을 입력하세요"), QStringLiteral("프로그램 분류"),
         QStringLiteral("프로그램명을 입력하세요"), QStringLiteral("프로그램이 삭제 됩니다.\r\r 삭제할까요?")},
        {QStringLiteral("Daesang"), QStringLiteral("DaesangCode"), QStringLiteral("Daesang"), QStringLiteral("프로그램 대상"),
         QStringLiteral("프로그램 대상"), QStringLiteral("프로그램 대상을 입력하세요"), QStringLiteral("프로그램 대상"),
         QStringLiteral("프로그램 대상을 입력하세요"), QStringLiteral("대상이 삭제 됩니다.\r\r 삭제할까요?")},
        {QStringLiteral("ProramTime"), QStringLiteral("TimeCode"), QStringLiteral("ProgramTime"), QStringLiteral("프로그램 기간"),
         QStringLiteral("프로그램 기간"), QStringLiteral("프로그램 기간(숫자만)을 입력하세요"), QStringLiteral("프로그램 기간"),
         QStringLiteral("프로그램 기간을 입력하세요"), QStringLiteral("기간이 삭제 됩니다.\r\r 삭제할까요?")},
        {QStringLiteral("Week"), QStringLiteral("WeekCode"), QStringLiteral("Week"), QStringLiteral("프로그램 요일"),
         QStringLiteral("이용 요일"), QStringLiteral("이용가능한 요일을 입력하세요"), QStringLiteral("프로그램 요일"),
         QStringLiteral("프로그램 요일을 입력하세요"), QStringLiteral("요일이 삭제 됩니다.\r\r 삭제할까요?")},
    };
    return infos[static_cast<int>(list)];
}

bool parsePeriod(const QString &text, int *months)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *months = t.toInt();
    return true;
}

namespace {

// The typed text as the list stores it; false (message shown) for a period that is no number.
bool valueOf(List list, const QString &text, QVariant *value)
{
    if (list != List::Period) {
        *value = text;
        return true;
    }
    int months = 0;
    if (!parsePeriod(text, &months)) {
        Prompter::current().error(CatalogueText::badPeriod(text));
        return false;
    }
    *value = months;
    return true;
}

// The width the typed name may take, so the input box stops where the field does.
int nameWidth(const Info &i)
{
    const Schema::Table *t = Schema::table(i.table);
    const Schema::Field *f = t ? t->field(i.nameField) : nullptr;
    return f && f->type == Schema::FieldType::Alpha ? f->size : 0;
}

bool exists(Database &db, const Info &i, qint64 no)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE No=?").arg(i.table), {no}).toInt() > 0;
}

} // namespace

qint64 add(Database &db, List list)
{
    const Info &i = info(list);
    QString error;
    // Asked before the prompt only so that a full list says so before anything is typed.
    if (CatalogueCodes::next(db, i.table, i.codeField, CatalogueCodes::Order::TableOrder, &error).isEmpty()) {
        Prompter::current().error(error);
        return -1;
    }
    QString text;
    if (!Prompter::current().input(i.addCaption, i.addPrompt, text, nameWidth(i)))
        return -1;
    QVariant value;
    if (!valueOf(list, text, &value))
        return -1;
    // The code the row gets is taken inside the write: another desk (or window) may have added a
    // row while the prompt was open.
    Transaction tx(db);
    if (!tx.ok()) {
        Prompter::current().error(db.lastError());
        return -1;
    }
    const QString code = CatalogueCodes::next(db, i.table, i.codeField, CatalogueCodes::Order::TableOrder, &error);
    if (code.isEmpty()) {
        Prompter::current().error(error);
        return -1;
    }
    const qint64 no = db.insert(i.table, {{i.codeField, code}, {i.nameField, value}});
    if (no < 0 || !tx.commit()) {
        Prompter::current().error(db.lastError());
        return -1;
    }
    return no;
}

qint64 edit(Database &db, List list, qint64 no)
{
    const Info &i = info(list);
    QSqlQuery q = db.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE No=?").arg(i.nameField, i.table), {no});
    if (!q.isActive() || !q.next())
        return -1;
    const QVariant shown = q.value(0);
    QString text = shown.toString();
    q.finish();
    if (!Prompter::current().input(i.editCaption, i.editPrompt, text, nameWidth(i)))
        return -1;
    QVariant value;
    if (!valueOf(list, text, &value))
        return -1;
    Transaction tx(db);
    if (!tx.ok()) {
        Prompter::current().error(db.lastError());
        return -1;
    }
    // The row has one value: another desk's rename while the prompt was open is not written over.
    const RowCheck::State state = RowCheck::lockAsShown(db, i.table, no, {{i.nameField, shown}});
    if (state != RowCheck::State::Same) {
        Prompter::current().error(RowCheck::refusal(db, state));
        return -1;
    }
    if (!db.update(i.table, {{i.nameField, value}}, QStringLiteral("No=?"), {no}) || !tx.commit()) {
        Prompter::current().error(db.lastError());
        return -1;
    }
    return no;
}

bool remove(Database &db, List list, qint64 no, const QVariantMap &shown)
{
    const Info &i = info(list);
    return no >= 0 && exists(db, i, no) && removeAsked(db, i.table, no, i.deleteQuestion, shown);
}

bool removeAsked(Database &db, const QString &table, qint64 no, const QString &question, const QVariantMap &shown)
{
    if (!Prompter::current().confirm(question))
        return false;
    Transaction tx(db);
    if (!tx.ok()) {
        Prompter::current().error(db.lastError());
        return false;
    }
    const RowCheck::State state = RowCheck::lockAsShown(db, table, no, shown);
    if (state != RowCheck::State::Same) {
        Prompter::current().error(RowCheck::refusal(db, state));
        return false;
    }
    if (!db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE No=?").arg(table), {no}) || !tx.commit()) {
        Prompter::current().error(db.lastError());
        return false;
    }
    return true;
}

} // namespace BasicItems
