#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantMap>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "회원 [등록 / 수정]": one member's row in four tabs. It works on a copy of the row; only
// "적용(F9)" stores it (with the name copied to the detail tables), so a cancelled new member
// leaves nothing behind.
class TFrmGoInput : public QDialog
{
    Q_OBJECT
public:
    // record: a stored row (with its No) or MemberStore::newRecord(...) (No 0 or absent).
    explicit TFrmGoInput(const QVariantMap &record, QWidget *parent = nullptr);

    // Period dates and the remaining count are read-only for restricted logins.
    void setPeriodReadOnly(bool readOnly);

    QVariantMap record() const; // the row as the controls show it
    qint64 savedNo() const { return m_no; }
    bool saved() const { return m_saved; }

    QWidget *control(const QString &field) const { return m_controls.value(field.toLower()); }
    QLineEdit *edit(const QString &field) const;
    QComboBox *list(const QString &field) const;
    QTabWidget *pages() const { return m_pages; }

    // The postal-code search of the "검색" buttons: kind 1 is the home address, 2 the work
    // address; fills post code and both address lines; false when cancelled. Without one the
    // buttons stay disabled.
    struct PostalAddress {
        QString post, line1, line2;
    };
    using PostalSearch = std::function<bool(QWidget *owner, int kind, PostalAddress &address)>;
    static void setPostalSearch(PostalSearch search);

public slots:
    void btnOkClick();
    void btnGonoClick();
    void recomputeBirthday();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *makeEdit(const QString &field);
    QLineEdit *addEdit(class QFormLayout *form, const QString &label, const QString &field);
    QLineEdit *addNumber(class QFormLayout *form, const QString &label, const QString &field);
    QLineEdit *addDate(class QFormLayout *form, const QString &label, const QString &field);
    QComboBox *addList(class QFormLayout *form, const QString &label, const QString &field, const QStringList &items,
                       bool editable = false);
    QWidget *addPhone(class QFormLayout *form, const QString &label, const QString &field);
    void load();
    void fillStaff();
    void postalSearch(int kind, const QString &post, const QString &line1, const QString &line2);

    QVariantMap m_record;
    qint64 m_no = 0;
    bool m_saved = false;
    bool m_loading = false;
    QHash<QString, QWidget *> m_controls; // by lower-case field name
    QStringList m_numberFields, m_dateFields;
    QTabWidget *m_pages = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    class FormKeys *m_keys = nullptr;
};
