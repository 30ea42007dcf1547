#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QAbstractItemView;
class QTableView;
class TableGridModel;

// Small pieces the entry dialogs of registrations and sales share.
namespace SalesEntry {

// An amount box: the "," go while it is edited and come back when the cursor leaves.
class AmountEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);
    void setAmount(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// ENTER moves to the next field, Up and Down to the previous and next one. onEnter may take
// ENTER for a field first (return true when it did).
class FieldOrder : public QObject
{
    Q_OBJECT
public:
    explicit FieldOrder(QObject *parent = nullptr) : QObject(parent) {}
    void setFields(const QList<QWidget *> &fields);
    void focusNext(QWidget *from);
    void focusPrevious(QWidget *from);
    std::function<bool(QWidget *)> onEnter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_fields;
};

// A catalogue list to pick from: ENTER or a double click takes the current row, ESC leaves.
class PickList : public QDialog
{
    Q_OBJECT
public:
    PickList(QWidget *parent, const QString &table, const QString &title, const QString &orderBy);
    QTableView *view() const { return m_view; }
    TableGridModel *model() const { return m_model; }
    QVariantMap chosen() const { return m_chosen; } // field -> value of the row taken

    // Opens modally; empty when nothing was taken.
    static QVariantMap pick(QWidget *parent, const QString &table, const QString &title, const QString &orderBy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take();
    QTableView *m_view;
    TableGridModel *m_model;
    QVariantMap m_chosen;
};

// Values of a row of a grid model, by field name.
QVariantMap rowValues(const TableGridModel *model, int row);

// Grid look shared with the other screens: dense, whole rows.
void styleGrid(QTableView *view);

} // namespace SalesEntry
