#include "MenuTable.h"

#include "core/LoginState.h"

namespace {

using A = MenuEntry::Asks;

MenuEntry item(const char *caption, int tag, const char *handler)
{
    return {QString::fromUtf8(caption), tag, QString::fromUtf8(handler), {}, 0, 0, A::Nothing};
}

MenuEntry report(const char *caption, const char *handler, int number, A asks = A::Nothing, int days = 0)
{
    return {QString::fromUtf8(caption), 1, QString::fromUtf8(handler), {}, number, days, asks};
}

// The commands the desk runs many times a day get a key.
MenuEntry keyed(const char *caption, int tag, const char *handler, const char *keys)
{
    MenuEntry e = item(caption, tag, handler);
    e.keys = QString::fromLatin1(keys);
    return e;
}

MenuEntry sep() { return {}; }

MenuEntry menu(const char *caption, int tag, QList<MenuEntry> children)
{
    return {QString::fromUtf8(caption), tag, {}, std::move(children), 0, 0, A::Nothing};
}

QList<MenuEntry> build()
{
    return {
        menu("관     리", 4,
             {keyed("회원 관리", 4, "menuCustomerClick", "Ctrl+M"), keyed("입장권 발매", 4, "menuDayInClick", "Ctrl+T"),
              keyed("금전 출납", 1, "menuAccountClick", "Ctrl+A"),
              item("로그 오프", 4, "menuLogOffClick"), item("종  료", 4, "menuQuitClick")}),
        menu("프로그램", 1,
             {item("기초 항목", 1, "menuProInitClick"), item("프로그램 등록", 1, "menuProgItemsClick"),
              item("일일 입장권", 1, "menuTicketClick")}),
        menu("기초항목", 4,
             {item("상품등록", 1, "menuGoodsClick"), item("트레이너 등록", 1, "menuDamdangClick"),
              item("관리자 등록", 4, "menuManagerClick"), item("우편번호 등록", 1, "menuZipcodeClick"),
              item("기초설정", 1, "menuSetupClick"), item("사용자", 1, "menuUserClick")}),
        menu("보고서", 1,
             {menu("회원 관련", 1,
                   {report("회원등록 현황", "menuCustlistClick", 101),
                    report("미수회원 현황", "menuCustMisuListClick", 102),
                    menu("미방문 유효 회원 검색", 1,
                         {report("3일 이상 미방문", "menuNoneVisitList3DaysClick", 103, A::Nothing, 3),
                          report("5일 이상 미방문", "menuNoneVisitList5DaysClick", 103, A::Nothing, 5),
                          report("7일 이상 미방문", "menuNoneVisitList7DaysClick", 103, A::Nothing, 7),
                          report("X일 이상 미방문", "menuNoneVisitListxDaysClick", 103, A::Days)}),
                    report("기간 생일 회원 검색", "menuBirthDayListClick", 104, A::Period),
                    report("기간 만료 회원 검색", "menuEndCustListClick", 105, A::Period),
                    report("현재 유효 회원 검색", "menuValidCustListClick", 108), sep(),
                    report("회원별 기간 판매 합계", "menuCustSalesSumClick", 106, A::Period),
                    report("회원별 기간 등록 합계", "menuCustRegistSumClick", 107, A::Period)}),
              menu("프로그램 관련", 1,
                   {report("프로그램 현황", "menuProgitemsListClick", 201),
                    report("기간 프로그램 등록 현황", "menuProgRegistListClick", 202, A::Period),
                    report("기간 쿠폰  등록 현황", "menuCouponeListClick", 204, A::Period), sep(),
                    report("프로그램별  등록(유효)회원 현황", "menuProgCustListClick", 205, A::Program), sep(),
                    report("일별 프로그램 등록 합계", "menuDailyProgSumClick", 206, A::Period),
                    report("월별 프로그램 등록 합계", "menuMonthlyProgSumClick", 207, A::Period),
                    report("프로그램별 등록 합계", "menuProgSumClick", 208, A::Period)}),
              menu("판매 관련", 1,
                   {report("상품 등록 현황", "menuGoodsListClick", 301),
                    report("기간 판매 현황", "menuSalesListClick", 302, A::Period),
                    report("입장권 판매 현황", "menuTicketListClick", 303, A::Period), sep(),
                    report("일별 판매 합계", "menuDailySalesSumClick", 304, A::Period),
                    report("월별 판매 합계", "menuMonthlySalesSumClick", 305, A::Period)}),
              menu("방문 관련", 1,
                   {report("기간 방문 내역", "menuVisitListClick", 401, A::Period),
                    report("고객별  방문횟수", "menuCustVisitListClick", 402, A::Period)}),
              menu("라카 관련", 1,
                   {report("라카 사용 현황", "menuLockerListClick", 501),
                    report("라카 판매 현황", "menuLockerSalesListClick", 502, A::Period)}),
              report("일별 매출 합계", "menuPaySumClick", 601, A::Period)}),
        menu("자료관리", 4,
             {item("자료 백업", 4, "menuBackupClick"), item("자료 정리", 4, "menuDataRebuildClick"),
              item("자료 복구", 1, "menuRestoreClick"),
              item("기존 자료 가져오기", 1, "menuTableImportClick"), item("금년생일 정리", 4, "menuEventDayClick"), sep(),
              item("방문자료 삭제", 1, "menuClearVisitClick"), item("등록자료 삭제", 1, "menuClearRegistClick"),
              item("일일입장 삭제", 1, "menuClearTicketClick"), item("판매자료 삭제", 1, "menuClearSalesListClick"),
              item("고객매출자료 삭제", 1, "menuClearCustomerPayClick"),
              item("고객 주민등록번호 삭제", 1, "menuClearCustomerJunoClick"), sep(),
              item("전화번호 형식정리", 1, "MenuTelClick")}),
        menu("도움말", 4,
             {item("About", 4, "menuAboutClick"), item("도움말", 4, "menuHelpClick"),
              item("프로그램 업데이트", 4, "menuUpdateClick"), item("유틸리티 다운로드", 4, "menuUtilDownClick"),
              item("우편번호 다운로드", 4, "menuZipcodeDownClick"),
              item("음성 파일 다운로드", 4, "menuSoundDownLoadClick")}),
    };
}

void walk(const QList<MenuEntry> &entries, QList<const MenuEntry *> &out)
{
    for (const MenuEntry &e : entries) {
        out << &e;
        walk(e.children, out);
    }
}

} // namespace

namespace MenuTable {

const QList<MenuEntry> &mainMenu()
{
    static const QList<MenuEntry> menu = build();
    return menu;
}

QList<const MenuEntry *> flatten()
{
    QList<const MenuEntry *> out;
    walk(mainMenu(), out);
    return out;
}

const MenuEntry *byHandler(const QString &handler)
{
    for (const MenuEntry *e : flatten())
        if (e->handler == handler)
            return e;
    return nullptr;
}

} // namespace MenuTable

namespace Rights {

int threshold(const QString &level)
{
    if (level == LoginState::Restricted)
        return 2;
    if (level == LoginState::Minimal)
        return 3;
    return 1;
}

bool enabled(int tag, const QString &level) { return tag >= 4 || tag >= threshold(level); }

} // namespace Rights
