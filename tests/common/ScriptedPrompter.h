#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QStringList>

// Answers questions and inputs from a queue and records every text shown. Installed for
// its lifetime.
class ScriptedPrompter : public Prompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void message(Kind kind, const QString &text, const QString &title = {}) override;
    bool question(Kind kind, const QString &text, const QString &title = {}) override;
    bool input(const QString &title, const QString &prompt, QString &value, int maxBytes = 0) override;

    // Queued answers; when a queue is empty questions get No and inputs are cancelled.
    QList<bool> answers;
    QList<QString> inputs; // a null QString cancels

    QStringList shown;     // every message, question and input prompt, in order
    QList<int> inputWidths; // the width each input was asked with (0: none)
    QStringList inputTitles;
    QList<Kind> kinds;
    QStringList messageTitles; // the title of each message box, in order
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
    void clear() { shown.clear(); kinds.clear(); }

private:
    Prompter *m_previous = nullptr;
};
