#include "platform/qt/QtMainWindow.h"

#include "platform/qt/HostListBox.h"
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

namespace quorvik::qt {

namespace {

using platform::Picture;

// Stands in for the designed 8-point "MS Sans Serif": the same 11-pixel height in a sans font
// that every Debian desktop has.
QFont WindowFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

template <typename Widget> Widget* Place(QWidget& parent, const char* name, int left, int top, int width, int height) {
    auto* widget = new Widget(&parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label is as large as its caption, like an auto-sized label of the design.
QLabel* PlaceLabel(QWidget& parent, const char* name, int left, int top, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), &parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* PlaceButton(QWidget& parent, const char* name, int left, int top, int width, int height,
                         const char* caption) {
    auto* button = Place<QPushButton>(parent, name, left, top, width, height);
    button->setText(QString::fromLatin1(caption));
    button->setAutoDefault(false);
    return button;
}

QWidget* MakePage(QTabWidget& pages, const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Button);
    pages.addTab(page, QString::fromLatin1(caption));
    return page;
}

} // namespace

struct QtMainWindow::Widgets {
    QTabWidget* PageControl1 = nullptr;
    HostListBox* lstStatusHosts = nullptr;
    QLineEdit* txtLastUpdate = nullptr;
    QLineEdit* txtPointsTo = nullptr;
    QLabel* imgStatus = nullptr;
    QLabel* imgGreen = nullptr;
    QLabel* imgYellow = nullptr;
    QLabel* imgRed = nullptr;
    QLineEdit* txtCurrentIP = nullptr;
    QPushButton* cmdUpdate = nullptr;
    HostListBox* lstHosts = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QListWidget* lstDebug = nullptr;
};

struct QtMainWindow::Adapters {
    Adapters(const Widgets& w, const platform::ExceptionGuard& guard)
        : lstStatusHosts(*w.lstStatusHosts, guard), txtLastUpdate(*w.txtLastUpdate), txtPointsTo(*w.txtPointsTo),
          imgStatus(*w.imgStatus, Picture::TrafficLightUnlit), imgGreen(*w.imgGreen, Picture::TrafficLightGreen),
          imgYellow(*w.imgYellow, Picture::TrafficLightYellow), imgRed(*w.imgRed, Picture::TrafficLightRed),
          txtCurrentIP(*w.txtCurrentIP), cmdUpdate(*w.cmdUpdate, guard), lstHosts(*w.lstHosts, guard),
          cmdAdd(*w.cmdAdd, guard), cmdEdit(*w.cmdEdit, guard), cmdDelete(*w.cmdDelete, guard), lstDebug(*w.lstDebug) {}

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
      guard_(guard), widgets_(std::make_unique<Widgets>()) {
    setObjectName(QStringLiteral("frmQuorvik"));
    setWindowTitle(QStringLiteral("Quorvik"));
    setWindowIcon(IconFor(Picture::TrafficLightGreen));
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedSize(kClientWidth, kClientHeight);

    widgets_->PageControl1 = Place<QTabWidget>(*this, "PageControl1", 0, 0, kClientWidth, kClientHeight);
    BuildStatusPage(*MakePage(*widgets_->PageControl1, "TabSheet1", "Status"));
    BuildHostsPage(*MakePage(*widgets_->PageControl1, "TabSheet2", "Hosts"));
    BuildDebugPage(*MakePage(*widgets_->PageControl1, "TabSheet3", "Debug"));
    widgets_->PageControl1->setCurrentIndex(0);

    adapters_ = std::make_unique<Adapters>(*widgets_, guard_);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::BuildStatusPage(QWidget& page) {
    Widgets& w = *widgets_;

    // The hidden picture sources come first, so that the visible controls lie above them.
    w.imgGreen = Place<QLabel>(page, "imgGreen", 0, 8, 32, 32);
    w.imgYellow = Place<QLabel>(page, "imgYellow", 0, 9, 32, 32);
    w.imgRed = Place<QLabel>(page, "imgRed", 0, 8, 32, 32);
    for (QLabel* source : {w.imgGreen, w.imgYellow, w.imgRed}) {
        source->hide();
    }

    auto* panel = Place<QFrame>(page, "Panel1", 0, 8, 241, 105);
    panel->setFrameShape(QFrame::NoFrame);
    w.lstStatusHosts = Place<HostListBox>(*panel, "lstStatusHosts", 0, 0, 97, 105);
    QLabel* lastUpdateCaption = PlaceLabel(*panel, "Label2", 104, 8, "Last Update Attempt:");
    w.txtLastUpdate = Place<QLineEdit>(*panel, "txtLastUpdate", 112, 24, 121, 21);
    QLabel* pointsToCaption = PlaceLabel(*panel, "Label3", 104, 56, "Points To:");
    w.txtPointsTo = Place<QLineEdit>(*panel, "txtPointsTo", 112, 72, 89, 21);
    w.imgStatus = Place<QLabel>(*panel, "imgStatus", 208, 64, 32, 32);

    QLabel* currentIpCaption = PlaceLabel(page, "Label1", 8, 120, "Current IP Address:");
    w.txtCurrentIP = Place<QLineEdit>(page, "txtCurrentIP", 16, 136, 121, 21);
    w.cmdUpdate = PlaceButton(page, "cmdUpdate", 152, 120, 89, 41, "Update Host");

    // Each caption names its field for screen readers.
    lastUpdateCaption->setBuddy(w.txtLastUpdate);
    pointsToCaption->setBuddy(w.txtPointsTo);
    currentIpCaption->setBuddy(w.txtCurrentIP);
}

void QtMainWindow::BuildHostsPage(QWidget& page) {
    Widgets& w = *widgets_;
    w.lstHosts = Place<HostListBox>(page, "lstHosts", 0, 8, 161, 153);
    w.cmdAdd = PlaceButton(page, "cmdAdd", 168, 8, 75, 41, "Add");
    w.cmdEdit = PlaceButton(page, "cmdEdit", 168, 64, 75, 41, "Edit");
    w.cmdDelete = PlaceButton(page, "cmdDelete", 168, 120, 75, 41, "Delete");
}

void QtMainWindow::BuildDebugPage(QWidget& page) {
    widgets_->lstDebug = Place<QListWidget>(page, "lstDebug", 2, 8, 239, 153);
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
