#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/MainWindowControls.h"
#include "platform/qt/QtButton.h"
#include "platform/qt/QtDebugList.h"
#include "platform/qt/QtHostList.h"
#include "platform/qt/QtImage.h"
#include "platform/qt/QtTextField.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quorvik::platform::layout {
struct ControlDesign;
}

namespace quorvik::qt {

// The main window, built from the window's design (platform/MainWindowLayout.h): the page control
// with its pages on a fixed client area. Every control carries its designed name as its object
// name, so tests and screen readers find it.
class QtMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit QtMainWindow(const platform::ExceptionGuard& guard);
    ~QtMainWindow() override;

    platform::MainWindowControls Controls();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the main window is the one way to end the program.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Adapters;

    void Place(const platform::layout::ControlDesign& design);
    // The window itself, a page or a control, by its designed name.
    QWidget* Find(std::string_view name) const;
    template <typename Widget> Widget& Named(std::string_view name) const { return static_cast<Widget&>(*Find(name)); }
    void CentreOnScreen();

    const platform::ExceptionGuard& guard_;
    std::map<std::string, QWidget*, std::less<>> named_;
    std::unique_ptr<Adapters> adapters_;
    bool placed_ = false;
};

} // namespace quorvik::qt
