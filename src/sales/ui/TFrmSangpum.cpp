/*
 * Builds the goods list screen on CatalogueListScreen, showing code, name and price, with a search
 * button and a close button added to its button row. The list first loads in code order; openEntry
 * opens TFrmSangpumInput for one row and reports what it saved. A search, from the button or from
 * the base screen's search hook, asks for a name, reloads the list in name order and selects the
 * first goods at or after the typed text.
 */
#include "TFrmSangpum.h"

#include "PricedEntry.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "sales/CatalogueText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

TFrmSangpum::TFrmSangpum(QWidget *parent)
    : CatalogueListScreen(Catalogue::Kind::Goods, QStringLiteral("상품등록"), QStringLiteral("FrmSangpum"),
                          {QStringLiteral("SangCode"), QStringLiteral("SangPumName"), QStringLiteral("Pay")},
                          QStringLiteral("추가"), parent)
{
    auto *find = addButton(QStringLiteral("검색"));
    find->setObjectName(QStringLiteral("btnSearch"));
    connect(find, &QPushButton::clicked, this, &TFrmSangpum::btnSearchClick);
    buttonRow()->addStretch();
    auto *close = addButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setSearchable(true);
    // Sorting by SangCode, then by No, keeps rows with the same code in a stable order.
    load(QStringLiteral("SangCode, No"));
    resize(480, 420);
}

qint64 TFrmSangpum::openEntry(qint64 no)
{
    TFrmSangpumInput dlg(no, this);
    // Gives -1 when the entry dialog is cancelled, otherwise the number the dialog saved.
    return dlg.exec() == QDialog::Accepted ? dlg.savedNo() : -1;
}

void TFrmSangpum::btnSearchClick()
{
    QString text;
    if (Prompter::current().input(CatalogueText::GoodsSearchCaption, CatalogueText::GoodsSearchPrompt, text)) {
        // The list stays in name order from now on.
        load(QStringLiteral("SangPumName, No"));
        // A negative number means that no goods sort at or after the text, so the current row is
        // left as it is.
        const qint64 no = Catalogue::goodsAtOrAfter(Database::current(), text);
        if (no >= 0)
            selectNo(no);
    }
    // Focus goes back to the grid whether the prompt was accepted or cancelled.
    grid()->setFocus();
}
