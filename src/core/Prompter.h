#pragma once

#include <QString>
#include <QStringList>

// Every message box, Yes/No question and one-line input goes through the current Prompter.
// The program installs one that shows Qt dialogs; tests install one that answers from a
// script and records what was shown.
class Prompter
{
public:
    enum class Kind { Information, Warning, Error, Confirmation };

    virtual ~Prompter() = default;

    virtual void message(Kind kind, const QString &text, const QString &title = {}) = 0;
    // Yes/No; true only on Yes.
    virtual bool question(Kind kind, const QString &text, const QString &title = {}) = 0;
    // One line of text; false when cancelled. maxBytes > 0: the text goes to a field of that
    // width in CP949 bytes, and the box stops there as the user types.
    virtual bool input(const QString &title, const QString &prompt, QString &value, int maxBytes = 0) = 0;

    void info(const QString &text) { message(Kind::Information, text); }
    void warning(const QString &text) { message(Kind::Warning, text); }
    void error(const QString &text) { message(Kind::Error, text); }
    bool confirm(const QString &text) { return question(Kind::Confirmation, text); }

    // The process-wide prompter. Without one installed, messages go to stderr and questions
    // are answered No.
    static Prompter &current();
    static void install(Prompter *prompter); // not owned
};

// Shows texts with the "\r" line breaks of the stored messages as plain line breaks.
QString displayText(const QString &text);
