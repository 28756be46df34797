#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/MainWindowControls.h"
#include "platform/qt/QtButton.h"
#include "platform/qt/QtDebugList.h"
#include "platform/qt/QtHostList.h"
#include "platform/qt/QtImage.h"
#include "platform/qt/QtTextField.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace quorvik::qt {

class HostListBox;

// The main window as designed: a fixed 253x193 client area holding the page control with the
// "Status", "Hosts" and "Debug" pages. Every control carries its designed name as its object
// name, so tests and screen readers find it.
class QtMainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 253;
    static constexpr int kClientHeight = 193;

    explicit QtMainWindow(const platform::ExceptionGuard& guard);
    ~QtMainWindow() override;

    platform::MainWindowControls Controls();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the main window is the one way to end the program.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Widgets;
    struct Adapters;

    void BuildStatusPage(QWidget& page);
    void BuildHostsPage(QWidget& page);
    void BuildDebugPage(QWidget& page);
    void CentreOnScreen();

    const platform::ExceptionGuard& guard_;
    std::unique_ptr<Widgets> widgets_;
    std::unique_ptr<Adapters> adapters_;
    bool placed_ = false;
};

} // namespace quorvik::qt
