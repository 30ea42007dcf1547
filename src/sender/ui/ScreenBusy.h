#pragma once

#include <functional>
#include <utility>

class QLabel;
class QWidget;

// What a screen has on its stack that must keep its screen: a send run, a message box, a
// dialog. While any of them is open the screen is neither deleted nor refilled by a hand-off;
// the last one to end calls idle (a hand-off that waited is then applied from the event loop,
// after the stack has unwound).
class ScreenBusy
{
public:
    explicit ScreenBusy(std::function<void()> idle) : m_idle(std::move(idle)) {}

    bool busy() const { return m_depth > 0; }

    // The label a screen shows its waiting note in (above its status bar; hidden while empty).
    static QLabel *noteLabel(QWidget *parent);

    // Held for as long as the run, box or dialog is open; holds nest.
    class Hold
    {
    public:
        explicit Hold(ScreenBusy &busy) : m_busy(busy) { ++m_busy.m_depth; }
        ~Hold()
        {
            if (--m_busy.m_depth == 0 && m_busy.m_idle)
                m_busy.m_idle();
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        ScreenBusy &m_busy;
    };

private:
    int m_depth = 0;
    std::function<void()> m_idle;
};
