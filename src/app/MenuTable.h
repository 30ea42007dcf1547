#pragma once

#include <QList>
#include <QString>

// The main menu as data: captions, level tags and handler names. The main window builds
// its menu bar from it, and ApplyRights reads the tags back from the built actions.
struct MenuEntry {
    enum class Asks { Nothing, Period, Program, Days };

    QString caption;          // empty for a separator
    int tag = 0;              // 4: every login; 1: unrestricted logins only; 0: separator
    QString handler;          // e.g. "menuCustomerClick"; empty for a sub-menu
    QList<MenuEntry> children;
    int report = 0;           // report number for the report items
    int days = 0;             // days of report 103
    Asks asks = Asks::Nothing;
    QString keys;             // a key from the main window, in portable text ("Ctrl+M")

    bool isSeparator() const { return caption.isEmpty(); }
    bool isSubMenu() const { return !children.isEmpty(); }
};

namespace MenuTable {
const QList<MenuEntry> &mainMenu();
// Depth-first list of every entry (menus, items, separators).
QList<const MenuEntry *> flatten();
const MenuEntry *byHandler(const QString &handler);
} // namespace MenuTable

namespace Rights {
// 2 for "기능제한", 3 for "최소권한", 1 for anything else.
int threshold(const QString &level);
// Tag 4 is never touched (stays enabled); below 4 enabled exactly when tag >= threshold.
bool enabled(int tag, const QString &level);
} // namespace Rights
