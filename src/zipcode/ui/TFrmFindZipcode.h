#pragma once

#include "zipcode/PostalService.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "우편번호 검색": the postal service's road-name search, 50 rows a page, or the downloaded
// road-name table when the club has no service key or the service cannot be reached. Taking a
// row splits its road address into the two address lines.
class TFrmFindZipcode : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFindZipcode(QWidget *parent = nullptr);
    ~TFrmFindZipcode() override;

    // 1: the home address is filled, 2: the work address.
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // What was taken, once the window was accepted.
    QString zipcode() const { return m_zipcode; }
    QString line1() const { return m_line1; }
    QString line2() const { return m_line2; }

    bool offline() const { return m_offline; }
    bool busy() const { return m_service && m_service->busy(); }

    QLineEdit *edtFindText() const { return m_find; }
    QPushButton *btnSearch() const { return m_search; }
    QPushButton *btnNext() const { return m_next; }
    QLabel *dspCount() const { return m_count; }
    QLabel *dspPage() const { return m_page; }
    QLabel *dspMode() const { return m_mode; }
    QPlainTextEdit *ErrLog() const { return m_errLog; }
    QTableView *grid() const { return m_grid; }

    void btnSearchClick();
    void btnNextClick();
    void takeRow();
    void savePosition(); // "위치고정"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestPage(int page);
    void pageArrived(PostalService::Outcome outcome, const PostalQuery::Page &page, const QString &error);
    void searchOffline(const QString &text);
    void showCounters();
    void appendRows(const QList<PostalQuery::Row> &rows);
    void setOffline(const QString &why);
    void restorePosition();

    int m_tag = 1;
    PostalService *m_service = nullptr;
    bool m_offline = false;
    QString m_text;          // the search being paged
    bool m_fresh = false;    // the page under way starts a new search
    int m_totalCount = 0, m_totalPage = 0, m_currentPage = 0;
    QString m_zipcode, m_line1, m_line2;

    QLineEdit *m_find = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_page = nullptr;
    QLabel *m_mode = nullptr;
    QPlainTextEdit *m_errLog = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_rows = nullptr;
};
