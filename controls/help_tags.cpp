#include "controls/help_tags.h"

#include <QEvent>
#include <QObject>
#include <QToolTip>
#include <QWidget>

namespace {
class OwnHelpTagOnly : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || !control->toolTip().isEmpty()) return false;
        // Taken here, the event does not travel on to the control's parents.
        QToolTip::hideText();
        event->accept();
        return true;
    }
};
} // namespace

void showOwnHelpTagOnly(QWidget* control) {
    static OwnHelpTagOnly filter;
    control->installEventFilter(&filter);
}
