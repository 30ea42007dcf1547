#pragma once

#include "core/Prompter.h"

// The program's prompter: modal Qt message boxes with Korean buttons.
class DialogPrompter : public Prompter
{
public:
    void message(Kind kind, const QString &text, const QString &title = {}) override;
    bool question(Kind kind, const QString &text, const QString &title = {}) override;
    bool input(const QString &title, const QString &prompt, QString &value, int maxBytes = 0) override;
};
