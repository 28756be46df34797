// A small program with a real notification icon on the Qt backend, for desktop tests: its window
// starts hidden, a double-click on the icon brings it back, and closing it (or Escape in it)
// removes the icon and, shortly after, ends the program with status 0. A right click on the icon
// opens its menu, whose default item does what the double-click does and whose "Say" item prints
// that it was chosen.
#include "platform/ExceptionGuard.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtTrayBackend.h"
#include "tray/SysTray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace quorvik;

class HarnessApplication : public platform::IApplication {
public:
    void SetTitle(const std::string&) override {}
    void Minimize() override {}
    void Restore() override {}
    void BringToFront() override {}
    void HideTaskbarEntry() override {}
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void SetOnActivate(std::function<void()>) override {}
    void SetOnIdle(std::function<void()>) override {}
    void HandleException(std::exception_ptr) override { std::fputs("a tray handler failed\n", stderr); }
};

class HarnessWindow : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (onClose) {
            onClose();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName("quorvik-tray-harness");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    HarnessWindow window;
    window.setWindowTitle("Quorvik tray harness");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Brought back by a double-click on the tray icon."));
    window.resize(240, 80);

    HarnessApplication harnessApplication;
    qt::QtTrayBackend backend(harnessApplication);
    backend.SetMainWindow(&window);
    const auto show = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    std::unique_ptr<TNotificationIcon> sysTray =
        CreateSysTray(nullptr, backend.Platform(), [&show](platform::TObject*) { show(); });
    platform::ExceptionGuard guard;
    qt::QtMenus menus(backend.Shell(), guard);
    std::vector<platform::MenuEntry> entries;
    entries.push_back(platform::MenuEntry::Item("Sh&ow", show).AsDefault());
    entries.push_back(platform::MenuEntry::Item("&Say", [] {
        std::puts("menu item chosen: say");
        std::fflush(stdout);
    }));
    std::unique_ptr<platform::TPopupMenu> menu = menus.CreateTrayMenu(nullptr, std::move(entries));
    sysTray->SetPopupMenu(menu.get());
    std::printf("tray icon shown: %s\n", sysTray->IconShown() ? "yes" : "no");
    std::fflush(stdout);

    // The program stays a moment after the icon goes, so that a test can see the icon removed by
    // the component rather than by the program's end.
    window.onClose = [&] {
        sysTray.reset();
        QTimer::singleShot(1500, &application, &QCoreApplication::quit);
    };
    return application.exec();
}
