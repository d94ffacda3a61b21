#include "app/message_box_service.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

#include "app/message_details.h"
#include "app/message_text.h"
#include "model/lang.h"

namespace {

// Where a widget of the box stands in its grid, for another to take its place.
struct GridPlace {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};

std::optional<GridPlace> placeOf(QGridLayout* grid, QWidget* widget) {
    const int index = grid && widget ? grid->indexOf(widget) : -1;
    if (index < 0) return std::nullopt;
    GridPlace place;
    grid->getItemPosition(index, &place.row, &place.column, &place.rows, &place.columns);
    return place;
}

// The box's label keeps the message (the box copies it with Ctrl+C) but is not
// shown: the message text takes its place. A label breaks lines only between
// words, so a long name or path (as a refusal or the lock message quotes it)
// would run past the box's edge.
void showAsText(QMessageBox& box, const QString& message) {
    box.setText(message);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const std::optional<GridPlace> place = placeOf(grid, label);
    if (!place) return;
    label->hide();
    grid->addWidget(new MessageText(message), place->row, place->column, place->rows,
                    place->columns);
}

// A button left of the box's own shows the details below them, and hides them
// again. Not one of the box's buttons, as any of those closes the box; nor the
// box's own details, which would lay out every line of them as a text before
// the box could show. The view is made when the details are first shown.
void addDetails(QMessageBox& box, const dialogs::MessageDetails& details) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    const std::optional<GridPlace> place = placeOf(grid, buttons);
    if (!place) return;
    grid->removeWidget(buttons);
    auto* toggle = new QPushButton(lang::kCAP_SHOW_DETAILS());
    toggle->setObjectName(QStringLiteral("varnola_details_button"));
    // Return still presses OK.
    toggle->setAutoDefault(false);
    auto* line = new QHBoxLayout;
    line->addWidget(toggle);
    line->addStretch();
    line->addWidget(buttons);
    grid->addLayout(line, place->row, place->column, place->rows, place->columns);
    const int detailsRow = grid->rowCount();
    QObject::connect(
        toggle, &QPushButton::clicked, &box, [&box, &details, grid, toggle, detailsRow] {
            auto* view = box.findChild<MessageDetailsView*>();
            if (!view) {
                view = new MessageDetailsView(details);
                view->setObjectName(QStringLiteral("varnola_message_details"));
                view->hide();
                grid->addWidget(view, detailsRow, 0, 1, grid->columnCount());
            }
            const bool show = view->isHidden();
            view->setVisible(show);
            toggle->setText(show ? lang::kCAP_HIDE_DETAILS() : lang::kCAP_SHOW_DETAILS());
        });
}

void showBox(const QString& title, const QString& message, const dialogs::MessageDetails* details) {
    QMessageBox box;
    showAsText(box, message);
    box.setWindowTitle(title);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (details && details->count() > 0) addDetails(box, *details);
    box.exec();
}

} // namespace

void MessageBoxService::showMessage(const QString& title, const QString& message) {
    showBox(title, message, nullptr);
}

void MessageBoxService::showMessage(const QString& title, const QString& message,
                                    const dialogs::MessageDetails& details) {
    showBox(title, message, &details);
}

int32_t MessageBoxService::askQuestion(const QString& title, const QString& message,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption) {
    QMessageBox box;
    showAsText(box, message);
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);

    // The cancel button always exists and is the escape button, hidden when it has
    // no caption: Escape and the close box then answer "cancel", never the action.
    QPushButton* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate = box.addButton(alternateCaption, QMessageBox::DestructiveRole);
    action->setVisible(!actionCaption.isEmpty());
    cancel->setVisible(!cancelCaption.isEmpty());
    alternate->setVisible(!alternateCaption.isEmpty());
    box.setEscapeButton(cancel);
    if (!actionCaption.isEmpty()) box.setDefaultButton(action);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == action) return 0;
    if (clicked == alternate) return 2;
    return 1;
}
