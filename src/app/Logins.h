#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The named logins of UserList and what each level may do with them.
namespace Logins {

// The name the master login is created with; it may be renamed later.
inline const QString MasterName = QStringLiteral("마스터");

namespace Text {
inline const QString UnknownUser = QStringLiteral("등록되지 않은 사용자.");
inline const QString WrongPassword = QStringLiteral("비밀번호가 틀립니다.");
inline const QString Mismatch = QStringLiteral("비밀번호가  일치 하지 않습니다.");
inline const QString OnlyUnrestricted = QStringLiteral("사용할 권한이 없습니다.\r\r기능제한이 없는 관리자만 허용되는 기능입니다.");
inline const QString OnlyOwn = QStringLiteral("사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다.");
inline const QString MasterUndeletable = QStringLiteral("마스터 관리자는  삭제 할 수 없습니다.");
inline const QString ConfirmDelete = QStringLiteral("선택된 관리자가 삭제됩니다.\r\r관리자를 삭제할까요?");
inline const QString NameMissing = QStringLiteral("성명을 입력하세요.");
inline const QString NameTaken = QStringLiteral("이미 등록된 사용자입니다.\r\r다른 성명을 입력하세요.");
inline const QString MasterNameTaken = QStringLiteral("마스터 관리자의 성명은 다른 사용자가 쓸 수 없습니다.\r\r다른 성명을 입력하세요.");
inline const QString Locked = QStringLiteral("비밀번호가 정해지지 않은 사용자입니다.\r\r마스터 관리자가 비밀번호를 지정한 후 로그인하세요.");
inline const QString MustChange = QStringLiteral("초기 비밀번호를 새 비밀번호로 바꾼 후 로그인할 수 있습니다.");
inline const QString NewPasswordMissing = QStringLiteral("새 비밀번호를 입력하세요.");
inline const QString NewPasswordSame = QStringLiteral("지금의 비밀번호와 다른 비밀번호를 입력하세요.");
inline const QString PasswordChanged = QStringLiteral("비밀번호가 변경되었습니다.");
// After the level in the login list, for a login that has no password of its own yet.
inline const QString LockedTag = QStringLiteral(" (잠김)");
inline const QString MustChangeTag = QStringLiteral(" (초기 비밀번호)");
} // namespace Text

struct Row {
    qint64 num = -1;   // -1: a login not saved yet
    QString name;
    QString passwd;    // the stored hash, empty, or one of LoginMarks
    QString level;
    // The master is the first row of the list: it is created when the list is empty and can
    // never be deleted, so its key stays the lowest whatever it is called.
    bool master = false;
    bool isMaster() const { return master; }
};

// The master's initial password, [Login] MasterPassword in Corvane.ini (default "9264").
QString initialMasterPassword();
// Creates the master login when the list is empty. Returns the status line to show then
// ("로그인(초기암호:9264)"), empty when nothing was created.
QString ensureMaster();

QStringList names();                 // every dName in key order
QList<Row> rows();                   // in key order
Row row(qint64 num);                 // num -1 when absent
// The first row whose name equals the typed one without regard to case.
Row findByName(const QString &name);

// Locked: the login has no password yet and is refused whatever is typed. MustChange: the
// initial master password was typed for a login that must choose its own first; nobody is
// logged in until changePassword succeeds.
enum class CheckResult { Ok, UnknownUser, WrongPassword, Locked, MustChange };
// On Ok the login state takes the name as typed and the row's level.
CheckResult check(const QString &typedName, const QString &typedPassword);
QString checkText(CheckResult result);

// A login replaces its password at the login: the current one must pass the check (for a
// MustChange login, the initial master password), the new one be typed twice, not be empty
// and differ from the current one. On success the login state is set as check() sets it on
// Ok. Returns the message to show, empty on success.
QString changePassword(const QString &typedName, const QString &currentPassword, const QString &newPassword,
                       const QString &confirmation);

// The level as the login list shows it, with a tag for a login that has no password of its own.
QString shownLevel(const Row &row);

// What the current login may do in the list. A refusal carries its message.
struct Decision {
    bool allowed = false;
    QString message;
    bool errorBox = false;   // shown as an error rather than a warning
    bool nameLocked = false; // the entry may not change the name
    bool levelLocked = false;
};
Decision mayAdd(const QString &currentLevel);
Decision mayEdit(const QString &currentLevel, const QString &currentUser, const Row &target);
Decision mayDelete(const QString &currentLevel, const Row &target);

// The login entry's "적용". Names are unique as the login check finds them (letter case
// ignored); a name already held, the master's above all, is refused. Rights are checked again here against the current login, so
// a locked name or level stays as stored whatever the entry sent. Returns the message to
// show, empty on success (row.num then holds the saved row's number).
// shown is the login as the entry showed it: a login another desk changed (name, level or
// password) or deleted since is refused with RowCheck::ChangedRefusal and nothing written. A
// caller that showed none passes a shown of another num: then only a deleted login is refused.
QString save(Row &row, const QString &password, const QString &confirmation, const Row &shown = {});
// Deletes after the rights check; the caller has asked the question. Empty on success. A
// login no longer as shown (the list's copy; another num: only a deleted one) is refused.
QString remove(qint64 num, const Row &shown = {});

} // namespace Logins
