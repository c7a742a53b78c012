#pragma once

#include <QLabel>

namespace pellex {

// A plain label that tells its owner when the mouse pointer comes over it and
// when it leaves, with itself as the sender; used as a web link. Colours, cursor
// and what a click does belong to the window that uses it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* owner = nullptr);

    // The label's event dispatch: enter and leave go to CMMouseEnter and
    // CMMouseLeave and stop there; everything else is a plain label's.
    bool dispatch(QEvent* message);

signals:
    void mouseEntered(QObject* sender);
    void mouseLeft(QObject* sender);
    // A left-button press and release both on the label.
    void clicked(QObject* sender);

protected:
    bool event(QEvent* e) override { return dispatch(e); }
    virtual void handleMouseEnter(QEvent* message);
    virtual void handleMouseLeave(QEvent* message);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};

} // namespace pellex
