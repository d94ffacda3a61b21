#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

// The OK/Cancel bar at the foot of an editor window: Cancel (index 0) on the
// left, OK (index 1) on the right, both anchored to the bar's right and bottom
// edges. The bar opens when it is first shown: it asks open() for the captions,
// makes OK the default button and shows its buttons. From then on the window it
// lies in closes nothing on Escape, and Return presses OK while OK is the
// default button, wherever the focus is (also on Cancel); a widget that takes
// Return itself, such as a multi-line text field, keeps it.
class contOk : public QWidget {
    Q_OBJECT
public:
    // A member of the bar's button array, told apart by its index.
    class UserChoiceButton : public QPushButton {
    public:
        UserChoiceButton(int32_t index, QWidget* parent);
        int32_t index() const { return m_index; }

    private:
        int32_t m_index;
    };

    explicit contOk(QWidget* parent = nullptr);

    // The member with that index (0 Cancel, 1 OK), nullptr for any other index.
    // Object names "btnUserChoice0" and "btnUserChoice1".
    QPushButton* btnUserChoice(int32_t index) const;

    void disableOk();
    void enableOk();
    // Whether Return presses OK.
    void setOkDefault();
    void setOkNotDefault();

    QSize sizeHint() const override { return QSize(206, 26); }

    // Kept for the embedding window; the bar neither reads nor writes them.
    QString CancelMessage;
    QString OkMessage;

signals:
    void CancelClick();
    void OkClick();

protected:
    // The captions as one text: the OK caption, ":", the Cancel caption. An
    // empty answer gives the catalogue's captions.
    virtual QString open();

    void btnUserChoice_Action(UserChoiceButton* button);
    void Event_Open();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeButtons();

    std::array<UserChoiceButton*, 2> m_buttons{};
    QWidget* m_window = nullptr;
    bool m_opened = false;
};
