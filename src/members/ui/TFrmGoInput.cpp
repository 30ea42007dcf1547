/*
 * Edits one member record held as a QVariantMap across four tab pages. Each control is registered
 * in m_controls under its lowercased field name and watched by a FormKeys whose confirm runs
 * btnOkClick. load copies the map into the controls. record copies the controls back over a copy
 * of that map, converting number and date fields. btnOkClick checks the kind and the dates, then
 * hands the original and edited maps to MemberStore::saveChanges. Each show refills the staff list
 * and reloads the dates. A process-wide postal search hook, installed with setPostalSearch, drives
 * the address search buttons.
 */
#include "TFrmGoInput.h"

#include "FormKeys.h"
#include "TFrmGonoEdit.h"
#include "TPhoneDBEdit.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "core/ui/FieldLimit.h"
#include "datastore/Database.h"
#include "members/Birthday.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A function-local static holds one hook for all forms. It stays empty until setPostalSearch is
// called.
TFrmGoInput::PostalSearch &postalSearchHook()
{
    static TFrmGoInput::PostalSearch hook;
    return hook;
}

// The only kinds btnOkClick accepts. A loaded value outside them is shown in the list but refused
// on confirm.
const QStringList Kinds = {QStringLiteral("일반회원"), QStringLiteral("기간회원"), QStringLiteral("쿠폰회원")};

// The page argument is not used. The form is parented later, when the caller adds it to the page's
// grid or box layout.
QFormLayout *newForm(QWidget *page)
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Q_UNUSED(page);
    return form;
}
} // namespace

void TFrmGoInput::setPostalSearch(PostalSearch search) { postalSearchHook() = std::move(search); }

TFrmGoInput::TFrmGoInput(const QVariantMap &record, QWidget *parent) : QDialog(parent), m_record(record)
{
    setObjectName(QStringLiteral("FrmGoInput"));
    setWindowTitle(QStringLiteral("회원 [등록 / 수정]"));
    // Missing No yields 0. btnGonoClick stores a new image path only when this is above 0.
    m_no = record.value(QStringLiteral("No")).toLongLong();
    m_keys = new FormKeys(this);
    // Confirming from the keyboard inside any watched control runs the same validation and save as
    // the button and F9.
    m_keys->setConfirm([this] { btnOkClick(); });
    m_pages = new QTabWidget(this);

    // "신 상"
    auto *personal = new QWidget;
    auto *left = newForm(personal);
    auto *right = newForm(personal);
    {
        // The member number is read-only here and changes only through the 변경 button's dialog.
        auto *gono = new QLineEdit;
        gono->setObjectName(QStringLiteral("DBEditGono"));
        gono->setReadOnly(true);
        gono->setFocusPolicy(Qt::NoFocus);
        m_controls.insert(QStringLiteral("gono"), gono);
        auto *change = new QPushButton(QStringLiteral("변경"));
        change->setObjectName(QStringLiteral("btnGono"));
        change->setAutoDefault(false);
        change->setFocusPolicy(Qt::NoFocus);
        connect(change, &QPushButton::clicked, this, &TFrmGoInput::btnGonoClick);
        auto *row = new QHBoxLayout;
        row->addWidget(gono);
        row->addWidget(change);
        left->addRow(QStringLiteral("고객번호"), row);
    }
    addList(left, QStringLiteral("회원구분"), QStringLiteral("Gubun"), Kinds);
    // The name takes the input method for Hangul, while the Latin name and e-mail below hint
    // Latin-only input.
    addEdit(left, QStringLiteral("성  명"), QStringLiteral("Name"))->setAttribute(Qt::WA_InputMethodEnabled, true);
    QLineEdit *eng = addEdit(left, QStringLiteral("영문"), QStringLiteral("NameEng"));
    eng->setInputMethodHints(Qt::ImhLatinOnly);
    addPhone(left, QStringLiteral("전  화"), QStringLiteral("Tel1"));
    addPhone(left, QStringLiteral("휴대폰"), QStringLiteral("HandPhone"));
    // Disabled, so it cannot be edited, but record still writes its text back like any other edit.
    addEdit(left, QStringLiteral("주민번호"), QStringLiteral("Juno"))->setEnabled(false);
    addDate(right, QStringLiteral("생년월일"), QStringLiteral("BirthDay"));
    addList(right, QStringLiteral("양음"), QStringLiteral("bEm"), {QStringLiteral("양"), QStringLiteral("음")});
    QLineEdit *ybirth = addEdit(right, QStringLiteral("금년생일"), QStringLiteral("yBirthDay"));
    // ClickFocus lets Tab skip this field, which recomputeBirthday fills in.
    ybirth->setFocusPolicy(Qt::ClickFocus);
    addNumber(right, QStringLiteral("나이"), QStringLiteral("Nai"));
    addList(right, QStringLiteral("성별"), QStringLiteral("Sex"), {QStringLiteral("남"), QStringLiteral("여")});
    QLineEdit *email = addEdit(right, QStringLiteral("이메일"), QStringLiteral("Email"));
    email->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhEmailCharactersOnly);
    auto *homeAddress = new QFormLayout;
    {
        QLineEdit *post = makeEdit(QStringLiteral("Post1"));
        auto *find = new QPushButton(QStringLiteral("검색"));
        find->setObjectName(QStringLiteral("btnPost1"));
        find->setAutoDefault(false);
        // Checked once, at construction: a hook installed later does not enable the buttons of a
        // form that already exists.
        find->setEnabled(bool(postalSearchHook()));
        connect(find, &QPushButton::clicked, this,
                [this] { postalSearch(1, QStringLiteral("Post1"), QStringLiteral("Juso11"), QStringLiteral("Juso12")); });
        auto *row = new QHBoxLayout;
        row->addWidget(post);
        row->addWidget(find);
        row->addStretch();
        homeAddress->addRow(QStringLiteral("우편번호"), row);
        // Filled by the postal search, so Tab skips it and lands on the second address line.
        addEdit(homeAddress, QStringLiteral("자택주소"), QStringLiteral("Juso11"))->setFocusPolicy(Qt::ClickFocus);
        addEdit(homeAddress, QString(), QStringLiteral("Juso12"));
    }
    {
        auto *grid = new QGridLayout(personal);
        grid->addLayout(left, 0, 0);
        grid->addLayout(right, 0, 1);
        grid->addLayout(homeAddress, 1, 0, 1, 2);
        grid->setRowStretch(2, 1);
    }
    m_pages->addTab(personal, QStringLiteral("신 상"));

    // "직 장"
    auto *work = new QWidget;
    auto *wf = newForm(work);
    addEdit(wf, QStringLiteral("직 업"), QStringLiteral("Jikup"));
    addEdit(wf, QStringLiteral("직 장"), QStringLiteral("Company"));
    addEdit(wf, QStringLiteral("부 서"), QStringLiteral("Buseo"));
    addEdit(wf, QStringLiteral("직 위"), QStringLiteral("Jikwi"));
    addEdit(wf, QStringLiteral("전 화"), QStringLiteral("Tel2"));
    addEdit(wf, QStringLiteral("팩 스"), QStringLiteral("Fax"));
    {
        QLineEdit *post = makeEdit(QStringLiteral("Post2"));
        auto *find = new QPushButton(QStringLiteral("검색"));
        find->setObjectName(QStringLiteral("btnPost2"));
        find->setAutoDefault(false);
        find->setEnabled(bool(postalSearchHook()));
        connect(find, &QPushButton::clicked, this,
                [this] { postalSearch(2, QStringLiteral("Post2"), QStringLiteral("Juso21"), QStringLiteral("Juso22")); });
        auto *row = new QHBoxLayout;
        row->addWidget(post);
        row->addWidget(find);
        row->addStretch();
        wf->addRow(QStringLiteral("우편번호"), row);
        addEdit(wf, QStringLiteral("직장주소"), QStringLiteral("Juso21"));
        addEdit(wf, QString(), QStringLiteral("Juso22"));
    }
    auto *wl = new QVBoxLayout(work);
    wl->addLayout(wf);
    wl->addStretch();
    m_pages->addTab(work, QStringLiteral("직 장"));

    // "거래/담당"
    auto *trade = new QWidget;
    auto *tl = newForm(trade);
    auto *tr = newForm(trade);
    // The staff list is editable and starts empty. fillStaff fills it from the Damdang table on
    // each show.
    addList(tl, QStringLiteral("담당자"), QStringLiteral("DamdangName"), {}, true);
    addNumber(tl, QStringLiteral("총매출"), QStringLiteral("OutPay"));
    addNumber(tl, QStringLiteral("미수금"), QStringLiteral("MiPay"));
    addNumber(tl, QStringLiteral("적립금"), QStringLiteral("BonusJanPay"));
    addNumber(tl, QStringLiteral("방문횟수"), QStringLiteral("Incount"));
    addEdit(tl, QStringLiteral("등록일"), QStringLiteral("FirstDate"));
    addEdit(tl, QStringLiteral("최종방문"), QStringLiteral("LastDate"));
    addList(tr, QStringLiteral("DM발송처"), QStringLiteral("Dmto"), {QStringLiteral("자택"), QStringLiteral("직장")});
    addList(tr, QStringLiteral("발송여부"), QStringLiteral("Dmyn"), {QStringLiteral("발송함"), QStringLiteral("발송안함")});
    addDate(tr, QStringLiteral("유효기간"), QStringLiteral("StartDate"));
    addDate(tr, QStringLiteral("~"), QStringLiteral("EndDate"));
    addNumber(tr, QStringLiteral("등록합계"), QStringLiteral("Outcount"));
    addNumber(tr, QStringLiteral("잔여횟수"), QStringLiteral("Jancount"));
    addEdit(tr, QStringLiteral("이용시간"), QStringLiteral("StartTime"));
    addEdit(tr, QStringLiteral("~"), QStringLiteral("EndTime"));
    {
        auto *grid = new QGridLayout(trade);
        grid->addLayout(tl, 0, 0);
        grid->addLayout(tr, 0, 1);
        grid->setRowStretch(1, 1);
    }
    m_pages->addTab(trade, QStringLiteral("거래/담당"));

    // "라커/취미"
    auto *hobby = new QWidget;
    auto *hf = newForm(hobby);
    addEdit(hf, QStringLiteral("취  미"), QStringLiteral("Chuimi"));
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("DBMemo"));
    m_memo->setTabChangesFocus(true);
    m_controls.insert(QStringLiteral("memo"), m_memo);
    m_keys->watch(m_memo);
    hf->addRow(QStringLiteral("메  모"), m_memo);
    QLineEdit *raca = addEdit(hf, QStringLiteral("라  커"), QStringLiteral("RacaNo"));
    // The locker number is shown only and cannot be typed.
    raca->setReadOnly(true);
    auto *hl = new QVBoxLayout(hobby);
    hl->addLayout(hf);
    m_pages->addTab(hobby, QStringLiteral("라커/취미"));

    auto *ok = new QPushButton(QStringLiteral("적용(F9)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(ok, &QPushButton::clicked, this, &TFrmGoInput::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // WindowShortcut makes F9 work from any control in the dialog, on any page.
    auto *f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    f9->setContext(Qt::WindowShortcut);
    connect(f9, &QShortcut::activated, this, &TFrmGoInput::btnOkClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Changing between solar and lunar recomputes this year's birthday and the age. This is
    // skipped while m_loading is set, so filling the form does not overwrite the stored values.
    connect(list(QStringLiteral("bEm")), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            recomputeBirthday();
    });
    load();
}

// Both return null when the field has no control or its control is of another type.
QLineEdit *TFrmGoInput::edit(const QString &field) const { return qobject_cast<QLineEdit *>(control(field)); }
QComboBox *TFrmGoInput::list(const QString &field) const { return qobject_cast<QComboBox *>(control(field)); }

QLineEdit *TFrmGoInput::addEdit(QFormLayout *form, const QString &label, const QString &field)
{
    QLineEdit *e = makeEdit(field);
    form->addRow(label, e);
    return e;
}

QLineEdit *TFrmGoInput::makeEdit(const QString &field)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("DBEdit") + field);
    // A length limit is bound only for fields that have a known Gomast width.
    if (FieldLimit::width(QStringLiteral("Gomast"), field) > 0)
        FieldLimit::bind(e, QStringLiteral("Gomast"), field);
    // Stored under the lowercased field name, the same key addList and addPhone use.
    m_controls.insert(field.toLower(), e);
    m_keys->watch(e);
    return e;
}

QLineEdit *TFrmGoInput::addNumber(QFormLayout *form, const QString &label, const QString &field)
{
    QLineEdit *e = addEdit(form, label, field);
    // Optional minus sign, up to 12 digits and up to 2 decimals. "-1234.50" is accepted; "1.234"
    // is refused at the third decimal.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,12}(\\.[0-9]{0,2})?")), e));
    e->setAlignment(Qt::AlignRight);
    m_numberFields << field;
    return e;
}

QLineEdit *TFrmGoInput::addDate(QFormLayout *form, const QString &label, const QString &field)
{
    QLineEdit *e = addEdit(form, label, field);
    e->setObjectName(QStringLiteral("edt") + field); // not bound: loaded on show, written on confirm
    e->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    e->setMaxLength(10);
    // Allows only digits, spaces and dashes, up to 10 characters. Whether the text is a real date
    // is checked later, in btnOkClick.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 -]{0,10}")), e));
    m_dateFields << field;
    return e;
}

QComboBox *TFrmGoInput::addList(QFormLayout *form, const QString &label, const QString &field, const QStringList &items,
                                bool editable)
{
    auto *c = new QComboBox;
    c->setObjectName(QStringLiteral("DBCombo") + field);
    c->setEditable(editable);
    // Only editable lists get a length limit, since a fixed list can only yield its own items.
    if (editable)
        FieldLimit::bind(c, QStringLiteral("Gomast"), field);
    c->addItems(items);
    m_controls.insert(field.toLower(), c);
    m_keys->watch(c);
    form->addRow(label, c);
    return c;
}

QWidget *TFrmGoInput::addPhone(QFormLayout *form, const QString &label, const QString &field)
{
    auto *e = new TPhoneDBEdit;
    e->setObjectName(QStringLiteral("DBEdit") + field);
    e->setFieldName(field);
    FieldLimit::bind(e, QStringLiteral("Gomast"), field);
    m_controls.insert(field.toLower(), e);
    m_keys->watch(e);
    form->addRow(label, e);
    return e;
}

// Refills the staff list while keeping the text already chosen. The leading blank item lets a
// member have no staff. If the query fails, only the blank item remains.
void TFrmGoInput::fillStaff()
{
    QComboBox *staff = list(QStringLiteral("DamdangName"));
    const QString current = staff->currentText();
    staff->clear();
    staff->addItem(QString());
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT DamdangName FROM Damdang ORDER BY DamdangNo"));
    while (q.isActive() && q.next())
        staff->addItem(q.value(0).toString());
    staff->setCurrentText(current);
}

// Null or empty gives "0". Otherwise 'g' with 15 significant digits shows 1234567 as "1234567"
// rather than the 6-digit default's "1.23457e+06".
static QString numberText(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return QStringLiteral("0");
    return QString::number(v.toDouble(), 'g', 15);
}

void TFrmGoInput::load()
{
    m_loading = true;
    // Walks the record's own keys. Keys without a control are skipped, and controls whose field
    // the record lacks stay blank.
    for (auto it = m_record.cbegin(); it != m_record.cend(); ++it) {
        QWidget *w = control(it.key());
        if (!w)
            continue;
        const QString text = it.value().toString();
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            const bool number = m_numberFields.contains(it.key(), Qt::CaseInsensitive);
            const bool date = m_dateFields.contains(it.key(), Qt::CaseInsensitive);
            // Numbers are normalised by numberText. Dates are trimmed, since an empty date is
            // stored as a single space.
            e->setText(number ? numberText(it.value()) : date ? text.trimmed() : text);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Requires an exact text match. Empty text finds no item and leaves a fixed list with
            // no selection.
            int i = c->findText(text);
            if (i < 0 && !text.isEmpty()) {
                c->addItem(text); // an old value outside the list stays visible (and is refused for the kind)
                i = c->count() - 1;
            }
            if (c->isEditable())
                c->setEditText(text);
            else
                c->setCurrentIndex(i);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            m->setPlainText(text);
        }
    }
    m_loading = false;
}

QVariantMap TFrmGoInput::record() const
{
    // Starting from the original map keeps fields without a control unchanged and adds no keys the
    // record did not have.
    QVariantMap r = m_record;
    for (auto it = r.begin(); it != r.end(); ++it) {
        QWidget *w = control(it.key());
        if (!w)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (m_numberFields.contains(it.key(), Qt::CaseInsensitive))
                it.value() = e->text().toDouble();
            else if (m_dateFields.contains(it.key(), Qt::CaseInsensitive))
                it.value() = e->text().trimmed().isEmpty() ? QStringLiteral(" ") : e->text().trimmed();
            else
                it.value() = e->text();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            it.value() = c->currentText();
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            it.value() = m->toPlainText();
        }
    }
    return r;
}

// Locks or unlocks the period fields: the two dates and the remaining count. Fields without an
// edit are skipped.
void TFrmGoInput::setPeriodReadOnly(bool readOnly)
{
    for (const char *f : {"StartDate", "EndDate", "Jancount"})
        if (QLineEdit *e = edit(QString::fromLatin1(f)))
            e->setReadOnly(readOnly);
}

void TFrmGoInput::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fillStaff();
    m_loading = true;
    // On every show, replaces the date edits with the record's trimmed values. m_loading blocks
    // the birthday recomputation while this runs.
    for (const QString &f : std::as_const(m_dateFields))
        edit(f)->setText(m_record.value(f).toString().trimmed());
    m_loading = false;
    m_pages->setCurrentIndex(0);
    // Each show starts on the first page, with focus on the member kind.
    control(QStringLiteral("Gubun"))->setFocus();
}

void TFrmGoInput::btnOkClick()
{
    // The kind is checked before the dates, and the first failure switches to its page and focuses
    // the control.
    if (!Kinds.contains(list(QStringLiteral("Gubun"))->currentText())) {
        Prompter::current().warning(MemberText::KindMissing);
        m_pages->setCurrentIndex(0);
        control(QStringLiteral("Gubun"))->setFocus();
        return;
    }
    for (const QString &f : std::as_const(m_dateFields)) {
        QLineEdit *e = edit(f);
        // An empty date passes. Only non-empty text must look like a date.
        if (!e->text().trimmed().isEmpty() && !DateText::looksLikeDate(e->text())) {
            Prompter::current().warning(MemberText::BadDate);
            // The edit's parent is the tab page it was laid out on, so this brings the bad field
            // into view.
            m_pages->setCurrentWidget(e->parentWidget());
            e->setFocus();
            return;
        }
    }
    QVariantMap r = record();
    // The key is taken from m_no, not from the controls, so the save targets the member this form
    // was opened for.
    r[QStringLiteral("No")] = m_no;
    // Only what was changed here is written: a sale another desk made while the form was open stays.
    const MemberStore::Result result = MemberStore::saveChanges(Database::current(), m_record, r);
    if (!result.ok) {
        Prompter::current().error(result.error);
        return;
    }
    // The number the save reports replaces m_no, and m_saved records that a save happened before
    // the dialog is accepted.
    m_no = result.no;
    m_saved = true;
    accept();
}

void TFrmGoInput::btnGonoClick()
{
    // The number dialog starts from the number currently shown and the record's No.
    TFrmGonoEdit dlg(edit(QStringLiteral("Gono"))->text(), m_no, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    edit(QStringLiteral("Gono"))->setText(dlg.newGono());
    // The original map takes the new number too, so the comparison in btnOkClick does not count it
    // as an edit made in this form.
    m_record[QStringLiteral("Gono")] = dlg.newGono();
    // The image path is carried over only for a member that already has a No.
    if (m_no > 0)
        m_record[QStringLiteral("imgpath")] = dlg.newImgPath();
}

void TFrmGoInput::postalSearch(int kind, const QString &post, const QString &line1, const QString &line2)
{
    if (!postalSearchHook())
        return;
    // The current three values are passed to the hook as its starting point. A false return, such
    // as a cancelled search, leaves the edits untouched.
    PostalAddress found{edit(post)->text(), edit(line1)->text(), edit(line2)->text()};
    if (!postalSearchHook()(this, kind, found))
        return;
    edit(post)->setText(found.post);
    edit(line1)->setText(found.line1);
    edit(line2)->setText(found.line2);
    // The house number goes after the district, so typing goes on at the end of line 2.
    edit(line2)->setFocus();
    edit(line2)->end(false);
}

void TFrmGoInput::recomputeBirthday()
{
    // Works from the typed birth date, the solar/lunar choice and today's date from Clock.
    const Birthday::Result r =
        Birthday::thisYear(edit(QStringLiteral("BirthDay"))->text(), list(QStringLiteral("bEm"))->currentText(), Clock::today());
    // Input that cannot be read changes neither this year's birthday nor the age.
    if (!r.valid)
        return;
    if (!r.keep) // a failed lunar conversion empties it: last year's date would greet wrongly
        edit(QStringLiteral("yBirthDay"))->setText(r.yBirthDay);
    // The age is updated whenever the result is valid, even when this year's birthday is kept.
    edit(QStringLiteral("Nai"))->setText(QString::number(r.nai));
}
