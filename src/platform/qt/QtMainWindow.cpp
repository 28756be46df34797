#include "platform/qt/QtMainWindow.h"

#include "platform/MainWindowLayout.h"
#include "platform/qt/QtHostListBox.h"
#include "platform/qt/QtPictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <stdexcept>
#include <string>

namespace quorvik::qt {

namespace {

namespace layout = platform::layout;
using platform::Picture;

// Stands in for the window's face (layout::kFontFace) at its pixel height, in a sans font that
// every Debian desktop has.
QFont WindowFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(layout::kFontPixelHeight);
    return font;
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakePage(QTabWidget& pages, const layout::PageDesign& design) {
    auto* page = new QWidget;
    page->setObjectName(Latin1(design.name));
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Button);
    pages.addTab(page, Latin1(design.caption));
    return page;
}

QWidget* MakeControl(QWidget& parent, const layout::ControlDesign& design) {
    switch (design.kind) {
    case layout::ControlKind::PageControl:
        return new QTabWidget(&parent);
    case layout::ControlKind::Panel: {
        auto* panel = new QFrame(&parent);
        panel->setFrameShape(QFrame::NoFrame);
        return panel;
    }
    case layout::ControlKind::HostList:
        return new QtHostListBox(&parent);
    case layout::ControlKind::Caption:
        return new QLabel(Latin1(design.caption), &parent);
    case layout::ControlKind::TextField:
        return new QLineEdit(&parent);
    case layout::ControlKind::Image:
        return new QLabel(&parent);
    case layout::ControlKind::Button: {
        auto* button = new QPushButton(Latin1(design.caption), &parent);
        button->setAutoDefault(false);
        return button;
    }
    case layout::ControlKind::DebugList:
        return new QListWidget(&parent);
    }
    throw std::logic_error("a control of a kind the window cannot make");
}

} // namespace

struct QtMainWindow::Adapters {
    Adapters(const QtMainWindow& w, const platform::ExceptionGuard& guard)
        : lstStatusHosts(w.Named<QtHostListBox>("lstStatusHosts"), guard),
          txtLastUpdate(w.Named<QLineEdit>("txtLastUpdate")), txtPointsTo(w.Named<QLineEdit>("txtPointsTo")),
          imgStatus(w.Named<QLabel>("imgStatus"), layout::Design("imgStatus").picture),
          imgGreen(w.Named<QLabel>("imgGreen"), layout::Design("imgGreen").picture),
          imgYellow(w.Named<QLabel>("imgYellow"), layout::Design("imgYellow").picture),
          imgRed(w.Named<QLabel>("imgRed"), layout::Design("imgRed").picture),
          txtCurrentIP(w.Named<QLineEdit>("txtCurrentIP")), cmdUpdate(w.Named<QPushButton>("cmdUpdate"), guard),
          lstHosts(w.Named<QtHostListBox>("lstHosts"), guard), cmdAdd(w.Named<QPushButton>("cmdAdd"), guard),
          cmdEdit(w.Named<QPushButton>("cmdEdit"), guard), cmdDelete(w.Named<QPushButton>("cmdDelete"), guard),
          lstDebug(w.Named<QListWidget>("lstDebug")) {}

    QtHostList lstStatusHosts;
    QtTextField txtLastUpdate;
    QtTextField txtPointsTo;
    QtImage imgStatus;
    QtImage imgGreen;
    QtImage imgYellow;
    QtImage imgRed;
    QtTextField txtCurrentIP;
    QtButton cmdUpdate;
    QtHostList lstHosts;
    QtButton cmdAdd;
    QtButton cmdEdit;
    QtButton cmdDelete;
    QtDebugList lstDebug;
};

QtMainWindow::QtMainWindow(const platform::ExceptionGuard& guard)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      guard_(guard) {
    setObjectName(Latin1(layout::kWindowName));
    setWindowTitle(Latin1(layout::kWindowCaption));
    setWindowIcon(IconFor(Picture::TrafficLightGreen));
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedSize(layout::kClientWidth, layout::kClientHeight);

    named_.emplace(layout::kWindowName, this);
    for (const layout::ControlDesign& design : layout::kControls) {
        Place(design);
    }
    // Each caption names its field for screen readers.
    for (const layout::ControlDesign& design : layout::kControls) {
        if (!design.names.empty()) {
            Named<QLabel>(design.name).setBuddy(&Named<QWidget>(design.names));
        }
    }
    adapters_ = std::make_unique<Adapters>(*this, guard_);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::Place(const layout::ControlDesign& design) {
    QWidget* control = MakeControl(Named<QWidget>(design.parent), design);
    control->setObjectName(Latin1(design.name));
    if (design.kind == layout::ControlKind::Caption) {
        control->move(design.place.left, design.place.top);
        control->adjustSize();
    } else {
        control->setGeometry(design.place.left, design.place.top, design.place.width, design.place.height);
    }
    if (!design.visible) {
        control->hide();
    }
    named_.emplace(design.name, control);
    if (design.kind == layout::ControlKind::PageControl) {
        auto& pages = static_cast<QTabWidget&>(*control);
        for (const layout::PageDesign& page : layout::kPages) {
            named_.emplace(page.name, MakePage(pages, page));
        }
        pages.setCurrentIndex(0);
    }
}

QWidget* QtMainWindow::Find(std::string_view name) const {
    const auto found = named_.find(name);
    if (found == named_.end()) {
        throw std::logic_error("the window's design has no control " + std::string(name));
    }
    return found->second;
}

platform::MainWindowControls QtMainWindow::Controls() {
    Adapters& a = *adapters_;
    return {a.lstStatusHosts, a.txtLastUpdate, a.txtPointsTo, a.imgStatus, a.imgGreen, a.imgYellow, a.imgRed,
            a.txtCurrentIP,   a.cmdUpdate,     a.lstHosts,    a.cmdAdd,    a.cmdEdit,  a.cmdDelete, a.lstDebug};
}

void QtMainWindow::showEvent(QShowEvent* event) {
    // Placed once, on the first show; after that the window stays where the user left it.
    if (!placed_) {
        placed_ = true;
        CentreOnScreen();
    }
    QWidget::showEvent(event);
}

void QtMainWindow::CentreOnScreen() {
    const QScreen* target = screen();
    if (!target) {
        return;
    }
    const QRect available = target->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

} // namespace quorvik::qt
