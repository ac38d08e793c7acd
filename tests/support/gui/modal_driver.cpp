/*
 * Polls every 10 ms, on a timer parented to the application, for a visible modal widget other than
 * the one active at the call. It runs the action on that widget once, or records a failure after
 * timeoutMs; either way the timer stops and deletes itself.
 */
#include "tests/support/gui/modal_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

void WhenModalShown(std::function<void(QWidget &modal)> action, int timeoutMs) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto *poll = new QTimer(qApp);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, before, started, timeoutMs, action = std::move(action)] {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != before && modal->isVisible()) {
      poll->stop();
      poll->deleteLater();
      action(*modal);
      return;
    }
    if (started->elapsed() > timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no modal window came up";
    }
  });
  poll->start(10);
}
