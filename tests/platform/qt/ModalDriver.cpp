#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace quorvik::test {

namespace {
constexpr int kPollMs = 10;
constexpr int kGiveUpMs = 5000;
} // namespace

void WhenModalOpens(std::function<void(QWidget& modal)> action) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, action = std::move(action)] {
        *waited += kPollMs;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            poll->deleteLater();
            poll->stop();
            QPointer<QWidget> watched(modal);
            action(*modal);
            QTimer::singleShot(kGiveUpMs, [watched] {
                if (auto* dialog = qobject_cast<QDialog*>(watched.data()); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            });
        } else if (*waited >= kGiveUpMs) {
            poll->deleteLater();
            poll->stop();
        }
    });
    poll->start(kPollMs);
}

} // namespace quorvik::test
