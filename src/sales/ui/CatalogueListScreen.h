#pragma once

#include "sales/Catalogue.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>

class QTableView;
class QPushButton;
class QHBoxLayout;
class TableGridModel;

// The list screens of programs, ticket kinds, goods and trainers: a grid over the table and
// the add/edit/delete/close buttons. Keys in the grid: Insert adds, Enter edits, Delete
// deletes, Esc closes (and Space searches where the screen has a search).
class CatalogueListScreen : public QDialog
{
    Q_OBJECT
public:
    QTableView *grid() const { return m_grid; }
    TableGridModel *model() const { return m_model; }
    qint64 currentNo() const; // -1 without a current row
    bool selectNo(qint64 no);

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

protected:
    // columns: the fields shown, in order; buttons: captions of add, edit, delete (then close).
    CatalogueListScreen(Catalogue::Kind kind, const QString &caption, const QString &objectName,
                        const QStringList &columns, const QString &addCaption, QWidget *parent);

    // Shows the entry dialog for a new row (no < 0) or the row no; returns the No saved or -1.
    virtual qint64 openEntry(qint64 no) = 0;
    virtual void search() {}
    void setSearchable(bool on) { m_searchable = on; }
    void load(const QString &orderBy);
    void refresh();
    QHBoxLayout *buttonRow() const { return m_buttons; }
    QPushButton *addButton(const QString &caption);

    Catalogue::Kind m_kind;

private:
    void arrangeColumns();
    QVariantMap shownRow(int row) const; // every field of the grid's row, as the list read it

    QTableView *m_grid = nullptr;
    TableGridModel *m_model = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QStringList m_columns;
    QString m_orderBy;
    bool m_searchable = false;
};
